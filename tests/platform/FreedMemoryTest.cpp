#include "platform/FreedMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

// Many small blocks freed below one that stays: the allocator keeps their pages until
// asked, as it keeps a torn-down view's. Asked later, from the event loop, it gives
// them back.
TEST(FreedMemory, ThePagesOfFreedBlocksGoBackToTheSystemOnTheNextTurn)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed blocks in quarantine, out of malloc's reach";
#endif
#endif
    constexpr int kBlocks = 100'000;
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        blocks.emplace_back(new char[400]);
        std::fill_n(blocks.back().get(), 400, char(i));
    }
    auto pinned = std::move(blocks.back()); // keeps the heap's top in use
    blocks.clear();
    const qint64 before = residentKiB();

    platform::releaseFreedMemoryLater();
    platform::releaseFreedMemoryLater();       // one release for both
    EXPECT_GT(residentKiB(), before - 10'000); // not at once
    QCoreApplication::processEvents();
    EXPECT_LT(residentKiB(), before - 20'000);
    EXPECT_EQ(pinned[0], char(kBlocks - 1));
}
