#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Camera.h"
#include "platform/linux/camera/CameraBackend.h"

#include <QList>
#include <QSize>
#include <QString>

class QThread;

namespace platform::linux_ {

// Linux asks no one for camera access: the device nodes' permissions decide. `errors`
// holds one entry per video node, 0 when it may be opened, else the errno refusing it.
// Authorised when a node may be opened or there is none (no camera is no refusal);
// otherwise denied for a permission refusal (not in the node's group), restricted for
// a policy one, authorised for any other failure (the session then fails by itself).
CameraAuthorization authorizationForNodeAccess(const QList<int>& errors);

// The cameras through Qt Multimedia (GStreamer, V4L2), in the camera library, which this
// loads when it is made. One per process: the library's thread, on which all of its
// media objects live, runs until this is destroyed. Without the library there is no
// camera to be had.
class MultimediaCamera final : public Camera {
public:
    MultimediaCamera();
    explicit MultimediaCamera(const QString& libraryPath);
    ~MultimediaCamera() override;

    CameraAuthorization authorizationStatus() override;
    void requestAccess(std::function<void(bool granted)> answer) override;
    bool hasDefaultDevice() override;
    std::shared_ptr<CameraSession> makeSession() override;
    void openPrivacySettings() override;

    // The thread the sessions' Qt objects live on and block on; none without the library.
    QThread* workThread() const;

    // Whether the machine has a video device node at all; without one there is nothing
    // for the media framework to list.
    static bool machineHasVideoDevices();

    // The camera library beside the program, else in the install's library folder.
    static QString standardLibraryPath();
    static QString libraryPath(const QString& executableFolder);

private:
    std::shared_ptr<CameraBackend> backend_;
};

// The application's camera factory: while the machine has a video device, the camera is
// made on the first ask and kept in `camera`; without one the answer is none (the tab
// says there is no camera), so the camera library and the media framework stay unloaded.
CameraFactory cameraFactoryKeepingIn(std::shared_ptr<MultimediaCamera>& camera);

} // namespace platform::linux_
