/*
 * Tests the Focus tab: a ring with the time left and a status word, a start/pause button, preset
 * length buttons, a Do Not Disturb switch with its status line, and the setup button. The pure
 * rule functions behind the ring, the labels and the status line are checked directly. The view
 * tests drive the store's focus session and the manual clock, call tick() and settle(), and then
 * read the widgets by object name. The fixture waits out the look-up that the tab starts when it
 * first appears, so no check is running when a test begins. A paint recorder collects the regions
 * painted in the view, to show that a clock tick redraws only the ring.
 */
#include "store/FocusSession.h"
#include "tabs/StoreViewFixture.h"

#include "controls/VelkIconButton.h"
#include "controls/VelkPalette.h"
#include "controls/VelkPlainControls.h"
#include "controls/VelkSwitch.h"
#include "tabs/VelkFocusRing.h"
#include "tabs/VelkFocusView.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QPaintEvent>
#include <functional>

namespace {

using Step = std::function<void(VelkStore&, ManualClock&)>;

class VelkFocusViewTest : public StoreViewFixture {
protected:
    void SetUp() override
    {
        StoreViewFixture::SetUp();
        // The view is made on the store the base SetUp built, and shown like a tab.
        view = std::make_unique<VelkFocusView>(*store);
        showAsTab(*view);
        // Coming on screen started a look-up; let it answer before the test begins.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store->focus().systemFocusCheckingSetup(); }, 10'000));
        settle();
    }

    VelkStartButton* startPause() { return child<VelkStartButton>(*view, QStringLiteral("startPause")); }
    VelkPresetButton* preset(int minutes)
    {
        // Presets are named "preset" followed by their minutes, such as "preset25".
        return child<VelkPresetButton>(*view, QStringLiteral("preset%1").arg(minutes));
    }
    QLabel* statusText() { return child<QLabel>(*view, QStringLiteral("statusText")); }
    VelkSymbolImage* statusSymbol() { return child<VelkSymbolImage>(*view, QStringLiteral("statusSymbol")); }

    std::unique_ptr<VelkFocusView> view;
};

TEST(VelkFocusRingRules, ProgressTimeAndStatusWord)
{
    const struct {
        // Each case gives the seconds left, the session length in minutes, the expected ring
        // fraction and the expected time text.
        int seconds, minutes;
        double progress;
        const char* time;
    } cases[] = {
        {1500, 25, 1.0, "25:00"}, {750, 25, 0.5, "12:30"},  {59, 25, 59 / 1500.0, "00:59"},
        {0, 25, 0.0, "00:00"},    {3600, 60, 1.0, "60:00"}, {1500, 15, 1.0, "25:00"}, // more left than the length: full
        {30, 0, 1.0, "00:30"},    {0, 0, 0.0, "00:00"}, // a length of 0 divides by one second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_DOUBLE_EQ(focusProgress(c.seconds, c.minutes), c.progress);
        EXPECT_EQ(focusTimeText(c.seconds), QString::fromLatin1(c.time));
    }
    EXPECT_EQ(focusStatusWord(false, false), QStringLiteral("READY"));
    EXPECT_EQ(focusStatusWord(true, false), QStringLiteral("STAY FOCUSED"));
    EXPECT_EQ(focusStatusWord(false, true), QStringLiteral("SESSION COMPLETE"));

    VelkFocusRing ring;
    // The ring has a fixed size of 190 × 190.
    EXPECT_EQ(ring.size(), QSize(190, 190));
    ring.setProgress(0);
    EXPECT_FALSE(ring.drawsArc());
    // Only the track is drawn: no pixel of the ring has the arc's warm colours.
    ring.setAttribute(Qt::WA_TranslucentBackground);
    const QImage empty = ring.grab().toImage();
    ring.setProgress(1);
    const QImage full = ring.grab().toImage();
    // Counts every second pixel in each direction that is nearly opaque and has red at least 41
    // above blue.
    const auto warm = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                count += c.alpha() > 200 && c.red() > c.blue() + 40;
            }
        return count;
    };
    // At 0 only the track is drawn, with no warm pixel; at 1 the arc gives more than 500.
    EXPECT_EQ(warm(empty), 0);
    EXPECT_GT(warm(full), 500);
}

TEST_F(VelkFocusViewTest, ShowsEachTimerStateAsItsRowSays)
{
    const Step none = [](VelkStore&, ManualClock&) {};
    // Running 100 seconds of a 1500-second session leaves 1400 seconds, shown as "23:20".
    const Step running = [](VelkStore& s, ManualClock& c) {
        s.focus().startPauseTimer();
        c.advance(100);
        s.tick();
    };
    // A second press pauses: the time stays at 23:20 but the word goes back to READY.
    const Step paused = [=](VelkStore& s, ManualClock& c) {
        running(s, c);
        s.focus().startPauseTimer();
    };
    // Letting the full 1500 seconds pass ends the session at 00:00 with no arc.
    const Step finished = [](VelkStore& s, ManualClock& c) {
        s.focus().startPauseTimer();
        c.advance(1500);
        s.tick();
    };
    // A new length after finishing shows 45:00 with a full arc but keeps "SESSION COMPLETE".
    const Step finishedThenPreset = [=](VelkStore& s, ManualClock& c) {
        finished(s, c);
        s.focus().setSessionLength(45);
    };
    // Pressing start on a finished session neither runs it nor refills it; it shows READY at
    // 00:00.
    const Step spent = [=](VelkStore& s, ManualClock& c) {
        finished(s, c);
        s.focus().startPauseTimer();
    };
    const struct {
        const char* name;
        Step steps;
        const char* time;
        const char* word;
        const char* button;
        const char* symbol;
        bool presetsEnabled;
        int selected;
        bool arc;
    } cases[] = {
        {"ready", none, "25:00", "READY", "Start Focus", "play.fill", true, 25, true},
        {"running", running, "23:20", "STAY FOCUSED", "Pause", "pause.fill", false, 25, true},
        {"paused", paused, "23:20", "READY", "Start Focus", "play.fill", true, 25, true},
        {"finished", finished, "00:00", "SESSION COMPLETE", "Start Focus", "play.fill", true, 25, false},
        {"finished, then a preset", finishedThenPreset, "45:00", "SESSION COMPLETE", "Start Focus", "play.fill", true,
         45, true},
        {"spent", spent, "00:00", "READY", "Start Focus", "play.fill", true, 25, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset 25-minute session, so no state carries over from the case
        // before.
        store->focus().resetTimer();
        store->focus().setSessionLength(25);
        c.steps(*store, *fakes.clock);
        settle();
        VelkFocusRing* ring = view->ring();
        EXPECT_EQ(ring->timeText(), QString::fromLatin1(c.time));
        EXPECT_EQ(ring->statusText(), QString::fromLatin1(c.word));
        EXPECT_EQ(ring->drawsArc(), c.arc);
        // Progress is checked only here, where the arc comes back full after a finish.
        if (std::string(c.name) == "finished, then a preset") {
            EXPECT_EQ(ring->progress(), 1.0);
        }
        EXPECT_EQ(startPause()->text(), QString::fromLatin1(c.button));
        EXPECT_EQ(startPause()->symbol(), QString::fromLatin1(c.symbol));
        // Presets are enabled only while the timer is not running, and exactly one is marked: the
        // one equal to the length.
        for (int minutes : velkFocusPresets) {
            EXPECT_EQ(preset(minutes)->isEnabled(), c.presetsEnabled) << minutes;
            EXPECT_EQ(preset(minutes)->selected(), minutes == c.selected) << minutes;
        }
    }
    // Pressing start on a spent session changes nothing more.
    QTest::mouseClick(startPause(), Qt::LeftButton);
    settle();
    EXPECT_EQ(view->ring()->timeText(), QStringLiteral("00:00"));
    EXPECT_FALSE(store->focus().isTimerRunning());
}

TEST_F(VelkFocusViewTest, PresetsSetTheLengthAndRestWhileTheTimerRuns)
{
    QTest::mouseClick(preset(45), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->focus().sessionLength(), 45);
    EXPECT_EQ(view->ring()->timeText(), QStringLiteral("45:00"));
    EXPECT_TRUE(preset(45)->selected());
    EXPECT_FALSE(preset(25)->selected());

    QTest::mouseClick(startPause(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->focus().isTimerRunning());
    QTest::mouseClick(preset(15), Qt::LeftButton);
    settle();
    // The click on a disabled preset leaves 45.
    EXPECT_EQ(store->focus().sessionLength(), 45) << "disabled while running";
    // Set elsewhere while running, the mark still follows the length.
    store->focus().setSessionLength(60);
    settle();
    EXPECT_TRUE(preset(60)->selected());
    EXPECT_FALSE(preset(60)->isEnabled());

    // Reset stops the timer, refills the time to the current length and enables the presets again.
    QTest::mouseClick(child<VelkIconButton>(*view, QStringLiteral("reset")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(store->focus().isTimerRunning());
    EXPECT_EQ(view->ring()->timeText(), QStringLiteral("60:00"));
    EXPECT_TRUE(preset(15)->isEnabled());
}

TEST_F(VelkFocusViewTest, PresetLabelsWriteTheNumberAsTheLanguageDoes)
{
    const struct {
        const char* code;
        // Each expected label is the full text, number included, as that language writes it.
        QString label;
    } cases[] = {
        {"en", QStringLiteral("25m")},
        {"fr", QStringLiteral("25 min")},
        {"zh-Hans", QStringLiteral("25分钟")},
        {"ar", QStringLiteral("\u0662\u0665 \u062F")},
        {"bn", QStringLiteral("\u09E8\u09EB \u09AE\u09BF\u09A8\u09BF\u099F")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        chooseLanguage(QString::fromLatin1(c.code));
        // The function is checked on its own, and then through the button after the view gets the
        // language change.
        EXPECT_EQ(focusPresetLabel(25), c.label);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(view.get(), &change);
        EXPECT_EQ(preset(25)->text(), c.label);
    }
}

TEST_F(VelkFocusViewTest, TheStatusLineFollowsTheSwitch)
{
    auto* doNotDisturb = child<VelkSwitch>(*view, QStringLiteral("useSystemDoNotDisturb"));
    // The switch starts on.
    EXPECT_TRUE(doNotDisturb->isChecked());

    // On: the store's message, looked up, with the information symbol until an on-request
    // succeeded, then the check mark.
    store->focus().setSystemFocusMessage(QStringLiteral("Activating Do Not Disturb\u2026"));
    settle();
    EXPECT_TRUE(statusSymbol()->isVisible());
    EXPECT_EQ(statusSymbol()->symbol(), QStringLiteral("info.circle"));
    EXPECT_EQ(statusText()->text(), QStringLiteral("Activating Do Not Disturb\u2026"));
    // Once connected, the check mark shows even when the message reads as a failure.
    store->focus().setSystemFocusIsConnected(true);
    store->focus().setSystemFocusMessage(QStringLiteral("Cannot open Apple Shortcuts: details only this run knows"));
    settle();
    EXPECT_EQ(statusSymbol()->symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(statusText()->text(), QStringLiteral("Cannot open Apple Shortcuts: details only this run knows"));

    // Off at once, whatever the message: no symbol, the timer-only text.
    QTest::mouseClick(doNotDisturb, Qt::LeftButton);
    settle();
    EXPECT_FALSE(store->focus().useSystemDoNotDisturb());
    EXPECT_FALSE(statusSymbol()->isVisible());
    EXPECT_EQ(statusText()->text(),
              QStringLiteral("VELK timer only \u2014 the system\u2019s Do Not Disturb is unchanged."));
    // The rule function also gives no symbol when off, whatever the message.
    EXPECT_EQ(focusStatusLine(false, true, QStringLiteral("anything")).symbol, QString());

    // Set elsewhere (the Settings tab), the switch follows without writing back.
    int writes = 0;
    QObject::connect(&store->focus(), &FocusSession::useSystemDoNotDisturbChanged, [&] { ++writes; });
    // The store's setter emits one change. A switch that wrote its new state back would make it
    // two, as the count of 1 rules out.
    store->focus().setUseSystemDoNotDisturb(true);
    settle();
    EXPECT_TRUE(doNotDisturb->isChecked());
    EXPECT_EQ(writes, 1);
}

TEST_F(VelkFocusViewTest, EachAppearanceStartsALookUp)
{
    const auto lookUps = [&] {
        int n = 0;
        // Counts launches whose first argument is "list", which is how a look-up shows in the fake
        // launcher's record.
        for (const auto& call : fakes.processLauncher->calls())
            n += call.arguments.value(0) == QLatin1String("list");
        return n;
    };
    // The one look-up comes from the fixture's SetUp.
    EXPECT_EQ(lookUps(), 1);
    // Hiding and showing again starts a second look-up.
    view->hide();
    view->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lookUps() == 2 && !store->focus().systemFocusCheckingSetup(); }, 10'000));
    // "Set up…" shows the sheet at once and asks again.
    QTest::mouseClick(child(*view, QStringLiteral("setUp")), Qt::LeftButton);
    EXPECT_TRUE(view->showingFocusSetup());
    EXPECT_NE(view->setupSheet(), nullptr);
    EXPECT_TRUE(store->focus().systemFocusCheckingSetup());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store->focus().systemFocusCheckingSetup(); }, 10'000));
    // "Set up…" makes the third.
    EXPECT_EQ(lookUps(), 3);
}

// Records where anything is painted, in the view's coordinates.
class PaintRecorder : public QObject {
public:
    // The filter goes on the root and on the children it has now; widgets made later are not
    // watched.
    explicit PaintRecorder(QWidget& root) : root_(root)
    {
        root.installEventFilter(this);
        for (QWidget* w : root.findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    QRegion painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            // Each paint region is moved by the widget's offset into the root's coordinates, so
            // all regions add up in one space.
            painted += static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(&root_, QPoint(0, 0)));
        }
        // The event is not consumed, so painting goes on as normal.
        return false;
    }

private:
    QWidget& root_;
};

TEST_F(VelkFocusViewTest, ATickRepaintsOnlyTheRing)
{
    // Turning the switch off starts its slide animation, which paints outside the ring.
    store->focus().setUseSystemDoNotDisturb(false);
    store->focus().startPauseTimer();
    settle();
    // The switch slides off; then everything the start changed is painted, so the
    // recorder sees only the ticks.
    const auto slides =
        child<VelkSwitch>(*view, QStringLiteral("useSystemDoNotDisturb"))->findChildren<QAbstractAnimation*>();
    // Waits up to 5 seconds for every animation in the switch to stop before recording.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::none_of(slides.begin(), slides.end(),
                                [](auto* a) { return a->state() == QAbstractAnimation::Running; });
        },
        5'000));
    // A synchronous repaint flushes whatever the start left pending, so the recorder, installed
    // next, sees only the ticks.
    view->repaint();
    PaintRecorder recorder(*view);
    // Three one-second ticks take 1500 seconds down to 1497, shown as "24:57".
    for (int second = 0; second < 3; ++second) {
        fakes.clock->advance(1);
        store->tick();
        settle();
    }
    EXPECT_EQ(view->ring()->timeText(), QStringLiteral("24:57"));
    // The window may hold its repaint for the next frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 5'000));
    settle();
    // Whatever was painted, minus the ring's rectangle, must be empty.
    EXPECT_EQ(recorder.painted.subtracted(view->ring()->geometry()), QRegion())
        << "painted outside the ring: " << recorder.painted.boundingRect().x() << ","
        << recorder.painted.boundingRect().y() << " " << recorder.painted.boundingRect().width() << "x"
        << recorder.painted.boundingRect().height();
}

} // namespace
