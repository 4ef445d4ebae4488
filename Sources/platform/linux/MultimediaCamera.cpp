#include "platform/linux/MultimediaCamera.h"

#include "platform/LogCategories.h"
#include "platform/MainQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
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

namespace {

QStringList videoNodes()
{
    return QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
}

// A session of the library's, feeding the picture the view paints. It keeps the library's
// backend, and so its thread, for as long as it lives.
class LoadedSession final : public CameraSession {
public:
    explicit LoadedSession(std::shared_ptr<CameraBackend> backend)
        : backend_(std::move(backend)), session_(backend_ ? backend_->makeSession() : nullptr)
    {
    }

    bool addDefaultInput() override
    {
        return session_ &&
               session_->addDefaultInput([frames = frames()](QImage frame) { frames->publish(std::move(frame)); });
    }
    bool isRunning() override { return session_ && session_->isRunning(); }
    void startRunning() override
    {
        if (session_)
            session_->startRunning();
    }
    void stopRunning() override
    {
        if (session_)
            session_->stopRunning();
    }

private:
    const std::shared_ptr<CameraBackend> backend_;
    const std::unique_ptr<CameraBackendSession> session_;
};

std::shared_ptr<CameraBackend> loadBackend(const QString& path)
{
    // Its thread and the media framework's run its code: it is never closed.
    void* library = path.isEmpty() ? nullptr : dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        qCWarning(cameraLog, "no camera library at %s", qPrintable(path));
        return nullptr;
    }
    const auto create = reinterpret_cast<VelkCameraBackendCreateFunction>(dlsym(library, VELK_CAMERA_BACKEND_CREATE));
    if (!create) {
        qCWarning(cameraLog, "%s has no camera entry point", qPrintable(path));
        return nullptr;
    }
    return std::shared_ptr<CameraBackend>(create());
}

} // namespace

MultimediaCamera::MultimediaCamera() : MultimediaCamera(standardLibraryPath()) {}

MultimediaCamera::MultimediaCamera(const QString& libraryPath) : backend_(loadBackend(libraryPath)) {}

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
    if (videoNodes().isEmpty() || !backend_)
        return false;
    return backend_->hasDefaultDevice();
}

bool MultimediaCamera::machineHasVideoDevices() { return !videoNodes().isEmpty(); }

std::shared_ptr<CameraSession> MultimediaCamera::makeSession() { return std::make_shared<LoadedSession>(backend_); }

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

QThread* MultimediaCamera::workThread() const { return backend_ ? backend_->workThread() : nullptr; }

CameraFactory cameraFactoryKeepingIn(std::shared_ptr<MultimediaCamera>& camera)
{
    return [&camera]() -> std::shared_ptr<Camera> {
        if (!camera && MultimediaCamera::machineHasVideoDevices())
            camera = std::make_shared<MultimediaCamera>();
        return camera;
    };
}

QString MultimediaCamera::standardLibraryPath()
{
    // /proc/self/exe needs no application object.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return libraryPath(QFileInfo(exe.canonicalFilePath()).absolutePath());
}

QString MultimediaCamera::libraryPath(const QString& executableFolder)
{
    const QString name = QStringLiteral("libvelk-camera.so");
    const QString beside = executableFolder + QLatin1Char('/') + name;
    if (QFileInfo::exists(beside))
        return beside;
    // The build writes the install's library folder as seen from its program folder.
    return QDir::cleanPath(executableFolder + QLatin1Char('/') + QStringLiteral(VELK_LIBRARIES_FROM_BINDIR) +
                           QLatin1Char('/') + name);
}

} // namespace platform::linux_
