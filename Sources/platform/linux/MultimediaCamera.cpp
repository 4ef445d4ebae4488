#include "platform/linux/MultimediaCamera.h"

#include "platform/MainQueue.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDir>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <limits>
#include <unistd.h>

namespace platform::linux_ {

CameraAuthorization authorizationForNodeAccess(const QList<int>& errors)
{
    if (errors.isEmpty() || errors.contains(0))
        return CameraAuthorization::authorized;
    if (errors.contains(EACCES))
        return CameraAuthorization::denied;
    if (errors.contains(EPERM))
        return CameraAuthorization::restricted;
    return CameraAuthorization::authorized;
}

qsizetype mediumResolutionIndex(const QList<QSize>& resolutions)
{
    constexpr qint64 mediumArea = 640 * 480;
    qsizetype best = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < resolutions.size(); ++i) {
        const QSize& size = resolutions[i];
        if (size.isEmpty())
            continue;
        const qint64 distance = qAbs(qint64(size.width()) * size.height() - mediumArea);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

namespace {

QStringList videoNodes()
{
    return QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
}

} // namespace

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

namespace {

class MultimediaSession final : public CameraSession {
public:
    explicit MultimediaSession(std::shared_ptr<CameraThread> thread) : thread_(std::move(thread)) {}

    ~MultimediaSession() override
    {
        if (objects_)
            thread_->post([objects = objects_] { delete objects; });
    }

    bool addDefaultInput() override
    {
        return thread_->call([this] {
            const QCameraDevice device = QMediaDevices::defaultVideoInput();
            if (device.isNull())
                return false;
            auto* objects = new QObject(thread_->root());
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
                [frames = frames()](const QVideoFrame& frame) { frames->publish(frame.toImage()); },
                Qt::DirectConnection);
            // A stopped or vanished camera leaves the box black, not a frozen picture.
            QObject::connect(camera, &QCamera::activeChanged, objects, [frames = frames()](bool active) {
                if (!active)
                    frames->publish(QImage());
            });
            objects_ = objects;
            capture_ = capture;
            camera_ = camera;
            return true;
        });
    }

    bool isRunning() override
    {
        return thread_->call([this] { return camera_ && capture_->camera() == camera_ && camera_->isActive(); });
    }

    // The camera joins the capture session only while it runs: leaving it gives the
    // device back, whatever the backend does on a stop alone.
    void startRunning() override
    {
        thread_->call([this] {
            if (!camera_)
                return;
            capture_->setCamera(camera_);
            camera_->start();
        });
    }

    void stopRunning() override
    {
        thread_->call([this] {
            if (!camera_)
                return;
            camera_->stop();
            capture_->setCamera(nullptr);
        });
    }

private:
    const std::shared_ptr<CameraThread> thread_;
    // Made, used and deleted on the camera thread; a parent of the session's Qt objects.
    QObject* objects_ = nullptr;
    QMediaCaptureSession* capture_ = nullptr;
    QCamera* camera_ = nullptr;
};

} // namespace

MultimediaCamera::MultimediaCamera() : thread_(std::make_shared<CameraThread>()) {}

MultimediaCamera::~MultimediaCamera() = default;

CameraAuthorization MultimediaCamera::authorizationStatus()
{
    QList<int> errors;
    const QDir dev(QStringLiteral("/dev"));
    for (const QString& name : videoNodes()) {
        // Asks whether the node may be opened without opening it: opening wakes the
        // device, and this runs on the main thread.
        const QByteArray path = QFile::encodeName(dev.filePath(name));
        errors.append(::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) == 0 ? 0 : errno);
    }
    return authorizationForNodeAccess(errors);
}

void MultimediaCamera::requestAccess(std::function<void(bool granted)> answer)
{
    // No prompt exists: the answer is what the device nodes allow.
    const bool granted = authorizationStatus() == CameraAuthorization::authorized;
    postToMain([answer = std::move(answer), granted] { answer(granted); });
}

bool MultimediaCamera::hasDefaultDevice()
{
    // No node, no camera: settled without waiting for the media framework.
    if (videoNodes().isEmpty())
        return false;
    return thread_->hasDefaultDevice();
}

bool MultimediaCamera::machineHasVideoDevices() { return !videoNodes().isEmpty(); }

std::shared_ptr<CameraSession> MultimediaCamera::makeSession() { return std::make_shared<MultimediaSession>(thread_); }

void MultimediaCamera::openPrivacySettings()
{
    // GNOME Settings has a Camera page; other desktops keep no camera privacy settings.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    if (!desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive))
        return;
    const QString settings = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    if (!settings.isEmpty())
        QProcess::startDetached(settings, {QStringLiteral("camera")});
}

QThread* MultimediaCamera::workThread() const { return thread_.get(); }

} // namespace platform::linux_
