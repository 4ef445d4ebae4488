/*
 * Holds a capture session's newest frame behind a mutex and turns any number of published frames
 * into one queued `changed` per event-loop turn on the object's own thread. It also supplies the
 * camera that defaultCamera() returns: whatever the installed factory makes, or, when there is no
 * factory or it makes nothing, a camera with access granted and no device.
 */
#include "platform/Camera.h"

#include "platform/MainQueue.h"

#include <QMetaObject>
#include <QThread>

namespace platform {

std::shared_ptr<CameraFrames> CameraFrames::create()
{
    // The custom deleter deletes at once when the last owner lets go on the object's own thread;
    // on any other thread it calls deleteLater, so the object's thread destroys it from its event
    // loop.
    return std::shared_ptr<CameraFrames>(new CameraFrames, [](CameraFrames* frames) {
        if (frames->thread() == QThread::currentThread())
            delete frames;
        else
            frames->deleteLater();
    });
}

QImage CameraFrames::current() const
{
    std::lock_guard lock(mutex_);
    return current_;
}

void CameraFrames::publish(QImage frame)
{
    {
        std::lock_guard lock(mutex_);
        current_ = std::move(frame);
        // A set flag means a queued notice is already pending; it will report the frame just
        // stored, so later publishes in the same turn only replace current_.
        if (told_)
            return;
        told_ = true;
    }
    // Queued to the object's thread, so `changed` is emitted there and never from the publishing
    // thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                // Cleared before the emit, so a frame published during or after the handlers
                // queues a fresh notice.
                std::lock_guard lock(mutex_);
                told_ = false;
            }
            emit changed();
        },
        Qt::QueuedConnection);
}

namespace {

// Access granted, no device: what a build without a camera of its own has.
class AbsentCamera final : public Camera {
    class Session final : public CameraSession {
        bool addDefaultInput() override { return false; }
        bool isRunning() override { return false; }
        void startRunning() override {}
        void stopRunning() override {}
    };

public:
    CameraAuthorization authorizationStatus() override { return CameraAuthorization::authorized; }
    void requestAccess(std::function<void(bool)> answer) override
    {
        // Posted rather than called inline, so the answer comes later, as requestAccess promises.
        postToMain([answer = std::move(answer)] { answer(true); });
    }
    bool hasDefaultDevice() override { return false; }
    std::shared_ptr<CameraSession> makeSession() override { return std::make_shared<Session>(); }
    void openPrivacySettings() override {}
};

CameraFactory& installedCameraFactory()
{
    // A function-local static, built on first use and empty until setDefaultCameraFactory fills
    // it.
    static CameraFactory factory;
    return factory;
}

} // namespace

void setDefaultCameraFactory(CameraFactory factory) { installedCameraFactory() = std::move(factory); }

std::shared_ptr<Camera> defaultCamera()
{
    // An empty std::function tests false; a factory that returns null also falls through to
    // AbsentCamera.
    if (const CameraFactory& factory = installedCameraFactory()) {
        if (auto camera = factory())
            return camera;
    }
    return std::make_shared<AbsentCamera>();
}

} // namespace platform
