#include "platform/linux/LocalFolders.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <functional>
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

// Listed on a worker: the answer comes on the main thread on a later turn, already
// cut down by the caller's filter, which ran off the main thread.
TEST(LocalFolders, ListsOnAWorkerAndAnswersOnTheMainThread)
{
    TempFolder folder;
    folder.write("a", "x");
    folder.write("b", "x");
    LocalFolders folders;
    std::optional<QList<LocalFolders::File>> answer;
    bool answered = false;
    Qt::HANDLE filteredOn = nullptr;
    folders.readRegularFiles(
        folder.path(),
        [&](QList<LocalFolders::File> files) {
            filteredOn = QThread::currentThreadId();
            return files.mid(0, 1);
        },
        [&](std::optional<QList<LocalFolders::File>> files) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            answered = true;
            answer = std::move(files);
        });
    EXPECT_FALSE(answered);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 1);
    EXPECT_NE(filteredOn, QThread::currentThreadId());

    answered = false;
    folders.readRegularFiles(folder.file("missing"), {}, [&](auto files) {
        answered = true;
        answer = std::move(files);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    EXPECT_FALSE(answer);
}

// The watch reports files that come, go, or are written and closed, one call per burst;
// it ends by itself when its folder goes, after telling of it.
TEST(LocalFolders, AWatchedFolderReportsEachBurstOfChangesOnce)
{
    TempFolder folder;
    const QString watched = folder.file("Downloads");
    QDir().mkpath(watched);
    LocalFolders folders;
    QObject context;
    int calls = 0;
    EXPECT_EQ(folders.observeFolder(folder.file("missing"), &context, [] {}), nullptr);
    const QPointer<QObject> watch = folders.observeFolder(watched, &context, [&] { ++calls; });
    ASSERT_TRUE(watch);

    const struct {
        const char* change;
        std::function<void()> act;
    } changes[] = {
        {"files added",
         [&] {
             for (int i = 0; i < 20; ++i)
                 folder.write(QStringLiteral("Downloads/f%1").arg(i), "x");
         }},
        {"a file removed", [&] { QFile::remove(watched + "/f0"); }},
        {"a file renamed", [&] { QFile::rename(watched + "/f1", watched + "/g1"); }},
        {"a file written in place",
         [&] {
             QFile file(watched + "/f2");
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("more");
         }},
    };
    for (const auto& change : changes) {
        const int before = calls;
        change.act();
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls > before; }, 5000)) << change.change;
        QTest::qWait(300); // the burst is over: no second call for it
        EXPECT_EQ(calls, before + 1) << change.change;
    }

    const int before = calls;
    QDir(watched).removeRecursively();
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > before && !watch; }, 5000));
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
