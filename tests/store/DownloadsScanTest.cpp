/*
 * Checks DownloadsScan against FakeFolders listings keyed by folder path. It covers which files
 * the scan keeps and in what order, how it turns seconds and nanoseconds into a QDateTime, and
 * what it answers when the folder cannot be listed. Each File row is a name, whole seconds and
 * nanoseconds.
 */
#include "store/DownloadsScan.h"
#include "support/FakeFolders.h"
#include "support/Mapped.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using File = platform::Folders::File;

class DownloadsScanTest : public ::testing::Test {
protected:
    // The listing the scan reads for its Downloads folder; assigning to it creates the entry,
    // which does not exist before that.
    QList<File>& listing() { return folders->contents[QStringLiteral("/home/tester/Downloads")]; }

    std::shared_ptr<FakeFolders> folders = std::make_shared<FakeFolders>();
    DownloadsScan scan{folders};
};

// Files sort newest first by seconds, then nanoseconds. So same-a and same-b at 101 s 5 ns come
// before newer.bin at 101 s 0 ns, and the two keep their listing order. older.bin's 100 s
// 999,999,999 ns becomes 100,999 ms, with the sub-millisecond part dropped. Twenty older files
// push the listing past the limit.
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

// Values past QDateTime's millisecond range come back as its latest or earliest value, never an
// invalid date. most / 1000 seconds plus nanoseconds already overflows, while one second less does
// not; -1 s plus 500,000,000 ns is -500 ms.
TEST(DownloadsScanDates, DatesBeyondWhatQtHoldsClampToItsLatestOrEarliest)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    const QDateTime latest = QDateTime::fromMSecsSinceEpoch(most, Qt::UTC);
    const QDateTime earliest = QDateTime::fromMSecsSinceEpoch(least, Qt::UTC);
    const struct {
        qint64 seconds;
        qint32 nanoseconds;
        QDateTime expected;
    } cases[] = {
        {most, 999'999'999, latest},
        {most / 1000, 999'999'999, latest},
        {most / 1000 - 1, 0, QDateTime::fromMSecsSinceEpoch((most / 1000 - 1) * 1000, Qt::UTC)},
        {least, 0, earliest},
        {-1, 500'000'000, QDateTime::fromMSecsSinceEpoch(-500, Qt::UTC)},
        {10'000'000'000, 7'000'000, QDateTime::fromMSecsSinceEpoch(10'000'000'000'007, Qt::UTC)}, // the year 2286
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const QDateTime date = DownloadsScan::modificationDate(c.seconds, c.nanoseconds);
        EXPECT_TRUE(date.isValid());
        EXPECT_EQ(date, c.expected);
    }
}

// A folder with no listing gives no result, an empty listing gives an empty list, and a scan built
// with no folders object gives no result.
TEST_F(DownloadsScanTest, AFolderThatCannotBeListedGivesNothing)
{
    EXPECT_FALSE(scan.scan());
    listing() = {};
    EXPECT_TRUE(scan.scan().value().isEmpty());
    EXPECT_FALSE(DownloadsScan(nullptr).scan());
}

} // namespace
