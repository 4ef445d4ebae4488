/*
 * Tests what the store shows: how preview, tab and dismiss requests write the panel flags, and
 * which notch activities appear with which counts. It also covers how the compact size follows the
 * notch, the clipboard history captured on each tick, and the tick's Downloads rescan interval and
 * timer. Most tests call tick() directly and move the fake clock. The last test leaves the tick to
 * the event loop instead. StoreClipboard puts a text on the pasteboard before the store is created
 * and only then enables capture; its copyAndTick() copies, ticks and returns the history.
 */
#include "store/CalendarFeed.h"
#include "store/DownloadsListing.h"
#include "store/FocusSession.h"
#include "store/StoreFixture.h"

#include "store/MediaService.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Activity = VelkStore::NotchActivity;

namespace {

// A 30-minute timed event with a unique id. Passing allDay lets a test check that all-day events
// are left out of the count.
VelkEvent event(const QDateTime& start, bool allDay = false)
{
    return VelkEvent{
        QUuid::createUuid().toString(), QStringLiteral("Meeting"), start, start.addSecs(1800), allDay, QString()};
}

// Records the order in which the presentation flags are written.
void recordWrites(VelkStore& store, QStringList& log)
{
    // The store is the connection context, so the lambdas stop running once the store is
    // destroyed. The log they append to must outlive every emission.
    QObject::connect(&store, &VelkStore::selectedTabChanged, &store, [&log] { log.append("selectedTab"); });
    QObject::connect(&store, &VelkStore::previewChanged, &store, [&log] { log.append("preview"); });
    QObject::connect(&store, &VelkStore::expandedChanged, &store, [&log] { log.append("expanded"); });
    QObject::connect(&store, &VelkStore::pinnedChanged, &store, [&log] { log.append("pinned"); });
}

} // namespace

using StorePresentation = StoreFixture;

TEST_F(StorePresentation, PreviewTabAndDismissWriteTheFlagsInOrder)
{
    const auto store = makeStore();
    QStringList log;
    recordWrites(*store, log);

    store->showPreview();
    // The second call writes preview again while it is already true, which the log records as a
    // second entry.
    store->showPreview(); // already open: written, and so notified, again
    EXPECT_TRUE(store->preview());
    EXPECT_TRUE(store->panelIsVisible());

    store->setPinned(true);
    store->showTab(VelkTab::shelf);
    EXPECT_EQ(store->selectedTab(), VelkTab::shelf);
    EXPECT_FALSE(store->preview());
    EXPECT_TRUE(store->expanded());

    // This call writes nothing, so no entry is logged between the tab's writes and the
    // dismissal's.
    store->showPreview(); // the expanded panel wins
    EXPECT_FALSE(store->preview());

    store->dismissPanel();
    EXPECT_FALSE(store->panelIsVisible());
    // Dismissing hides the panel but leaves pinned set.
    EXPECT_TRUE(store->pinned());

    // Trace: two previews; pinned; showTab writes selectedTab, then clears preview, then sets
    // expanded; the third showPreview writes nothing; dismissPanel writes preview, then expanded.
    EXPECT_EQ(log, (QStringList{"preview", "preview", "pinned", "selectedTab", "preview", "expanded", "preview",
                                "expanded"}));
}

TEST_F(StorePresentation, ActivitiesComeInTheirFixedOrderWithTheirCounts)
{
    const auto store = makeStore();
    EXPECT_TRUE(store->notchActivities().isEmpty());

    // The media service's first query, answered with a track. The artwork comes with
    // it, so no player is asked for one.
    QImage cover(2, 2, QImage::Format_RGB32);
    cover.fill(Qt::red);
    // Because the first answer already carries artwork, no player is asked for it.
    ASSERT_TRUE(fakes.nowPlaying->answer(QVariantMap{{QStringLiteral("NowPlayingInfoTitle"), QStringLiteral("Song")},
                                                     {QStringLiteral("NowPlayingInfoArtwork"), cover}}));
    ASSERT_TRUE(store->media().hasTrack());
    EXPECT_EQ(store->notchActivities(), QList<Activity>{Activity{Activity::music}});

    store->focus().setIsTimerRunning(true);
    // Two of the three entries carry true in their last field, and the downloads activity below
    // counts 2.
    store->downloadsListing().setDownloads(
        {{"/d/a.part", "a.part", {}, true}, {"/d/b", "b", {}, false}, {"/d/c.download", "c.download", {}, true}});
    QList<VelkFile> files;
    for (int i = 0; i < 3; ++i)
        files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/f%1").arg(i)));
    store->setFiles(files);
    // One open and two done tasks. The tasks activity counts 1, so only open tasks count.
    store->setTasks({{QUuid::createUuid(), "open", false},
                     {QUuid::createUuid(), "done", true},
                     {QUuid::createUuid(), "done", true}});

    store->calendar().setCalendarEvents({event(fakes.clock->now().addSecs(600))});

    // The order is fixed, whatever order the features were set in. Music and focus carry no count.
    const QList<Activity> expected{{Activity::music},    {Activity::focus},    {Activity::downloads, 2},
                                   {Activity::shelf, 3}, {Activity::tasks, 1}, {Activity::calendar, 1}};
    EXPECT_EQ(store->notchActivities(), expected);

    store->setShowNotchActivity(false);
    // Hiding activities empties the list even while every source still has something to show.
    EXPECT_TRUE(store->notchActivities().isEmpty());
}

TEST_F(StorePresentation, CalendarActivityCountsTimedEventsStartingWithinTheNextHour)
{
    const auto store = makeStore();
    const QDateTime now = fakes.clock->now();
    // Trace: a start exactly at now counts, and so does one 1 ms before the hour. A start at
    // exactly one hour is out, so the window is half-open. The all-day event and the one that
    // began a minute ago are out. The local-time copy counts, because instants are compared, not
    // clock readings. That gives 3.
    store->calendar().setCalendarEvents({
        event(now),                            // counts
        event(now.addMSecs(3'599'999)),        // counts
        event(now.addSecs(3600)),              // too late
        event(now, true),                      // all day
        event(now.addSecs(-60)),               // already started
        event(now.addSecs(600).toLocalTime()), // another zone, same instant rules
    });
    EXPECT_EQ(store->notchActivities(), (QList<Activity>{Activity{Activity::calendar, 3}}));
}

TEST_F(StorePresentation, CompactSizeFollowsTheNotchAndTheWidthSetting)
{
    const auto store = makeStore();
    // 240 by 40 with no notch, matching the compactWidth default of 240 written on first launch.
    EXPECT_EQ(store->compactSize(), QSizeF(240, 40));
    store->setCompactWidth(1000);
    store->setTasks({{QUuid::createUuid(), "open", false}});
    EXPECT_EQ(store->compactSize(), QSizeF(1000, 40));

    // With a notch, the height becomes the notch's 32 and the width grows beyond it. Hiding
    // activities then shrinks the compact size to the bare notch.
    store->setNativeNotchSize(QSizeF(185, 32));
    EXPECT_EQ(store->compactSize(), QSizeF(373, 32));
    store->setShowNotchActivity(false);
    EXPECT_EQ(store->compactSize(), QSizeF(185, 32));
}

class StoreClipboard : public StoreFixture {
protected:
    void SetUp() override
    {
        // This text is already on the pasteboard when the store is built, so the store must count
        // it as seen.
        fakes.pasteboard->copyText(QStringLiteral("there before launch"));
        store = makeStore();
        store->setClipboardEnabled(true);
    }
    QStringList copyAndTick(const QString& text)
    {
        fakes.pasteboard->copyText(text);
        store->tick();
        return store->clipboardItems();
    }
    std::unique_ptr<VelkStore> store;
};

TEST_F(StoreClipboard, CapturesNewTextsNewestFirstOnceEach)
{
    store->tick();
    // Enabling capture after creation does not make the text already present count as new.
    EXPECT_TRUE(store->clipboardItems().isEmpty()); // the launch text is never captured

    copyAndTick("one");
    copyAndTick("two");
    // A text already in the history is neither added again nor moved to the front.
    copyAndTick("one"); // not moved to the front
    copyAndTick(QStringLiteral("caf\u00e9"));
    // The decomposed spelling is canonically equivalent to "café", so it counts as the same text
    // and the history stays unchanged.
    EXPECT_EQ(copyAndTick(QStringLiteral("cafe\u0301")), (QStringList{QStringLiteral("caf\u00e9"), "two", "one"}));
    // Whitespace-only text is captured as is; only empty text is skipped.
    EXPECT_EQ(copyAndTick("  "), (QStringList{"  ", QStringLiteral("caf\u00e9"), "two", "one"}));

    QSignalSpy spy(store.get(), &VelkStore::clipboardItemsChanged);
    // With nothing newly copied, a tick emits no clipboardItemsChanged.
    store->tick(); // nothing new copied
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(StoreClipboard, SkipsEmptyHugeAndNonTextContent)
{
    // One letter followed by 50,000 combining accents: one user-perceived character despite 50,001
    // UTF-16 units.
    const QString combining = QStringLiteral("a") + QString(50'000, QChar(0x0301)); // one character
    const struct {
        const char* name;
        QString text;
        bool captured;
    } cases[] = {
        {"empty", "", false},
        {"19,999 characters", QString(19'999, 'x'), true},
        {"20,000 characters", QString(20'000, 'y'), false},
        {"20,000 emoji counted as characters", QString(QStringLiteral("\U0001F600")).repeated(20'000), false},
        {"19,999 flags of two code points each", QString(QStringLiteral("\U0001F1E9\U0001F1F0")).repeated(19'999),
         true},
        {"one letter with 50,000 combining marks", combining, true},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty history, so a capture shows as exactly one item.
        store->resetClipboard();
        EXPECT_EQ(copyAndTick(c.text).size(), c.captured ? 1 : 0) << c.name;
    }

    store->resetClipboard();
    // Image content is not text. The first tick consumes the change, and the second reads no
    // string at all.
    fakes.pasteboard->copyImage();
    store->tick();
    const int reads = fakes.pasteboard->stringReads;
    store->tick();
    EXPECT_EQ(fakes.pasteboard->stringReads, reads); // the change was consumed
    EXPECT_TRUE(store->clipboardItems().isEmpty());
}

TEST_F(StoreClipboard, KeepsThirtyDroppingTheOldest)
{
    // 31 copies in all: 0 to 29, then "new". Thirty are kept, "0" is dropped, and "1" becomes the
    // oldest.
    for (int i = 0; i < 30; ++i)
        copyAndTick(QString::number(i));
    const QStringList items = copyAndTick("new");
    ASSERT_EQ(items.size(), 30);
    EXPECT_EQ(items.first(), "new");
    EXPECT_EQ(items.last(), "1");
}

TEST_F(StoreClipboard, NeverCapturesWhatWasCopiedWhileOff)
{
    copyAndTick("kept");
    store->setClipboardEnabled(false);
    copyAndTick("while off");
    EXPECT_EQ(store->clipboardItems(), QStringList{"kept"}); // the history stays while off

    // Ticking while capture is off still consumes this change, so switching on afterwards does not
    // capture it.
    fakes.pasteboard->copyText("copied just before switching on");
    store->tick();
    store->setClipboardEnabled(true);
    store->tick();
    EXPECT_EQ(store->clipboardItems(), QStringList{"kept"});
}

TEST_F(StoreClipboard, CopyingBackAndResettingCaptureNothingAgain)
{
    copyAndTick("a");
    copyAndTick("b");
    copyAndTick("c");
    // Copying an item back writes the pasteboard, yet the next tick neither captures it again nor
    // moves "a" to the front.
    store->copyToClipboard("a");
    EXPECT_EQ(fakes.pasteboard->text, QStringLiteral("a"));
    store->tick();
    EXPECT_EQ(store->clipboardItems(), (QStringList{"c", "b", "a"}));

    // After a reset, the text still on the pasteboard counts as seen and is not captured again.
    store->resetClipboard();
    store->tick();
    EXPECT_TRUE(store->clipboardItems().isEmpty());
}

TEST_F(StorePresentation, TickRescansDownloadsOnlyAfterMoreThanSevenSeconds)
{
    QDir().mkpath(downloads());
    const auto store = makeStore();
    QSignalSpy spy(&store->downloadsListing(), &DownloadsListing::downloadsChanged);

    // Exactly 7 s is not enough for a rescan.
    fakes.clock->advance(7.0);
    store->tick();
    EXPECT_EQ(spy.count(), 0);

    // One millisecond more passes the interval, and the rescan finds the file written just before.
    fakes.clock->advance(0.001);
    home.write("Downloads/new.bin", "x");
    store->tick();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(store->downloadsListing().downloads().size(), 1);

    // The manual refresh gives the second notification and restarts the interval, so the tick 7 s
    // later adds none.
    store->downloadsListing().refreshDownloads(); // the refresh button restarts the interval
    fakes.clock->advance(7.0);
    store->tick();
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(StorePresentation, TheTickTimerRunsEveryThreeQuartersOfASecond)
{
    const auto store = makeStore();
    const auto* routine = store->findChild<QTimer*>();
    ASSERT_NE(routine, nullptr);
    EXPECT_TRUE(routine->isActive());
    EXPECT_EQ(routine->interval(), 750);
    // Qt::PreciseTimer keeps millisecond accuracy instead of letting the timer fire late.
    EXPECT_EQ(routine->timerType(), Qt::PreciseTimer); // no slack on top of the interval

    // Left to the event loop, the timer's tick captures a copied text.
    store->setClipboardEnabled(true);
    fakes.pasteboard->copyText(QStringLiteral("copied"));
    // qWaitFor spins the event loop for up to 10 s, so only the store's own timer can tick here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return store->clipboardItems() == QStringList{"copied"}; }, 10'000));
}
