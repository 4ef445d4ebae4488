/*
 * Drives the focus timer of a VelkStore built by StoreFixture, with a manual clock, a fake alert
 * sound, fake defaults and a fake process launcher that answers as the shortcuts tool would.
 * Starting, pausing, finishing, resetting and flipping the Do Not Disturb switch become on- and
 * off-requests. Their answers arrive later as values of systemFocusMessage, which the fixture
 * records in order. A look-up serves as a barrier: the runner answers in the order asked, so once
 * a look-up is done, every earlier answer has been delivered. Launcher calls are read back to see
 * which shortcuts actually ran.
 */
#include "store/FocusSession.h"
#include "store/StoreFixture.h"

#include "store/VelkFocusShortcuts.h"

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <functional>
#include <future>

using platform::DefaultsValue;
using Outcome = FakeProcessLauncher::Outcome;

namespace {

// Written when an on-request is sent; the table counts it as one on-request.
const QString activating = QStringLiteral("Activating Do Not Disturb\u2026");
// Written when an on-run succeeds.
const QString completed =
    QStringLiteral("Shortcut completed. Check the macOS Focus indicator to confirm Do Not Disturb.");
// Written only after a run of the off-shortcut.
const QString finishedRequest = QStringLiteral("VELK has finished its Focus request.");
// The message after a look-up that finds both names.
const QString shortcutsFound = QStringLiteral("Shortcuts found. Start Focus to request Do Not Disturb.");
// Written by hand before an event, so the messages after it belong to that event alone.
const QString marker = QStringLiteral("(marker)");

// How the stand-in Shortcuts tool answers.
struct Tool {
    // By default the listing holds both names and every call exits 0.
    QByteArray list = "VELK - Focus On\nVELK - Focus Off\n";
    int listStatus = 0;
    int onStatus = 0;
    QByteArray onError;
    int offStatus = 0;
};

// A tool whose listing is the given text, exiting with the given status; runs succeed.
Tool listing(QByteArray list, int status = 0)
{
    Tool t;
    t.list = std::move(list);
    t.listStatus = status;
    return t;
}

// A tool whose on-run exits 1, with the given error text or with none.
Tool failingOn(QByteArray error = {})
{
    Tool t;
    t.onStatus = 1;
    t.onError = std::move(error);
    return t;
}

class FocusTimer : public StoreFixture {
protected:
    void SetUp() override
    {
        useTool({});
        store = makeStore();
        // Every value the store writes to its message is appended to messages.
        QObject::connect(&store->focus(), &FocusSession::systemFocusMessageChanged,
                         [this] { messages << store->focus().systemFocusMessage(); });
    }

    void useTool(Tool tool)
    {
        // The answer is chosen per call by its arguments. "list" first gets the listing; the
        // on-shortcut's name second gets the on-status and error; any other call, which is the
        // off-run, gets the off-status. The Tool is captured by value, so the responder keeps the
        // settings it was given.
        fakes.processLauncher->respond([tool](const QStringList& args) {
            Outcome o;
            if (args.value(0) == QLatin1String("list")) {
                o.output = tool.list;
                o.exitStatus = tool.listStatus;
            } else if (args.value(1) == VelkFocusShortcuts::onShortcut) {
                o.exitStatus = tool.onStatus;
                o.error = tool.onError;
            } else {
                o.exitStatus = tool.offStatus;
            }
            return o;
        });
    }

    // Runs a look-up and waits for its answer. The runner answers in the order asked,
    // so every answer to an earlier request has been delivered by then.
    void settle()
    {
        store->focus().refreshSystemFocusSetup();
        // If a look-up is already running, this refresh is ignored, as LookUpRecordsWhatItFound
        // shows, and the wait ends with that earlier look-up instead.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store->focus().systemFocusCheckingSetup(); }, 30'000));
    }

    void waitForMessage(const QString& m)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return store->focus().systemFocusMessage() == m; }, 30'000))
            << "last message: " << store->focus().systemFocusMessage().toStdString();
    }

    // Names of the shortcuts run, in call order; listings are left out.
    QStringList runs() const
    {
        QStringList names;
        for (const auto& call : fakes.processLauncher->calls())
            if (call.arguments.value(0) == QLatin1String("run"))
                names << call.arguments.value(1);
        return names;
    }

    std::unique_ptr<VelkStore> store;
    QStringList messages; // every value written to systemFocusMessage, in order
};

TEST_F(FocusTimer, FollowsTheTransitionTable)
{
    using Step = std::function<void(VelkStore&, ManualClock&)>;
    const Step none = [](VelkStore&, ManualClock&) {};
    const Step start = [](VelkStore& s, ManualClock&) { s.focus().startPauseTimer(); };
    // Ten seconds into a run, then paused: 1490 seconds remain.
    const Step paused = [](VelkStore& s, ManualClock& c) {
        s.focus().startPauseTimer();
        c.advance(10);
        s.focus().startPauseTimer();
    };
    // Runs out the default 1500-second session and ticks, which finishes the timer.
    const Step finished = [](VelkStore& s, ManualClock& c) {
        s.focus().startPauseTimer();
        c.advance(1500);
        s.tick();
    };
    // A start on a finished timer clears the finished flag without running, as the "finished,
    // start" row shows; that is the state called spent.
    const Step spent = [=](VelkStore& s, ManualClock& c) {
        finished(s, c);
        s.focus().startPauseTimer();
    };
    const Step switchOffThenStart = [](VelkStore& s, ManualClock&) {
        s.focus().setUseSystemDoNotDisturb(false);
        s.focus().startPauseTimer();
    };
    // Ten gives 600 seconds, so the length is taken in minutes.
    const Step preset = [](VelkStore& s, ManualClock&) { s.focus().setSessionLength(10); };
    const Step presetThenStart = [](VelkStore& s, ManualClock&) {
        s.focus().setSessionLength(10);
        s.focus().startPauseTimer();
    };
    const Step pauseLater = [](VelkStore& s, ManualClock& c) {
        c.advance(10);
        s.focus().startPauseTimer();
    };
    const Step tickLater = [](VelkStore& s, ManualClock& c) {
        // 1500 - 100.3 leaves 1399.7 seconds, reported rounded up as 1400.
        c.advance(100.3);
        s.tick();
    };
    const Step tickAtEnd = [](VelkStore& s, ManualClock& c) {
        c.advance(1500);
        s.tick();
    };
    const Step reset = [](VelkStore& s, ManualClock&) { s.focus().resetTimer(); };
    const Step switchOff = [](VelkStore& s, ManualClock&) { s.focus().setUseSystemDoNotDisturb(false); };
    const Step switchOn = [](VelkStore& s, ManualClock&) { s.focus().setUseSystemDoNotDisturb(true); };

    // Each row gives the state to reach, the event, and what must hold after it: running and
    // finished flags, seconds left, on- and off-requests as seen through messages, and beeps. A
    // preset while running changes nothing; a preset on a finished timer sets the length but keeps
    // the finished flag; switching while paused sends no request.
    const struct {
        const char* name;
        Step from, event;
        bool running, finishedFlag;
        int seconds, onRequests, offRequests, beeps;
    } cases[] = {
        {"ready, start", none, start, true, false, 1500, 1, 0, 0},
        {"paused, start", paused, start, true, false, 1490, 1, 0, 0},
        {"running, start pauses", start, pauseLater, false, false, 1490, 0, 1, 0},
        {"running, tick with time left", start, tickLater, true, false, 1400, 0, 0, 0},
        {"running, tick at the end", start, tickAtEnd, false, true, 0, 0, 1, 1},
        {"finished, start", finished, start, false, false, 0, 0, 0, 0},
        {"finished, preset then start", finished, presetThenStart, true, false, 600, 1, 0, 0},
        {"spent, start", spent, start, false, false, 0, 0, 0, 0},
        {"ready, preset", none, preset, false, false, 600, 0, 0, 0},
        {"paused, preset", paused, preset, false, false, 600, 0, 0, 0},
        {"spent, preset", spent, preset, false, false, 600, 0, 0, 0},
        {"finished, preset", finished, preset, false, true, 600, 0, 0, 0},
        {"running, preset", start, preset, true, false, 1500, 0, 0, 0},
        // Only a run of the off-shortcut reports a finished request: nothing was on here.
        {"ready, reset", none, reset, false, false, 1500, 0, 0, 0},
        {"running, reset", start, reset, false, false, 1500, 0, 1, 0},
        {"finished, reset", finished, reset, false, false, 1500, 0, 0, 0},
        {"running, switch off", start, switchOff, true, false, 1500, 0, 1, 0},
        {"running without the switch, switch on", switchOffThenStart, switchOn, true, false, 1500, 1, 0, 0},
        {"paused, switch off", paused, switchOff, false, false, 1490, 0, 0, 0},
        {"paused, switch on", paused, switchOn, false, false, 1490, 0, 0, 0},
    };
    // Every row gets a fresh store, with the recorder connected again because the earlier store is
    // gone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = makeStore();
        messages.clear();
        QObject::connect(&store->focus(), &FocusSession::systemFocusMessageChanged,
                         [this] { messages << store->focus().systemFocusMessage(); });
        c.from(*store, *fakes.clock);
        // Answers to requests made while reaching the state arrive before the marker, so they do
        // not count against the event.
        settle();

        const int beepsBefore = fakes.alertSound->beeps;
        store->focus().setSystemFocusMessage(marker);
        const qsizetype mark = messages.size();
        c.event(*store, *fakes.clock);
        settle();

        EXPECT_EQ(store->focus().isTimerRunning(), c.running);
        EXPECT_EQ(store->focus().timerFinished(), c.finishedFlag);
        EXPECT_EQ(store->focus().secondsRemaining(), c.seconds);
        const QStringList since = messages.mid(mark);
        // On-requests are counted twice, once by the activating message and once by the completed
        // one, so each must both be sent and succeed.
        EXPECT_EQ(since.count(activating), c.onRequests) << since.join(" / ").toStdString();
        EXPECT_EQ(since.count(completed), c.onRequests);
        EXPECT_EQ(since.count(finishedRequest), c.offRequests) << since.join(" / ").toStdString();
        EXPECT_EQ(fakes.alertSound->beeps - beepsBefore, c.beeps);
        // The switch is stored at once, whatever the timer does.
        EXPECT_TRUE(fakes.defaults->value(QStringLiteral("velk.useSystemDoNotDisturb")) ==
                    DefaultsValue(store->focus().useSystemDoNotDisturb()));
    }
}

TEST_F(FocusTimer, DerivesTheTimeLeftFromTheEndTimeRoundedUp)
{
    // The time left is the session end minus the clock, rounded up: 0.4 s elapsed leaves 1499.6,
    // shown as 1500; 899.8 leaves 600.2, shown as 601; anything at or past 1500 gives 0.
    const struct {
        double elapsed;
        int left;
    } cases[] = {{0.4, 1500}, {1.0, 1499}, {899.8, 601}, {1499.999, 1}, {1500, 0}, {4000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        // Pausing and ticking agree.
        for (bool pause : {true, false}) {
            // Reset before each run so every row starts from a full 1500-second session.
            store->focus().resetTimer();
            store->focus().startPauseTimer();
            fakes.clock->advance(c.elapsed);
            if (pause)
                store->focus().startPauseTimer();
            else
                store->tick();
            EXPECT_EQ(store->focus().secondsRemaining(), c.left);
            // A pause that lands on zero leaves the timer neither running nor finished; only a
            // tick finishes it.
            EXPECT_EQ(store->focus().isTimerRunning(), !pause && c.left > 0);
            EXPECT_EQ(store->focus().timerFinished(), !pause && c.left == 0);
        }
    }

    // Every tick publishes, also when the value stays the same.
    store->focus().resetTimer();
    store->focus().startPauseTimer();
    QSignalSpy published(&store->focus(), &FocusSession::secondsRemainingChanged);
    // The clock does not move between ticks, so the value stays 1500 yet is published three times.
    for (int i = 0; i < 3; ++i)
        store->tick();
    EXPECT_EQ(published.count(), 3);
    EXPECT_EQ(store->focus().secondsRemaining(), 1500);

    // A tick that skipped past the end finishes at once, and only once.
    fakes.clock->advance(5000);
    const int beeps = fakes.alertSound->beeps;
    store->tick();
    // The second tick finds the timer already finished and does not beep again.
    store->tick();
    EXPECT_EQ(store->focus().secondsRemaining(), 0);
    EXPECT_EQ(fakes.alertSound->beeps - beeps, 1);
}

TEST_F(FocusTimer, FinishingBeepsOnceAndTurnsOffWhatWasTurnedOn)
{
    store->focus().startPauseTimer();
    // The on-run must have completed first, so finishing has something to turn off.
    waitForMessage(completed);
    EXPECT_TRUE(store->focus().systemFocusIsConnected());

    fakes.clock->advance(1500);
    store->tick();
    EXPECT_FALSE(store->focus().isTimerRunning());
    EXPECT_TRUE(store->focus().timerFinished());
    EXPECT_EQ(store->focus().secondsRemaining(), 0);
    EXPECT_EQ(fakes.alertSound->beeps, 1);
    waitForMessage(finishedRequest);
    EXPECT_FALSE(store->focus().systemFocusIsConnected());

    // A later tick, with a look-up to flush any answers, must not beep again or run anything more.
    fakes.clock->advance(10);
    store->tick();
    settle();
    EXPECT_EQ(fakes.alertSound->beeps, 1);
    EXPECT_EQ(runs(), (QStringList{VelkFocusShortcuts::onShortcut, VelkFocusShortcuts::offShortcut}));
}

TEST_F(FocusTimer, AnOffRequestThatSwitchedNothingClaimsNothing)
{
    // Finishing with the switch off, and resetting a timer that never ran: answered, but
    // "finished" would be a success nobody had.
    store->focus().setUseSystemDoNotDisturb(false);
    store->focus().startPauseTimer();
    settle();
    store->focus().setSystemFocusMessage(marker);
    fakes.clock->advance(1500);
    store->tick();
    EXPECT_EQ(fakes.alertSound->beeps, 1);
    // The connected flag is forced up by hand, so the reset's answer shows as the flag going down.
    store->focus().setSystemFocusIsConnected(true);
    store->focus().resetTimer();
    // Answers come in the order asked: the reset's is the last.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store->focus().systemFocusIsConnected(); }, 30'000));
    // The off-answer lowers the flag but writes no message, so the marker stays.
    EXPECT_EQ(store->focus().systemFocusMessage(), marker);
    EXPECT_TRUE(runs().isEmpty()); // nothing was turned on, so nothing is turned off
}

TEST_F(FocusTimer, AFailedOnRequestStaysInViewAfterPause)
{
    const QString refused = QStringLiteral("Couldn't run 'VELK - Focus On': No supported desktop");
    useTool(failingOn("No supported desktop"));
    store->focus().startPauseTimer();
    waitForMessage(refused);
    // From here on, messages holds only what the pause writes.
    const qsizetype mark = messages.size();
    store->focus().startPauseTimer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return messages.size() > mark; }, 30'000));
    // The pause's only message is the failure again; no finished message appears.
    EXPECT_EQ(messages.mid(mark), QStringList{refused});

    // Also when the pause came before the failure's own answer, which arrives stale.
    store->focus().setSystemFocusMessage(marker);
    // Start and pause back to back, so the pause is queued behind the on-run that will fail.
    store->focus().startPauseTimer();
    store->focus().startPauseTimer();
    waitForMessage(refused);
    EXPECT_FALSE(store->focus().systemFocusIsConnected());
    // Two on-runs and no off-run: neither on-run succeeded, so there was nothing to turn off.
    EXPECT_EQ(runs(), (QStringList{VelkFocusShortcuts::onShortcut, VelkFocusShortcuts::onShortcut}));
}

TEST_F(FocusTimer, EndingTheProcessTurnsOffWhatItTurnedOnBeforeItEnds)
{
    // Quitting, also through a termination signal, ends the event loop this way.
    const auto quit = [] { QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"); };
    store->focus().setUseSystemDoNotDisturb(false);
    store->focus().startPauseTimer();
    // With the switch off, no on-run was made, so quitting has nothing to turn off.
    quit();
    EXPECT_TRUE(runs().isEmpty()) << "nothing was turned on";

    // Switching on while running sends an on-request; its success is awaited before quitting.
    store->focus().setUseSystemDoNotDisturb(true);
    waitForMessage(completed);
    quit();
    // Already done when the signal returns: the process may end right after it.
    EXPECT_EQ(runs(), (QStringList{VelkFocusShortcuts::onShortcut, VelkFocusShortcuts::offShortcut}));
}

TEST_F(FocusTimer, APauseBeforeTheOnAnswerDropsThatAnswer)
{
    store->focus().startPauseTimer();
    // The pause is sent before the on-answer arrives; that answer is dropped, and the off-request
    // queued behind it is the one shown.
    store->focus().startPauseTimer();
    waitForMessage(finishedRequest);
    EXPECT_FALSE(messages.contains(completed));
    EXPECT_FALSE(store->focus().systemFocusIsConnected());
    // The off-shortcut ran after the on-shortcut had finished.
    EXPECT_EQ(runs(), (QStringList{VelkFocusShortcuts::onShortcut, VelkFocusShortcuts::offShortcut}));
}

TEST_F(FocusTimer, OnlyTheNewestOfSeveralRequestsIsAnswered)
{
    store->focus().startPauseTimer();
    // Switching off while running sends an off-request, and each switch on sends another
    // on-request.
    store->focus().setUseSystemDoNotDisturb(false);
    store->focus().setUseSystemDoNotDisturb(true);
    store->focus().setUseSystemDoNotDisturb(true); // the same value again asks again
    waitForMessage(completed);
    settle();
    // Three activating messages, from the start and the two switch-ons, then one completed: the
    // off-answer and the two older on-answers write nothing.
    EXPECT_EQ(messages, (QStringList{activating, activating, activating, completed}));
    EXPECT_TRUE(store->focus().systemFocusIsConnected());

    // Each on-run got the same end time.
    QStringList inputs;
    for (const auto& call : fakes.processLauncher->calls())
        if (call.arguments.value(1) == VelkFocusShortcuts::onShortcut)
            inputs << call.input;
    // The end is the clock's now plus the 1500-second session, in ISO form; the clock never moves
    // in this test.
    const QString end = fakes.clock->now().addSecs(1500).toString(Qt::ISODate);
    EXPECT_EQ(inputs, QStringList(3, end));
    // One off-run, from the switch-off, which the runner reached after the first on-run had
    // succeeded.
    EXPECT_EQ(runs().count(VelkFocusShortcuts::offShortcut), 1);
}

TEST_F(FocusTimer, ShowsRunnerFailuresVerbatim)
{
    useTool(failingOn("Focus is managed by your organisation.\n"));
    store->focus().startPauseTimer();
    // The error text follows the quoted name with its trailing line break trimmed.
    waitForMessage(QStringLiteral("Couldn't run 'VELK - Focus On': Focus is managed by your organisation."));
    EXPECT_FALSE(store->focus().systemFocusIsConnected());

    // Without the tool (as on this platform) the listing already fails.
    fakes.processLauncher->respond({});
    // Setting the switch to the value it already has still asks again, so this sends a fresh
    // on-request whose listing fails.
    store->focus().setUseSystemDoNotDisturb(true);
    waitForMessage(QStringLiteral("Cannot open the shortcuts: No such file or directory"));
    EXPECT_FALSE(store->focus().systemFocusIsConnected());
}

TEST_F(FocusTimer, LookUpRecordsWhatItFound)
{
    const struct {
        const char* name;
        Tool tool;
        bool on, off;
        std::optional<QString> error;
        QString message;
    } cases[] = {
        {"ready", {}, true, true, {}, shortcutsFound},
        {"one missing",
         listing("VELK - Focus Off\n"),
         false,
         true,
         {},
         QStringLiteral("Missing: VELK - Focus On. Open Set up to create them.")},
        {"listing failed", listing("VELK - Focus On\nVELK - Focus Off\n", 1), false, false,
         QStringLiteral("Could not list Apple Shortcuts. Open the Shortcuts app and check again."),
         QStringLiteral("Could not list Apple Shortcuts. Open the Shortcuts app and check again.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useTool(c.tool);
        // Connected is forced up first, so the final check shows the look-up sets it from
        // readiness: up only when both names are found without an error.
        store->focus().setSystemFocusIsConnected(true);
        store->focus().refreshSystemFocusSetup();
        EXPECT_TRUE(store->focus().systemFocusCheckingSetup());
        store->focus().refreshSystemFocusSetup(); // ignored while one runs
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store->focus().systemFocusCheckingSetup(); }, 30'000));
        EXPECT_TRUE(store->focus().systemFocusSetupChecked());
        EXPECT_EQ(store->focus().systemFocusOnAvailable(), c.on);
        EXPECT_EQ(store->focus().systemFocusOffAvailable(), c.off);
        EXPECT_EQ(store->focus().systemFocusSetupError(), c.error);
        EXPECT_EQ(store->focus().systemFocusMessage(), c.message);
        EXPECT_EQ(store->focus().systemFocusIsConnected(), c.error == std::nullopt && c.on && c.off);
    }
    // One launcher call per row shows the second refresh ran nothing, and neither did making the
    // store.
    EXPECT_EQ(fakes.processLauncher->calls().size(), qsizetype(std::size(cases)));
}

TEST_F(FocusTimer, ALookUpWhileRunningAsksAgainOnlyWhenTheLastOnRequestFailed)
{
    // With no error text, the failed on-run gives the fixed hint.
    useTool(failingOn());
    store->focus().startPauseTimer();
    waitForMessage(QStringLiteral("The shortcut 'VELK - Focus On' did not run. Create it in Apple Shortcuts."));

    useTool({});
    settle(); // finds both while running, switch on, not connected: asks again
    waitForMessage(completed);
    EXPECT_TRUE(store->focus().systemFocusIsConnected());
    EXPECT_EQ(runs().count(VelkFocusShortcuts::onShortcut), 2);

    const qsizetype mark = messages.size();
    settle(); // connected now: the message stays
    EXPECT_EQ(messages.size(), mark);
    EXPECT_EQ(runs().count(VelkFocusShortcuts::onShortcut), 2);
}

TEST_F(FocusTimer, OpensTheShortcutsAppOnly)
{
    // Setup only opens the app; the empty call list shows no listing or run was started.
    store->focus().openSystemFocusSetup();
    EXPECT_EQ(fakes.workspace->applications, QStringList{QStringLiteral("/System/Applications/Shortcuts.app")});
    EXPECT_TRUE(fakes.processLauncher->calls().isEmpty());
}

TEST_F(FocusTimer, AnswersForAStoreThatIsGoneAreDropped)
{
    // Each request is still in the tool when its store goes. Going waits for the request
    // under way, so its answer is on the main queue afterwards, with nobody to take it.
    using Ask = std::function<void(VelkStore&)>;
    // The two kinds of request: a look-up, and a start that is an on-request or, on a running
    // timer, a pause that sends an off-request.
    const Ask lookUp = [](VelkStore& s) { s.focus().refreshSystemFocusSetup(); };
    const Ask start = [](VelkStore& s) { s.focus().startPauseTimer(); };
    const struct {
        const char* name;
        Ask before, ask;
        std::function<bool(const QStringList&)> held;
    } cases[] = {
        {"look-up", nullptr, lookUp, [](const QStringList& a) { return a.value(0) == QLatin1String("list"); }},
        {"Focus on", nullptr, start, [](const QStringList& a) { return a.value(1) == VelkFocusShortcuts::onShortcut; }},
        {"Focus off", start, start, [](const QStringList& a) { return a.value(1) == VelkFocusShortcuts::offShortcut; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = makeStore();
        // For the off case the timer is started first and the on-run awaited, so the second start
        // pauses and sends an off-run.
        if (c.before) {
            c.before(*store);
            ASSERT_TRUE(QTest::qWaitFor([&] { return store->focus().systemFocusIsConnected(); }, 30'000));
        }
        // Set from the thread that runs the tool while the main thread polls it, hence atomic.
        std::atomic<bool> held{false};
        std::promise<void> release;
        // Shared so the responder can hold its own copy and block on it.
        std::shared_future<void> released = release.get_future().share();
        // Blocks only the call the row is about; every call answers with both names and exit 0.
        fakes.processLauncher->respond([&, released](const QStringList& args) {
            if (c.held(args)) {
                held = true;
                released.wait();
            }
            Outcome o;
            o.output = "VELK - Focus On\nVELK - Focus Off\n";
            return o;
        });
        c.ask(*store);
        // The request is now inside the tool; once released, its answer is posted while the store
        // is being destroyed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.load(); }, 30'000));
        release.set_value();
        store.reset();
        // Delivers the posted answer with no store left to take it; the row passes if nothing
        // breaks here.
        QCoreApplication::sendPostedEvents();
        // The blocking responder captures this iteration's locals by reference, so it is replaced
        // before they go out of scope.
        useTool({});
    }
}

} // namespace
