/*
 * Exercises writeWholeFile, which returns an empty optional on success and a WriteFailure with a
 * kind and a detail otherwise. The tests check that replacing keeps the requested mode and writes
 * through a symbolic link, and that replace = false refuses an existing file. On a small mounted
 * tmpfs, full-disk and read-only failures must leave the old content and no extra entries. entries
 * lists hidden and system names too, so any leftover temporary file shows up.
 */
#include "platform/linux/WholeFileWrite.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::linux_::WholeFileOptions;
using platform::linux_::WriteFailure;
using platform::linux_::writeWholeFile;

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    // Only the permission bits are compared, and a failed stat yields 0, which no expected mode
    // equals.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

} // namespace

TEST(WholeFileWrite, ReplacesTheFileWithItsModeAndFollowsALink)
{
    TempFolder tmp;
    const QString real = tmp.write("real/defaults.json", "old");
    EXPECT_FALSE(writeWholeFile(real, "new", {.mode = 0600}));
    EXPECT_EQ(readFile(real), "new");
    EXPECT_EQ(modeOf(real), 0600u);

    // A dotfile kept elsewhere through a link stays a link to the new content.
    const QString link = tmp.file("link.json");
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_FALSE(writeWholeFile(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), "through the link");
    // The real folder must hold only the target file, so no temporary file is left beside it.
    EXPECT_EQ(entries(tmp.file("real")), QStringList{"defaults.json"});
}

TEST(WholeFileWrite, WithoutReplaceAFileAlreadyThereIsKept)
{
    TempFolder tmp;
    const QString path = tmp.write("event.ics", "someone else's");
    // With replace off, an existing file is a failure of kind other, and its content stays
    // untouched.
    const auto failure = writeWholeFile(path, "mine", {.replace = false});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, WriteFailure::Kind::other);
    EXPECT_EQ(readFile(path), "someone else's");
    EXPECT_FALSE(writeWholeFile(tmp.file("new.ics"), "mine", {.replace = false}));
    EXPECT_EQ(readFile(tmp.file("new.ics")), "mine");
    // Two entries remain, the kept file and the new one, with nothing temporary left over.
    EXPECT_EQ(entries(tmp.path()).size(), 2);
}

// Every failure leaves the old file as it was, no temporary file behind, and a kind a
// person can act on.
TEST(WholeFileWrite, AFailedWriteLeavesTheOldFileWholeAndSaysWhy)
{
    SmallTmpfs disk(64);
    // Without root the tmpfs cannot be mounted, so the test is skipped, not failed.
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QByteArray old = "{\"velk.note\": \"what was saved\"}";
    const QByteArray large(256 * 1024, 'n'); // larger than the whole disk
    const struct {
        const char* name;
        std::function<void()> arrange;
        QByteArray bytes;
        WriteFailure::Kind kind;
        std::function<void()> undo;
    } cases[] = {
        {"larger than the disk", [] {}, large, WriteFailure::Kind::diskFull, [] {}},
        {"disk already full", [&] { disk.fill(); }, "small", WriteFailure::Kind::diskFull, [&] { disk.unfill(); }},
        {"read-only mount", [&] { ASSERT_TRUE(disk.setReadOnly(true)); }, "small", WriteFailure::Kind::readOnly,
         [&] { ASSERT_TRUE(disk.setReadOnly(false)); }},
    };
    // Each case rewrites the old content from scratch and snapshots the folder after arrange. The
    // failed write is then judged against exactly that state.
    for (const auto& c : cases) {
        const QString path = disk.file("defaults.json");
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size()) << c.name;
        f.close();
        // An ASSERT inside these lambdas leaves only the lambda, so a failed setReadOnly is
        // recorded while the loop still runs.
        c.arrange();
        const QStringList before = entries(disk.path());

        const auto failure = writeWholeFile(path, c.bytes);
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->kind, c.kind) << c.name << " " << failure->detail.toStdString();
        // The detail must name the mount folder, so the message points at the disk that failed.
        EXPECT_TRUE(failure->detail.contains(disk.path())) << failure->detail.toStdString();
        EXPECT_EQ(readFile(path), old) << c.name;
        EXPECT_EQ(entries(disk.path()), before) << c.name;
        c.undo();
    }
    // After every undo the same path must be writable again, which shows the cases left the disk
    // usable.
    EXPECT_FALSE(writeWholeFile(disk.file("defaults.json"), "fits again"));
    EXPECT_EQ(readFile(disk.file("defaults.json")), "fits again");
}
