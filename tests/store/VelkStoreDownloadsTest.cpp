/*
 * Tests how DownloadsListing scans a real Downloads folder under the fixture's temporary home.
 * Files are written with set modification times, and the tests check the order, the cap and the
 * partial flag of what the listing keeps. They also check which entries are left out, that failed
 * scans keep the old list and still count toward the refresh interval, and which URLs the opening
 * calls hand to the workspace.
 */
#include "store/DownloadsListing.h"
#include "store/StoreFixture.h"
#include "support/Mapped.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Sets both access and modification time to whole seconds without following a symlink. The ASSERT
// leaves only this helper on failure, but it still fails the test.
void setModified(const QString& path, qint64 secondsSinceEpoch)
{
    const struct timespec times[2] = {{secondsSinceEpoch, 0}, {secondsSinceEpoch, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

class StoreDownloads : public StoreFixture {
protected:
    // Writes a one-byte file under Downloads and stamps it with the given time, by default
    // 1'700'000'000 s.
    QString put(const QString& name, qint64 modified = 1'700'000'000)
    {
        const QString path = home.write(QStringLiteral("Downloads/") + name, "x");
        setModified(path, modified);
        return path;
    }
};

// An existing empty folder lists nothing. Twenty files one minute apart leave file19 down to
// file4, the sixteen newest, with file19's date matching its stamp.
TEST_F(StoreDownloads, KeepsTheSixteenNewestRegularFilesNewestFirst)
{
    QDir().mkpath(downloads());
    EXPECT_TRUE(makeStore()->downloadsListing().downloads().isEmpty());

    for (int i = 0; i < 20; ++i)
        put(QStringLiteral("file%1.bin").arg(i), 1'700'000'000 + i * 60);
    const auto store = makeStore();
    ASSERT_EQ(store->downloadsListing().downloads().size(), 16);
    EXPECT_EQ(store->downloadsListing().downloads().first().name, QStringLiteral("file19.bin"));
    EXPECT_EQ(store->downloadsListing().downloads().first().path, downloads() + QStringLiteral("/file19.bin"));
    EXPECT_EQ(store->downloadsListing().downloads().first().date,
              QDateTime::fromSecsSinceEpoch(1'700'000'000 + 19 * 60));
    EXPECT_EQ(store->downloadsListing().downloads().last().name, QStringLiteral("file4.bin"));
}

// A name is partial when its last suffix, in any letter case, is crdownload, part, partial or
// download. A name that is only the word, or has it before another suffix, or ends in a bare dot,
// is not partial.
TEST_F(StoreDownloads, ListsOnlyVisibleRegularFilesAndMarksPartialOnes)
{
    const struct {
        QString name;
        bool partial;
    } files[] = {
        {"Report.PDF.CRDOWNLOAD", true},
        {"crdownload", false},
        {"movie.part", true},
        {"a.Partial", true},
        {"b.download", true},
        {"c.partial.zip", false},
        {"trailing.", false},
        {"line\nbreak.part", true},
    };
    qint64 t = 1'700'000'000;
    for (const auto& f : files)
        put(f.name, t--);
    // Newer than every file, yet absent, so hidden names are skipped rather than sorted out of
    // view.
    put(".DS_Store", t + 100);
    QDir().mkpath(downloads() + QStringLiteral("/Movie.download"));
    QDir().mkpath(downloads() + QStringLiteral("/folder"));
    // Symlinks are left out, even one pointing to a regular file, and so are folders (including
    // one named like a partial download) and the fifo.
    QFile::link(downloads() + QStringLiteral("/movie.part"), downloads() + QStringLiteral("/link.part"));
    QFile::link(home.file("nowhere"), downloads() + QStringLiteral("/dangling"));
    ::mkfifo(QFile::encodeName(downloads() + QStringLiteral("/pipe")).constData(), 0600);

    const auto store = makeStore();
    QStringList expectedNames;
    for (const auto& f : files)
        expectedNames.append(f.name);
    EXPECT_EQ(mapped(store->downloadsListing().downloads(), &VelkDownload::name), expectedNames);
    for (int i = 0; i < store->downloadsListing().downloads().size(); ++i)
        EXPECT_EQ(store->downloadsListing().downloads().at(i).isPartial, files[i].partial)
            << files[i].name.toStdString();
}

// Twelve files share one time after the newest. The expected order is taken from the directory
// iteration itself, so the sort must keep that order for ties.
TEST_F(StoreDownloads, EqualDatesKeepTheListingOrder)
{
    for (int i = 0; i < 12; ++i)
        put(QStringLiteral("same%1").arg(i));
    put("newer", 1'800'000'000);
    QStringList listing{"newer"};
    QDirIterator it(downloads(), QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() != QLatin1String("newer"))
            listing.append(it.fileName());
    }
    EXPECT_EQ(mapped(makeStore()->downloadsListing().downloads(), &VelkDownload::name), listing);
}

// Only the name that decodes as UTF-8 is listed, and every listed row opens a path that exists as
// a regular file.
TEST_F(StoreDownloads, NamesThatAreNotUtf8AreLeftOutAndEveryListedRowOpensItsFile)
{
    put(QStringLiteral("caf\u00e9.part"));
    // A name no text can spell: the temporary folder cannot remove it, so the test does.
    const QByteArray raw = QFile::encodeName(downloads()) + "/bad\xff\xfe.part";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const auto removeRaw = qScopeGuard([&] { ::unlink(raw.constData()); });

    const auto store = makeStore();
    EXPECT_EQ(mapped(store->downloadsListing().downloads(), &VelkDownload::name),
              QStringList{QStringLiteral("caf\u00e9.part")});
    for (const VelkDownload& download : store->downloadsListing().downloads()) {
        store->downloadsListing().openDownload(download);
        const QString opened = fakes.workspace->opened.last().toLocalFile();
        EXPECT_TRUE(QFileInfo(opened).isFile()) << opened.toStdString();
        EXPECT_TRUE(download.isPartial);
    }
}

// A date in 2300 still sorts above today and keeps its exact value.
TEST_F(StoreDownloads, DatesPastTheYear2262KeepTheirPlace)
{
    // Nanoseconds since 1970 no longer fit in 64 bits from April 2262 on.
    const QDateTime far(QDate(2300, 6, 1), QTime(12, 0), Qt::UTC);
    put("today.bin", 1'700'000'000);
    put("far.bin", far.toSecsSinceEpoch());
    const auto store = makeStore();
    ASSERT_EQ(mapped(store->downloadsListing().downloads(), &VelkDownload::name),
              (QStringList{"far.bin", "today.bin"}));
    EXPECT_EQ(store->downloadsListing().downloads().first().date, far);
}

// A removed folder, or a file in its place, leaves the previous list and emits nothing.
TEST_F(StoreDownloads, AFolderThatCannotBeListedKeepsThePreviousList)
{
    put("kept.zip");
    const auto store = makeStore();
    ASSERT_EQ(mapped(store->downloadsListing().downloads(), &VelkDownload::name), QStringList{"kept.zip"});
    QSignalSpy spy(&store->downloadsListing(), &DownloadsListing::downloadsChanged);

    QDir(downloads()).removeRecursively();
    store->downloadsListing().refreshDownloads();
    home.write("Downloads", "a file where the folder was");
    store->downloadsListing().refreshDownloads();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(mapped(store->downloadsListing().downloads(), &VelkDownload::name), QStringList{"kept.zip"});

    // The failed scan still counts as a scan: no retry within the interval.
    fakes.clock->advance(6.9);
    // Takes away the file standing where the folder was, so Downloads can hold new.zip again.
    QFile::remove(downloads());
    put("new.zip");
    store->tick();
    EXPECT_EQ(spy.count(), 0);
    fakes.clock->advance(0.2);
    store->tick();
    EXPECT_EQ(mapped(store->downloadsListing().downloads(), &VelkDownload::name), QStringList{"new.zip"});
}

// The folder and the file are opened as local-file URLs, in call order.
TEST_F(StoreDownloads, OpensTheFolderAndSingleFiles)
{
    const QString path = put("a.pdf");
    const auto store = makeStore();
    store->downloadsListing().openDownloads();
    store->downloadsListing().openDownload(store->downloadsListing().downloads().first());
    EXPECT_EQ(fakes.workspace->opened, (QList<QUrl>{QUrl::fromLocalFile(downloads()), QUrl::fromLocalFile(path)}));
}
