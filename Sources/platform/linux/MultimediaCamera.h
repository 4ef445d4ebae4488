#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Camera.h"

#include <QList>
#include <QSize>

class QThread;

namespace platform::linux_ {

// Linux asks no one for camera access: the device nodes' permissions decide. `errors`
// holds one entry per video node, 0 when it may be opened, else the errno refusing it.
// Authorised when a node may be opened or there is none (no camera is no refusal);
// otherwise denied for a permission refusal (not in the node's group), restricted for
// a policy one, authorised for any other failure (the session then fails by itself).
CameraAuthorization authorizationForNodeAccess(const QList<int>& errors);

// Index of the resolution nearest the medium preset's 640 × 480, -1 for none.
qsizetype mediumResolutionIndex(const QList<QSize>& resolutions);

class CameraThread;

// The cameras through Qt Multimedia (GStreamer, V4L2). One per process: it owns the
// thread all of its Qt Multimedia objects live on, from start-up until it is destroyed.
class MultimediaCamera final : public Camera {
public:
    MultimediaCamera();
    ~MultimediaCamera() override;

    CameraAuthorization authorizationStatus() override;
    void requestAccess(std::function<void(bool granted)> answer) override;
    bool hasDefaultDevice() override;
    std::shared_ptr<CameraSession> makeSession() override;
    void openPrivacySettings() override;

    // The thread the sessions' Qt objects live on and block on.
    QThread* workThread() const;

    // Whether the machine has a video device node at all; without one there is nothing
    // for the media framework to list.
    static bool machineHasVideoDevices();

private:
    std::shared_ptr<CameraThread> thread_;
};

} // namespace platform::linux_
