#pragma once

#include <QObject>
#include <memory>

namespace platform {
class Camera;
class CameraSession;
} // namespace platform
class VelkCameraSessionWorker;

// The Mirror tab's camera model: asks for camera access, reports a refusal or a
// missing camera, and has its worker run the session while the tab is on screen.
// Main thread only. Every setter stores, then emits its signal, on every call.
class VelkCameraManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool wantsPreview READ wantsPreview WRITE setWantsPreview NOTIFY wantsPreviewChanged)
    Q_PROPERTY(bool permissionDenied READ permissionDenied WRITE setPermissionDenied NOTIFY permissionDeniedChanged)
    Q_PROPERTY(bool cameraMissing READ cameraMissing WRITE setCameraMissing NOTIFY cameraMissingChanged)

public:
    // On the process's default camera (platform::defaultCamera()).
    explicit VelkCameraManager(QObject* parent = nullptr);
    explicit VelkCameraManager(std::shared_ptr<platform::Camera> camera, QObject* parent = nullptr);
    ~VelkCameraManager() override;

    // The tab wants the camera; a late access answer is acted on only while this holds.
    bool wantsPreview() const { return wantsPreview_; }
    void setWantsPreview(bool value);
    // Camera access is refused or restricted.
    bool permissionDenied() const { return permissionDenied_; }
    void setPermissionDenied(bool value);
    // Access is granted but the system has no default camera.
    bool cameraMissing() const { return cameraMissing_; }
    void setCameraMissing(bool value);

    // The tab came on screen: show the preview state at once, then decide again.
    void start();
    // The tab left the screen: stop the session. Both flags keep their values.
    void stop();

    // The session the preview shows.
    const std::shared_ptr<platform::CameraSession>& session() const;
    // "Open Privacy Settings".
    void openPrivacySettings();

signals:
    void wantsPreviewChanged();
    void permissionDeniedChanged();
    void cameraMissingChanged();

private:
    void startWhenAllowed();
    void startWorkerOrReportMissing();

    const std::shared_ptr<platform::Camera> camera_;
    const std::shared_ptr<VelkCameraSessionWorker> worker_;
    bool wantsPreview_ = false;
    bool permissionDenied_ = false;
    bool cameraMissing_ = false;
};
