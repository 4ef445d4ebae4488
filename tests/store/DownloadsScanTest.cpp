#include "store/DownloadsScan.h"
#include "support/FakeFolders.h"
#include "support/Mapped.h"

#include <gtest/gtest.h>

namespace {

using File = platform::Folders::File;

class DownloadsScanTest : public ::testing::Test {
protected:
    QList<File>& listing() { return folders->contents[QStringLiteral("/home/tester/Downloads")]; }

    std::shared_ptr<FakeFolders> folders = std::make_shared<FakeFolders>();
    DownloadsScan scan{folders};
};

TEST_F(DownloadsScanTest, KeepsTheSixteenNewestToTheNanosecondEqualTimesInListingOrder)
{
    EXPECT_EQ(scan.folder(), QStringLiteral("/home/tester/Downloads"));
    listing() = {{"older.bin", 100, 999'999'999}, {"newer.bin", 101, 0}, {"same-a", 101, 5}, {"same-b", 101, 5}};
    for (int i = 0; i < 20; ++i)
        listing().append({QStringLiteral("old%1").arg(i), 50, 0});

    const std::optional<QList<VelkDownload>> list = scan.scan();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), DownloadsScan::limit);
    EXPECT_EQ(mapped(*list, &VelkDownload::name).mid(0, 6),
              (QStringList{"same-a", "same-b", "newer.bin", "older.bin", "old0", "old1"}));
    EXPECT_EQ(list->first().path, QStringLiteral("/home/tester/Downloads/same-a"));
    EXPECT_EQ(list->at(3).date, QDateTime::fromMSecsSinceEpoch(100'999));
}

TEST_F(DownloadsScanTest, AFolderThatCannotBeListedGivesNothing)
{
    EXPECT_FALSE(scan.scan());
    listing() = {};
    EXPECT_TRUE(scan.scan().value().isEmpty());
    EXPECT_FALSE(DownloadsScan(nullptr).scan());
}

} // namespace
