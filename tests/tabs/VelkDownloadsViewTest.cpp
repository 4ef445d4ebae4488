/*
 * Tests the Downloads tab, where a view built on the store's downloads listing shows one row per
 * file, newest first. Each row has a relative time, a badge for unfinished files, and the view has
 * an empty-state text and refresh and open buttons. Each test writes files into the Downloads
 * folder with modification times set against the fake clock, then has the listing rescan or hands
 * it a list directly. It then builds and shows the view and reads its rows. Views follow later
 * listing changes only after settle() lets the event loop run.
 */
#include "store/DownloadsListing.h"
#include "tabs/StoreViewFixture.h"

#include "controls/VelkDateText.h"
#include "controls/VelkIconButton.h"
#include "platform/linux/IcuDateFormatter.h"
#include "support/DrawnTexts.h"
#include "tabs/VelkDownloadsView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>

namespace {

class VelkDownloadsViewTest : public StoreViewFixture {
protected:
    void SetUp() override
    {
        // The folder is made up front, so a scan finds it even in tests that write no file.
        QDir().mkpath(downloads());
        // Times as ICU writes them.
        fakes.dateFormatter = std::make_shared<platform::linux_::IcuDateFormatter>(QStringLiteral("en_US"));
        // The formatter is set before the base SetUp because that is where the store is made from
        // the fakes; set afterwards, the store would not use it.
        StoreViewFixture::SetUp();
    }

    // A file in the Downloads folder, last changed `secondsAgo` before the store's clock.
    QString file(const QString& name, qint64 secondsAgo)
    {
        // Every file holds the one byte "x"; only its name and modification time matter to the
        // listing.
        const QString path = home.write(QStringLiteral("Downloads/") + name, "x");
        QFile f(path);
        // setFileTime needs an open file, so the file is opened read-write first.
        f.open(QIODevice::ReadWrite);
        // The time comes from the same clock the store reads, so an age of 300 seconds shows as
        // exactly "5 minutes ago", with no drift from real time.
        f.setFileTime(fakes.clock->now().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
        return path;
    }

    void makeView()
    {
        // The view reads the listing when it is made, so tests fill the listing first.
        view = std::make_unique<VelkDownloadsView>(*store);
        showAsTab(*view);
    }

    QStringList names() const
    {
        QStringList n;
        // rows() is in display order, so the list of names shows the sort order.
        for (VelkDownloadRow* row : view->rows())
            n << row->download().name;
        return n;
    }

    QLabel* emptyText() { return child<QLabel>(*view, QStringLiteral("emptyText")); }

    std::unique_ptr<VelkDownloadsView> view;
};

TEST_F(VelkDownloadsViewTest, ListsTheScanNewestFirstWithUnfinishedOnesMarked)
{
    // Ages are 300, 30 and 10800 seconds. Newest first, that gives movie (30 s), report (5 min),
    // notes (3 h), as the first expectation checks.
    file(QStringLiteral("report.pdf"), 5 * 60);
    file(QStringLiteral("movie.MP4.crdownload"), 30);
    file(QStringLiteral("notes.txt"), 3 * 3600);
    // A directory is not listed, even with a name ending in ".download".
    QDir().mkpath(downloads() + QStringLiteral("/album.download")); // a folder: not listed
    // The scan happens here, before the view exists, so the view is checked on its first fill.
    store->downloadsListing().refreshDownloads();
    makeView();

    EXPECT_EQ(names(), (QStringList{QStringLiteral("movie.MP4.crdownload"), QStringLiteral("report.pdf"),
                                    QStringLiteral("notes.txt")}));
    const QList<VelkDownloadRow*> rows = view->rows();
    EXPECT_EQ(rows[0]->dateText(), QStringLiteral("30 seconds ago"));
    EXPECT_EQ(rows[1]->dateText(), QStringLiteral("5 minutes ago"));
    EXPECT_EQ(rows[2]->dateText(), QStringLiteral("3 hours ago"));
    // The ".crdownload" file is flagged partial and carries the badge; the finished file next to
    // it does not.
    EXPECT_TRUE(rows[0]->download().isPartial);
    EXPECT_EQ(rows[0]->badgeText(), QStringLiteral("IN PROGRESS"));
    EXPECT_FALSE(rows[1]->download().isPartial);
    EXPECT_FALSE(emptyText()->isVisible());
    EXPECT_EQ(child<VelkIconButton>(*view, QStringLiteral("refresh"))->toolTip(), QStringLiteral("Refresh"));
    EXPECT_EQ(child<VelkIconButton>(*view, QStringLiteral("openDownloads"))->toolTip(),
              QStringLiteral("Open Downloads"));
}

TEST_F(VelkDownloadsViewTest, SixteenNewestOnlyAndAMissingDateStillARow)
{
    // Twenty files named file-00 to file-19 are 1 to 20 minutes old. The zero padding keeps the
    // names in the same order as their ages, so file-00 is the newest.
    for (int i = 0; i < 20; ++i)
        file(QStringLiteral("file-%1.zip").arg(i, 2, 10, QLatin1Char('0')), 60 * (i + 1));
    store->downloadsListing().refreshDownloads();
    // A copy of the scanned list, which gets two entries with unusable dates: one with no date and
    // one at the epoch.
    QList<VelkDownload> list = store->downloadsListing().downloads();
    list.append(
        VelkDownload{downloads() + QStringLiteral("/undated.bin"), QStringLiteral("undated.bin"), QDateTime(), false});
    list.append(VelkDownload{downloads() + QStringLiteral("/epoch.bin"), QStringLiteral("epoch.bin"),
                             QDateTime::fromMSecsSinceEpoch(0), false});
    makeView();
    // Only the 16 newest are shown: file-00 to file-15, and file-16 to file-19 are dropped.
    EXPECT_EQ(view->rows().size(), 16);
    EXPECT_EQ(names().first(), QStringLiteral("file-00.zip"));
    EXPECT_EQ(names().last(), QStringLiteral("file-15.zip"));

    // Given 22 entries, the view is expected to show 18 rows: the same 16 dated ones plus both
    // appended entries, last, each with the unknown-date text.
    store->downloadsListing().setDownloads(list);
    settle();
    ASSERT_EQ(view->rows().size(), 18);
    EXPECT_EQ(view->rows()[16]->dateText(), VelkDateText::unknownDate);
    EXPECT_EQ(view->rows()[17]->dateText(), VelkDateText::unknownDate);
}

TEST_F(VelkDownloadsViewTest, AClickAnywhereOnACardOpensItsFile)
{
    // The name is far too long for one line, so it is cut and ends in U+2026.
    const QString path =
        file(QStringLiteral("a long name that goes on and on and on and on and on and on and on and on and on and on "
                            "and on and on and on.tar.gz"),
             10);
    file(QStringLiteral("b.txt"), 20);
    store->downloadsListing().refreshDownloads();
    makeView();
    VelkDownloadRow* row = view->rows().first();
    EXPECT_TRUE(row->shownName().endsWith(QChar(0x2026))) << "one line, cut at the end";
    // A cut name keeps the row at the same height as the short "b.txt" row below it.
    EXPECT_EQ(row->height(), view->rows().last()->height());

    // Clicks 3 pixels inside the top-left corner, at the centre and 3 pixels inside the
    // bottom-right corner each open the file once.
    for (const QPoint at : {QPoint(3, 3), row->rect().center(), QPoint(row->width() - 3, row->height() - 3)}) {
        // The record is cleared before each click, so each check sees only that click's open.
        fakes.workspace->opened.clear();
        QTest::mouseClick(row, Qt::LeftButton, {}, at);
        EXPECT_EQ(fakes.workspace->opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }
    fakes.workspace->opened.clear();
    // The Downloads button opens the folder itself, not a file.
    QTest::mouseClick(child(*view, QStringLiteral("openDownloads")), Qt::LeftButton);
    EXPECT_EQ(fakes.workspace->opened, QList<QUrl>{QUrl::fromLocalFile(downloads())});
}

// A Latin name cut short in a right-to-left panel keeps its own direction: it starts at
// the leading (right) edge and its ellipsis stands at its own end, on the right of the
// name's letters, not cast to the far left by the Arabic around it.
TEST_F(VelkDownloadsViewTest, ACutNameEndsInItsEllipsisAlsoRightToLeft)
{
    // The name starts with "Wide" so its painted run can be found, and it is long enough to be
    // cut.
    file(QStringLiteral("Wide report with a name that goes on and on and on and on and on and on and on and on and "
                        "on and on and on.pdf"),
         10);
    store->downloadsListing().refreshDownloads();
    makeView();
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // The direction is set on the view and reaches the rows, which are read again after each
        // change.
        view->setLayoutDirection(direction);
        VelkDownloadRow* row = view->rows().first();
        ASSERT_TRUE(row->shownName().endsWith(QChar(0x2026)));
        // drawnTexts lists the text runs painted in the row, each with its bounds.
        const std::vector<DrawnText> runs = drawnTexts(*row);
        const auto with = [&](const QString& part) {
            return std::find_if(runs.begin(), runs.end(),
                                [&](const DrawnText& run) { return run.text.contains(part); });
        };
        // Both lookups take the first run that contains the part.
        const auto name = with(QStringLiteral("Wide")), ellipsis = with(QString(QChar(0x2026)));
        ASSERT_TRUE(name != runs.end() && ellipsis != runs.end()) << direction;
        // Either the ellipsis is painted in the same run as the name, or its run starts no more
        // than one pixel left of the name's right edge; the one pixel allows for rounding.
        EXPECT_TRUE(ellipsis == name || ellipsis->bounds.left() >= name->bounds.right() - 1)
            << direction << ": the ellipsis at " << ellipsis->bounds.left() << ", the name ends at "
            << name->bounds.right();
    }
}

TEST_F(VelkDownloadsViewTest, RefreshRescansAndAFolderThatGoesAwayKeepsTheList)
{
    file(QStringLiteral("a.txt"), 60);
    store->downloadsListing().refreshDownloads();
    makeView();
    EXPECT_EQ(names(), QStringList{QStringLiteral("a.txt")});
    // The row object is kept to check that a refresh reuses it rather than building a new one.
    VelkDownloadRow* kept = view->rows().first();

    // The new file is 10 seconds old against a.txt's 60 seconds, so it goes first after the
    // refresh.
    file(QStringLiteral("b.txt"), 10);
    QTest::mouseClick(child(*view, QStringLiteral("refresh")), Qt::LeftButton);
    settle();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("a.txt")}));
    // a.txt's row is the same object as before the refresh; rows are matched by path.
    EXPECT_EQ(view->rows().last(), kept) << "cards are kept by path";

    // Gone, then not a folder at all (unlistable even for root): the list stays as the
    // store last had it.
    QDir(downloads()).removeRecursively();
    // With the folder gone, a refresh keeps both names.
    QTest::mouseClick(child(*view, QStringLiteral("refresh")), Qt::LeftButton);
    settle();
    EXPECT_EQ(names().size(), 2);
    // A plain file now stands where the folder was; a refresh still keeps the list.
    home.write(QStringLiteral("Downloads"), "not a folder");
    QTest::mouseClick(child(*view, QStringLiteral("refresh")), Qt::LeftButton);
    settle();
    EXPECT_EQ(names().size(), 2);

    // An empty list from the store clears the rows and shows the empty text.
    store->downloadsListing().setDownloads({});
    settle();
    EXPECT_TRUE(view->rows().isEmpty());
    EXPECT_TRUE(emptyText()->isVisible());
    EXPECT_EQ(emptyText()->text(), QStringLiteral("No recent files. Your Downloads folder will appear here."));
}

TEST_F(VelkDownloadsViewTest, TimesAreWrittenInTheChosenLanguage)
{
    const QDateTime now = fakes.clock->now();
    // Each case holds an age in seconds and the expected text in English and in French.
    const struct {
        qint64 secondsAgo;
        QString en, fr;
    } cases[] = {
        {0, QStringLiteral("now"), QStringLiteral("maintenant")},
        {5 * 60 + 59, QStringLiteral("5 minutes ago"), QStringLiteral("il y a 5 minutes")},
        {2 * 86400, QStringLiteral("2 days ago"), QStringLiteral("il y a 2 jours")},
        {45 * 86400, QStringLiteral("1 month ago"), QStringLiteral("il y a 1 mois")},
    };
    QList<VelkDownload> list;
    for (const auto& c : cases)
        list.append(VelkDownload{QStringLiteral("/d/%1").arg(c.secondsAgo), QStringLiteral("f"),
                                 now.addSecs(-c.secondsAgo), false});
    store->downloadsListing().setDownloads(list);
    makeView();
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("fr")}) {
        chooseLanguage(code);
        // The language change is sent to the view by hand so that it rewrites its texts before
        // they are read.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(view.get(), &change);
        for (qsizetype i = 0; i < list.size(); ++i)
            EXPECT_EQ(view->rows()[i]->dateText(), code == QLatin1String("en") ? cases[i].en : cases[i].fr)
                << code.toStdString();
    }
}

TEST_F(VelkDownloadsViewTest, TheTimesAreKeptCurrentOnlyWhileTheTabIsShown)
{
    const QDateTime now = fakes.clock->now();
    // Each case holds an age and the milliseconds until its text is expected to change.
    const struct {
        qint64 secondsAgo;
        qint64 wait;
    } cases[] = {
        {0, 1000},                         // "now" until a second has passed
        {5, 1000},                         // seconds
        {5 * 60 + 10, 50'000},             // minutes: at the next whole minute
        {3 * 3600 + 20 * 60, 40 * 60'000}, // hours: at the next whole hour
        {3 * 86400, 3600'000},             // days and longer: look again within the hour
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativeDateChangesIn(now.addSecs(-c.secondsAgo), now), c.wait) << c.secondsAgo;
    // A missing date never changes, which is given as -1.
    EXPECT_EQ(relativeDateChangesIn(QDateTime(), now), -1);

    store->downloadsListing().setDownloads(
        {VelkDownload{QStringLiteral("/d/a"), QStringLiteral("a"), now.addSecs(-(5 * 60 + 10)), false},
         VelkDownload{QStringLiteral("/d/b"), QStringLiteral("b"), now.addSecs(-3 * 86400), false}});
    makeView();
    EXPECT_TRUE(view->relativeDateTimer()->isActive());
    // With rows at 50,000 and 3,600,000 ms, the timer takes the smaller interval.
    EXPECT_EQ(view->relativeDateTimer()->interval(), 50'000) << "the soonest change";
    // Hiding the view stops the timer, so a hidden tab does no updates.
    view->hide();
    EXPECT_FALSE(view->relativeDateTimer()->isActive());

    // Shown again a minute later: the text has moved on and the timer runs again.
    fakes.clock->advance(60);
    view->show();
    EXPECT_TRUE(view->relativeDateTimer()->isActive());
    EXPECT_EQ(view->rows().first()->dateText(), QStringLiteral("6 minutes ago"));

    // Only missing dates: nothing will change, so nothing runs.
    store->downloadsListing().setDownloads(
        {VelkDownload{QStringLiteral("/d/c"), QStringLiteral("c"), QDateTime(), false}});
    settle();
    // A list with only a missing date gives -1 for every row, so the timer stays stopped.
    EXPECT_FALSE(view->relativeDateTimer()->isActive());
}

} // namespace
