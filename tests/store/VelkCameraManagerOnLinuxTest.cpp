#include "platform/linux/MultimediaCamera.h"
#include "store/VelkCameraManager.h"
#include "support/ThreadCount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using platform::CameraAuthorization;
using platform::linux_::MultimediaCamera;

namespace {

bool machineHasVideoNodes()
{
    return !QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty();
}

bool mapsLibrary(const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace

// This machine has no camera. The tab says so while the camera's thread is busy: the
// main thread never waits on it.
TEST(VelkCameraManagerOnLinux, WithoutACameraTheTabSaysNoCameraWithoutWaitingOnTheCameraThread)
{
    if (machineHasVideoNodes())
        GTEST_SKIP() << "this machine has a camera";
    auto camera = std::make_shared<MultimediaCamera>();
    EXPECT_EQ(camera->authorizationStatus(), CameraAuthorization::authorized);

    // Without a video device the camera has no thread at all; where it has one, that
    // thread is kept busy for the whole test.
    std::promise<void> freed;
    QObject* busy = nullptr;
    if (QThread* thread = camera->workThread()) {
        busy = new QObject;
        busy->moveToThread(thread);
        QMetaObject::invokeMethod(busy, [done = freed.get_future().share()] { done.wait(); });
    }

    QPointer<QThread> cameraThread = camera->workThread();
    {
        VelkCameraManager manager(camera);
        manager.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return manager.cameraMissing(); }, 5000));
        EXPECT_FALSE(manager.permissionDenied());
        manager.stop();
    }
    freed.set_value();
    if (busy)
        busy->deleteLater();
    // The worker's queue keeps the session, and with it the camera's thread, until its
    // stop has run; the process must not end while that thread is still loading the
    // media framework.
    camera.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cameraThread.isNull(); }, 20000));
}

// The application's camera on this machine without one: the Mirror tab says there is no
// camera, and neither the camera library nor the media framework has been loaded for it.
TEST(VelkCameraManagerOnLinux, WithoutAVideoDeviceTheTabSaysNoCameraAndNothingOfTheMediaFrameworkLoads)
{
    if (machineHasVideoNodes())
        GTEST_SKIP() << "this machine has a camera";
    if (mapsLibrary("libvelk-camera"))
        GTEST_SKIP() << "an earlier test in this process loaded the camera library";
    std::shared_ptr<MultimediaCamera> kept;
    platform::setDefaultCameraFactory(platform::linux_::cameraFactoryKeepingIn(kept));
    {
        VelkCameraManager manager;
        manager.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return manager.cameraMissing(); }, 5000));
        EXPECT_FALSE(manager.permissionDenied());
        manager.stop();
    }
    platform::setDefaultCameraFactory({});
    EXPECT_EQ(kept, nullptr);
    EXPECT_FALSE(mapsLibrary("libQt6Multimedia"));
    EXPECT_FALSE(mapsLibrary("libvelk-camera"));
}

// Configure, start and stop on this machine's (absent) camera, from a thread of their
// own as the worker's queue calls them: each fails quietly and nothing is left running.
TEST(VelkCameraManagerOnLinux, ASessionWithoutACameraFailsQuietlyAndLeavesNoThread)
{
    {
        // From their first use on, the media framework and the camera queue keep a thread each.
        auto firstUse = std::make_shared<MultimediaCamera>();
        VelkCameraManager manager(firstUse);
    }
    const qsizetype threadsBefore = runningThreadCount();
    {
        auto camera = std::make_shared<MultimediaCamera>();
        for (int i = 0; i < 10; ++i) {
            auto manager = std::make_unique<VelkCameraManager>(camera);
            manager->start();
            QCoreApplication::processEvents();
            manager->stop();
            manager.reset();
            QCoreApplication::processEvents();
        }
        auto session = camera->makeSession();
        std::thread([&] {
            EXPECT_FALSE(session->addDefaultInput());
            session->startRunning();
            EXPECT_FALSE(session->isRunning());
            session->stopRunning();
        }).join();
        EXPECT_TRUE(session->frames()->current().isNull());
    }
    // The camera took its thread with it once the last worker let go of its session.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runningThreadCount() <= threadsBefore; }, 10000))
        << runningThreadCount() << " threads, " << threadsBefore << " before";
}
