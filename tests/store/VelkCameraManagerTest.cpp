/*
 * Tests VelkCameraManager against FakeCamera, running the main thread's queue with settle and
 * waiting on the fake session's recorded calls. Those calls can arrive after settle returns, so
 * every check of them waits rather than reading at once. start shows the preview flags at once. A
 * queued check then reads the authorization status, may ask for access, and either configures and
 * starts the session or sets permissionDenied or cameraMissing. stop asks whether the session runs
 * and stops it if so, keeping the flags as they were. Further tests cover late answers, the
 * default camera factory, a vanishing camera and rapid showings.
 */
#include "store/VelkCameraManager.h"
#include "support/FakeCamera.h"
#include "support/ThreadCount.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using platform::CameraAuthorization;

namespace {

// Runs the main thread's queued work: the manager's task and any late answer.
void settle()
{
    // One pass may leave work that was posted during it, such as the reply to the manager's check;
    // the second pass runs that too.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Pairs the two visible flags so a case checks both in one EXPECT_EQ.
struct Flags {
    bool permissionDenied;
    bool cameraMissing;
    bool operator==(const Flags&) const = default;
};

Flags flagsOf(const VelkCameraManager& m) { return {m.permissionDenied(), m.cameraMissing()}; }

// gtest finds PrintTo by argument lookup in Flags' namespace, so a failure prints both fields by
// name.
void PrintTo(const Flags& f, std::ostream* os)
{
    *os << "{permissionDenied " << f.permissionDenied << ", cameraMissing " << f.cameraMissing << "}";
}

} // namespace

TEST(VelkCameraManager, ShowsPreviewRefusalOrNoCameraAndStartsTheSessionOnlyForThePreview)
{
    const Flags preview{false, false}, refused{true, false}, missing{false, true};
    struct Case {
        const char* name;
        CameraAuthorization status;
        bool device;
        // Empty means no prompt is expected, so accessRequests must stay 0.
        std::optional<bool> answer; // the prompt's answer, when one is asked for
        Flags shown;
    };
    // Only notDetermined prompts. An authorization value outside the enum, here 7, is shown as
    // refused.
    const Case cases[] = {
        {"granted earlier", CameraAuthorization::authorized, true, {}, preview},
        {"granted, no camera", CameraAuthorization::authorized, false, {}, missing},
        {"denied earlier", CameraAuthorization::denied, true, {}, refused},
        {"restricted", CameraAuthorization::restricted, true, {}, refused},
        {"asked, granted", CameraAuthorization::notDetermined, true, true, preview},
        {"asked, refused", CameraAuthorization::notDetermined, true, false, refused},
        {"asked, granted, no camera", CameraAuthorization::notDetermined, false, true, missing},
        {"unknown status", CameraAuthorization(7), true, {}, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto camera = std::make_shared<FakeCamera>();
        camera->status = c.status;
        camera->device->present = c.device;
        VelkCameraManager manager(camera);
        // Both flags start true, so the preview check right after start shows that start clears
        // them.
        manager.setPermissionDenied(true); // left from an earlier showing
        manager.setCameraMissing(true);

        manager.start();
        EXPECT_EQ(flagsOf(manager), preview); // at once, before anything is decided
        settle();
        EXPECT_EQ(camera->accessRequests, c.answer ? 1 : 0);
        if (c.answer) {
            camera->answerAccess(*c.answer);
            settle();
        }
        EXPECT_EQ(flagsOf(manager), c.shown);

        auto session = camera->lastSession();
        if (c.shown == preview) {
            // The preview path records configure, isRunning and start in that order.
            ASSERT_TRUE(session->waitForCalls(3));
            EXPECT_EQ(session->calls(), (QStringList{"configure", "isRunning", "start"}));
            EXPECT_TRUE(session->running());
        }
        manager.stop();
        // stop adds isRunning and, when the session runs, a stop, giving 3 + 2 = 5 for preview and
        // a lone isRunning otherwise.
        ASSERT_TRUE(session->waitForCalls(c.shown == preview ? 5 : 1));
        EXPECT_FALSE(session->running());
        if (c.shown != preview) { // refused or missing: the session was never touched
            EXPECT_EQ(session->calls(), QStringList{"isRunning"});
        }
        EXPECT_EQ(flagsOf(manager), c.shown); // stop keeps what was shown
    }
}

TEST(VelkCameraManager, EveryWriteNotifiesEvenWhenTheValueStays)
{
    auto camera = std::make_shared<FakeCamera>();
    VelkCameraManager manager(camera);
    QSignalSpy wants(&manager, &VelkCameraManager::wantsPreviewChanged);
    QSignalSpy denied(&manager, &VelkCameraManager::permissionDeniedChanged);
    QSignalSpy missing(&manager, &VelkCameraManager::cameraMissingChanged);

    manager.start(); // all three written, none changed but wantsPreview
    EXPECT_EQ((QList<qsizetype>{wants.count(), denied.count(), missing.count()}), (QList<qsizetype>{1, 1, 1}));
    manager.stop();
    EXPECT_FALSE(manager.wantsPreview());
    // stop writes only wantsPreview, so only that count rises, to 2.
    EXPECT_EQ((QList<qsizetype>{wants.count(), denied.count(), missing.count()}), (QList<qsizetype>{2, 1, 1}));
    settle();
}

TEST(VelkCameraManager, AnAnswerAfterLeavingTheTabStartsNothingAndChangesNoFlag)
{
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "granted" : "refused");
        auto camera = std::make_shared<FakeCamera>();
        camera->status = CameraAuthorization::notDetermined;
        VelkCameraManager manager(camera);
        // The fake already holds a session once the manager is built, so it can be taken before
        // start.
        auto session = camera->lastSession();

        manager.start();
        settle(); // the prompt is up
        manager.stop();
        QSignalSpy denied(&manager, &VelkCameraManager::permissionDeniedChanged);
        QSignalSpy missing(&manager, &VelkCameraManager::cameraMissingChanged);
        // The answer comes after the tab was left, so it must neither start the session nor write
        // either flag.
        camera->answerAccess(granted);
        settle();
        manager.stop(); // a second stop: the queue has run whatever came before it
        ASSERT_TRUE(session->waitForCalls(2));
        // One isRunning per stop and no configure or start: the granted answer started nothing.
        EXPECT_EQ(session->calls(), (QStringList{"isRunning", "isRunning"}));
        EXPECT_EQ(denied.count() + missing.count(), 0);
        EXPECT_EQ(flagsOf(manager), (Flags{false, false}));

        // The next showing decides again, now without a prompt.
        manager.start();
        settle();
        // The answer changed the status the fake reports, so this check decides without asking
        // again.
        EXPECT_EQ(camera->accessRequests, 1);
        EXPECT_EQ(manager.permissionDenied(), !granted);
        if (granted) {
            // The two earlier isRunning calls, then configure, isRunning and start from this
            // showing.
            ASSERT_TRUE(session->waitForCalls(5));
            EXPECT_TRUE(session->running());
        }
        manager.stop();
    }
}

TEST(VelkCameraManager, LeavingBeforeTheCheckRunsOrDroppingTheManagerBeforeTheAnswerDoesNothing)
{
    auto camera = std::make_shared<FakeCamera>();
    {
        VelkCameraManager manager(camera);
        manager.start();
        manager.stop(); // in the same turn: the check then finds the tab gone
        settle();
        ASSERT_TRUE(camera->lastSession()->waitForCalls(1));
        // Only stop's isRunning is recorded: the queued check ran after the stop and configured
        // nothing.
        EXPECT_EQ(camera->lastSession()->calls(), QStringList{"isRunning"});
        EXPECT_EQ(flagsOf(manager), (Flags{false, false}));
    }

    camera->status = CameraAuthorization::notDetermined;
    {
        auto manager = std::make_unique<VelkCameraManager>(camera);
        manager->start();
        settle();
        // The manager goes while the prompt is still up, so the answer below finds none.
        manager.reset();
    }
    camera->answerAccess(true);
    settle(); // the answer finds no manager
    // No session may outlive the dropped manager once the queued work has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return camera->liveSessions() == 0; }, 10000));
}

TEST(VelkCameraManager, TheArgumentlessManagerUsesTheInstalledCameraElseFindsNone)
{
    auto camera = std::make_shared<FakeCamera>();
    // The factory hands back this same fake, so the test can reach the session the argumentless
    // manager uses.
    platform::setDefaultCameraFactory([camera] { return camera; });
    {
        VelkCameraManager manager;
        auto session = camera->lastSession();
        ASSERT_TRUE(session);
        manager.start();
        settle();
        ASSERT_TRUE(session->waitForCalls(3));
        EXPECT_TRUE(session->running());
        manager.stop();
    }

    // With an empty factory the argumentless manager has no camera and shows cameraMissing.
    platform::setDefaultCameraFactory({});
    VelkCameraManager manager;
    manager.start();
    settle();
    EXPECT_EQ(flagsOf(manager), (Flags{false, true}));
}

TEST(VelkCameraManager, ACameraThatVanishesWhileShownOrNeverSendsAFrameLeavesABlackBox)
{
    auto camera = std::make_shared<FakeCamera>();
    VelkCameraManager manager(camera);
    auto session = camera->lastSession();
    // The session's frames object is the one the view reads; frames published into it are seen
    // through the spy.
    const auto frames = manager.session()->frames();
    QSignalSpy told(frames.get(), &platform::CameraFrames::changed);

    manager.start();
    settle();
    ASSERT_TRUE(session->waitForCalls(3));
    EXPECT_TRUE(frames->current().isNull()); // no frame yet: black

    QImage first(640, 480, QImage::Format_RGB32), second(first.size(), first.format());
    first.fill(Qt::red);
    second.fill(Qt::blue);
    frames->publish(first);
    frames->publish(second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return told.count() > 0; }, 5000));
    // Two publishes in one turn give one changed signal, and current holds the newer frame.
    EXPECT_EQ(told.count(), 1); // one turn, one notice, the newest frame
    EXPECT_EQ(frames->current(), second);

    session->vanish();
    // Vanishing clears the frame to null and sends a second notice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return told.count() == 2; }, 5000));
    EXPECT_TRUE(frames->current().isNull());
    manager.stop(); // nothing runs any more: nothing to stop
    manager.start();
    settle();
    EXPECT_EQ(flagsOf(manager), (Flags{false, true}));
    // The fourth call is stop's isRunning. The new start finds no device and shows missing without
    // configuring again.
    ASSERT_TRUE(session->waitForCalls(4));
    EXPECT_EQ(session->calls(), (QStringList{"configure", "isRunning", "start", "isRunning"}));
}

TEST(VelkCameraManager, SwitchingTabsTenTimesASecondLeavesNoSessionThreadOrRunningCamera)
{
    auto camera = std::make_shared<FakeCamera>();
    {
        VelkCameraManager firstUse(camera);
    } // the camera queue lives as long as the process
    // Counted after the first manager, so threads that live as long as the process are already
    // included.
    const qsizetype threadsBefore = runningThreadCount();

    // Each showing builds its own manager, as the panel does; the clock is not needed:
    // the turns come faster than ten a second.
    for (int i = 0; i < 30; ++i) {
        auto manager = std::make_unique<VelkCameraManager>(camera);
        manager->start();
        settle();
        // An extra settle on every third showing varies how far the session gets before stop.
        if (i % 3 == 0)
            settle();
        manager->stop();
        manager.reset();
        QCoreApplication::processEvents();
    }

    EXPECT_TRUE(QTest::qWaitFor([&] { return camera->liveSessions() == 0; }, 10000));
    // Every session that was started has also been stopped, not merely released.
    EXPECT_EQ(camera->runningSessions(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runningThreadCount() <= threadsBefore; }, 10000))
        << runningThreadCount() << " threads, " << threadsBefore << " before";
}
