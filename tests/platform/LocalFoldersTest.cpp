#include "platform/linux/LocalFolders.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <QDirIterator>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::linux_::LocalFolders;

// A large folder has its items read by several threads: every regular file still comes
// once, in the listing's order, with its own time to the nanosecond.
TEST(LocalFolders, ReadsALargeFolderInListingOrderWithExactTimes)
{
    TempFolder folder;
    for (int i = 0; i < 5'000; ++i) {
        const QString path = folder.write(QStringLiteral("f%1").arg(i), "x");
        const struct timespec times[2] = {{1'700'000'000 + i, i}, {1'700'000'000 + i, i}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    QDir().mkpath(folder.file("sub"));

    QStringList listed;
    QDirIterator it(folder.path(), QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        listed.append(it.fileName());
    }

    const auto files = LocalFolders().regularFiles(folder.path());
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), listed.size());
    for (qsizetype i = 0; i < files->size(); ++i) {
        const auto& file = files->at(i);
        ASSERT_EQ(file.name, listed.at(i));
        const int n = file.name.mid(1).toInt();
        EXPECT_EQ(file.modifiedSeconds, 1'700'000'000 + n);
        EXPECT_EQ(file.modifiedNanoseconds, n);
    }
    EXPECT_FALSE(LocalFolders().regularFiles(folder.file("missing")));
}

// The download folder is the desktop's, as user-dirs.dirs names it; "Downloads" in the
// home folder where it names none or only the home folder.
TEST(LocalFolders, DownloadsIsTheDesktopsDownloadFolder)
{
    TempFolder home;
    const ScopedEnvironment homeVariable("HOME", home.path());
    const ScopedEnvironment config("XDG_CONFIG_HOME", home.file(".config"));
    const struct {
        const char* line;
        QString expected;
    } cases[] = {
        {nullptr, home.file("Downloads")},
        {"XDG_DOWNLOAD_DIR=\"$HOME/T\u00e9l\u00e9chargements\"\n",
         home.file(QStringLiteral("T\u00e9l\u00e9chargements"))},
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", home.file("Downloads")},
    };
    for (const auto& c : cases) {
        QFile::remove(home.file(".config/user-dirs.dirs"));
        if (c.line)
            home.write(".config/user-dirs.dirs", QByteArray("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n") + c.line);
        EXPECT_EQ(LocalFolders().downloads(), c.expected) << (c.line ? c.line : "no user-dirs.dirs");
    }
}
