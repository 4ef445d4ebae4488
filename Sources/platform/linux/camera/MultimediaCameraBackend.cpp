// The camera library: Qt Multimedia (GStreamer, V4L2) behind the camera backend.
#include "platform/linux/camera/CameraBackend.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <atomic>
#include <chrono>
#include <future>

namespace platform::linux_ {
namespace {

// Qt Multimedia objects belong to the thread that made them and need its event loop:
// GStreamer's bus messages and the frames reach them through it. The session's serial
// queue has no event loop, and the main thread must not wait on a device, so every
// Qt Multimedia object of a camera lives on this one thread: the serial queue hands it
// each configure, start and stop and waits for the answer, so the blocking work keeps
// the queue's order, runs where its objects live and never on the main thread.
class CameraThread final : public QThread {
public:
    CameraThread()
    {
        start();
        rootReady_.get_future().wait();
    }

    ~CameraThread() override
    {
        quit();
        wait();
    }

    // Runs `work` on this thread and returns its result; the caller waits.
    template <class Work>
    auto call(Work work) -> std::invoke_result_t<Work&>
    {
        if (QThread::currentThread() == this)
            return work();
        std::packaged_task<std::invoke_result_t<Work&>()> task(std::move(work));
        auto result = task.get_future();
        QMetaObject::invokeMethod(
            root_, [&task] { task(); }, Qt::QueuedConnection);
        return result.get();
    }

    // Runs `work` on this thread later; the caller goes on.
    void post(std::function<void()> work) { QMetaObject::invokeMethod(root_, std::move(work), Qt::QueuedConnection); }

    // Objects a session leaves on this thread are its children.
    QObject* root() const { return root_; }

    // The device list is read once the thread runs, which takes the media framework a
    // moment on first use; afterwards this answers at once from what the thread keeps.
    bool hasDefaultDevice()
    {
        if (listed_.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
            return true; // let the session find out for itself
        return hasDefault_.load();
    }

protected:
    void run() override
    {
        QObject root;
        root_ = &root;
        rootReady_.set_value();

        QMediaDevices devices;
        const auto update = [this] { hasDefault_ = !QMediaDevices::defaultVideoInput().isNull(); };
        QObject::connect(&devices, &QMediaDevices::videoInputsChanged, &root, update);
        update();
        listedPromise_.set_value();

        exec();
        // root goes now, with whatever sessions left on this thread.
    }

private:
    QObject* root_ = nullptr;
    std::promise<void> rootReady_;
    std::promise<void> listedPromise_;
    std::shared_future<void> listed_ = listedPromise_.get_future().share();
    std::atomic<bool> hasDefault_{false};
};

class MultimediaSession final : public CameraBackendSession {
public:
    explicit MultimediaSession(CameraThread& thread) : thread_(thread) {}

    ~MultimediaSession() override
    {
        if (objects_)
            thread_.post([objects = objects_] { delete objects; });
    }

    bool addDefaultInput(std::function<void(QImage)> onFrame) override
    {
        return thread_.call([this, &onFrame] {
            const QCameraDevice device = QMediaDevices::defaultVideoInput();
            if (device.isNull())
                return false;
            auto* objects = new QObject(thread_.root());
            auto* camera = new QCamera(device, objects);
            if (!camera->isAvailable() || camera->error() != QCamera::NoError) {
                delete objects;
                return false;
            }
            const QList<QCameraFormat> formats = device.videoFormats();
            QList<QSize> resolutions;
            for (const QCameraFormat& format : formats)
                resolutions.append(format.resolution());
            if (const qsizetype medium = mediumResolutionIndex(resolutions); medium >= 0)
                camera->setCameraFormat(formats[medium]);

            auto* capture = new QMediaCaptureSession(objects);
            auto* sink = new QVideoSink(objects);
            capture->setVideoSink(sink);
            // Frames come on this thread or GStreamer's; they become images here, off the main thread.
            QObject::connect(
                sink, &QVideoSink::videoFrameChanged, objects,
                [onFrame](const QVideoFrame& frame) { onFrame(frame.toImage()); }, Qt::DirectConnection);
            // A stopped or vanished camera leaves the box black, not a frozen picture.
            QObject::connect(camera, &QCamera::activeChanged, objects, [onFrame](bool active) {
                if (!active)
                    onFrame(QImage());
            });
            objects_ = objects;
            capture_ = capture;
            camera_ = camera;
            return true;
        });
    }

    bool isRunning() override
    {
        return thread_.call([this] { return camera_ && capture_->camera() == camera_ && camera_->isActive(); });
    }

    // The camera joins the capture session only while it runs: leaving it gives the
    // device back, whatever the backend does on a stop alone.
    void startRunning() override
    {
        thread_.call([this] {
            if (!camera_)
                return;
            capture_->setCamera(camera_);
            camera_->start();
        });
    }

    void stopRunning() override
    {
        thread_.call([this] {
            if (!camera_)
                return;
            camera_->stop();
            capture_->setCamera(nullptr);
        });
    }

private:
    CameraThread& thread_;
    // Made, used and deleted on the camera thread; a parent of the session's Qt objects.
    QObject* objects_ = nullptr;
    QMediaCaptureSession* capture_ = nullptr;
    QCamera* camera_ = nullptr;
};

class MultimediaCameraBackend final : public CameraBackend {
public:
    bool hasDefaultDevice() override { return thread_.hasDefaultDevice(); }
    std::unique_ptr<CameraBackendSession> makeSession() override
    {
        return std::make_unique<MultimediaSession>(thread_);
    }
    QThread* workThread() const override { return const_cast<CameraThread*>(&thread_); }

private:
    CameraThread thread_;
};

} // namespace
} // namespace platform::linux_

extern "C" __attribute__((visibility("default"))) platform::linux_::CameraBackend* velk_camera_backend_create()
{
    return new platform::linux_::MultimediaCameraBackend;
}
