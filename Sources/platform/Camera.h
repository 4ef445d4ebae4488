#pragma once

#include <QImage>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// How far the user lets the application use the camera. The raw values are fixed.
enum class CameraAuthorization : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorized = 3,
};

// The newest picture of a capture session, for a view to paint. It lives on the main
// thread; the session hands in frames from any thread, and observers hear `changed`
// on the main thread at most once per event-loop turn, however many frames came.
class CameraFrames : public QObject {
    Q_OBJECT

public:
    // Deleted on its own thread, whichever thread lets go of it last.
    static std::shared_ptr<CameraFrames> create();

    QImage current() const;
    // Any thread. A null image clears the picture (the session stopped).
    void publish(QImage frame);

signals:
    void changed();

private:
    CameraFrames() = default;

    mutable std::mutex mutex_;
    QImage current_;
    bool told_ = false;
};

// A capture session on the default camera: a live picture, nothing recorded. Every
// operation but frames() may block while the device opens or closes: call them off the
// main thread, one thread at a time (the camera's own serial queue).
class CameraSession {
public:
    virtual ~CameraSession() = default;

    // Takes the default camera, makes an input of it and adds it to the session at the
    // medium preset (about 640 × 480). False, with nothing kept, when there is no
    // default camera, the input cannot be made or the session does not take it.
    virtual bool addDefaultInput() = 0;
    virtual bool isRunning() = 0;
    virtual void startRunning() = 0;
    virtual void stopRunning() = 0;

    // The session's picture; black (null) until frames arrive.
    const std::shared_ptr<CameraFrames>& frames() const { return frames_; }

private:
    std::shared_ptr<CameraFrames> frames_ = CameraFrames::create();
};

// The system's cameras and the user's permission to use them. Main thread only, apart
// from the access request's answer, which may arrive on any thread.
class Camera {
public:
    virtual ~Camera() = default;

    // Read without prompting, and without waiting on a device.
    virtual CameraAuthorization authorizationStatus() = 0;
    // Asks the user for access; `answer` runs exactly once, later, possibly on another thread.
    virtual void requestAccess(std::function<void(bool granted)> answer) = 0;
    // Whether the system has a default camera now. Does not wait on a device.
    virtual bool hasDefaultDevice() = 0;
    // A new session, not configured and not running. Quick: nothing is opened yet.
    virtual std::shared_ptr<CameraSession> makeSession() = 0;
    // Opens the desktop's camera privacy settings; nothing where the desktop has none.
    virtual void openPrivacySettings() = 0;
};

// The Mirror tab is built without arguments, so its camera comes from here: the
// executable installs the system camera once at start-up and tests install fakes (main
// thread only). With no factory installed, or one that returns nothing, the camera
// found is one with access granted and no device, so the tab says there is no camera.
using CameraFactory = std::function<std::shared_ptr<Camera>()>;
void setDefaultCameraFactory(CameraFactory factory);
std::shared_ptr<Camera> defaultCamera();

} // namespace platform
