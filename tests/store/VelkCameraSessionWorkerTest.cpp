#include "store/VelkCameraSessionWorker.h"
#include "support/FakeCamera.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const QStringList kStartedFresh{"configure", "isRunning", "start"};

} // namespace

TEST(VelkCameraSessionWorker, RunsStartsAndStopsInQueueOrderOnOneThreadOffMain)
{
    auto device = std::make_shared<FakeCameraDevice>();
    auto session = std::make_shared<FakeCameraSession>(device);
    auto worker = VelkCameraSessionWorker::create(session);

    // Shown, hidden and shown again before the queue gets to any of it.
    session->hold(); // the queue waits in the first call, the main thread does not
    worker->start();
    worker->stop();
    worker->start();
    session->release();
    ASSERT_TRUE(session->waitForCalls(7));

    // Configured once; the stop stops the session the start before it started.
    EXPECT_EQ(session->calls(),
              (QStringList{"configure", "isRunning", "start", "isRunning", "stop", "isRunning", "start"}));
    EXPECT_TRUE(session->running());
    const auto calls = session->callsWithThreads();
    for (const auto& call : calls) {
        EXPECT_NE(call.thread, std::this_thread::get_id()) << call.name.toStdString();
        EXPECT_EQ(call.thread, calls.front().thread) << call.name.toStdString();
    }
}

TEST(VelkCameraSessionWorker, AFailedConfigurationEndsSilentlyAndTheNextStartTriesAgain)
{
    struct Case {
        const char* name;
        std::function<void(FakeCameraDevice&, bool failing)> set;
    };
    const Case cases[] = {
        {"the input cannot be made", [](FakeCameraDevice& d, bool failing) { d.inputFails = failing; }},
        {"the camera is gone when the block runs", [](FakeCameraDevice& d, bool failing) { d.present = !failing; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = std::make_shared<FakeCameraDevice>();
        auto session = std::make_shared<FakeCameraSession>(device);
        auto worker = VelkCameraSessionWorker::create(session);

        c.set(*device, true);
        worker->start();
        worker->stop(); // the session never ran: nothing to stop
        ASSERT_TRUE(session->waitForCalls(2));
        EXPECT_EQ(session->calls(), (QStringList{"configure", "isRunning"}));

        c.set(*device, false);
        worker->start();
        ASSERT_TRUE(session->waitForCalls(5));
        EXPECT_EQ(session->calls().mid(2), kStartedFresh);
        EXPECT_TRUE(session->running());
    }
}

TEST(VelkCameraSessionWorker, QueuedBlocksOutliveTheOwner)
{
    auto session = std::make_shared<FakeCameraSession>(std::make_shared<FakeCameraDevice>());
    {
        auto worker = VelkCameraSessionWorker::create(session);
        session->hold();
        worker->start();
        worker->stop();
    } // the owner lets go with both blocks still queued

    session->release();
    ASSERT_TRUE(session->waitForCalls(5));
    EXPECT_EQ(session->calls(), (QStringList{"configure", "isRunning", "start", "isRunning", "stop"}));
    // The last block let go of the worker, and the worker of its session.
    std::weak_ptr<FakeCameraSession> watched = std::exchange(session, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.expired(); }, 10000));
}
