#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <functional>
#include <limits>
#include <memory>

class QThread;

// What the camera library (libvelk-camera.so, over Qt Multimedia) offers the
// application. The media framework and the sound libraries it brings are loaded only
// with this library, which the application opens only when the machine has a video
// device: a start, and a Mirror tab without a camera, never pay for them. Both sides
// are built from this tree with the same compiler and Qt, so the form is plain C++;
// only the one entry point below is looked up by name.
namespace platform::linux_ {

// One capture session on the default camera. Every call but the destructor may block
// while the device opens or closes; one thread at a time.
class CameraBackendSession {
public:
    virtual ~CameraBackendSession() = default;
    // Takes the default camera at the medium preset; each picture goes to `onFrame`,
    // from a thread of the library's, and a null image when the camera stops. False,
    // with nothing kept, when there is no camera or it cannot be used.
    virtual bool addDefaultInput(std::function<void(QImage)> onFrame) = 0;
    virtual bool isRunning() = 0;
    virtual void startRunning() = 0;
    virtual void stopRunning() = 0;
};

// The library's side of the cameras: its thread, the device list, sessions.
class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    // Whether there is a default camera; waits a moment on the first device list only.
    virtual bool hasDefaultDevice() = 0;
    virtual std::unique_ptr<CameraBackendSession> makeSession() = 0;
    // The thread every media object of the library lives and blocks on.
    virtual QThread* workThread() const = 0;
};

// Index of the resolution nearest the medium preset's 640 × 480, -1 for none.
inline qsizetype mediumResolutionIndex(const QList<QSize>& resolutions)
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

} // namespace platform::linux_

// The library's entry point: a new backend with its thread started, owned by the caller.
using VelkCameraBackendCreateFunction = platform::linux_::CameraBackend* (*)();
#define VELK_CAMERA_BACKEND_CREATE "velk_camera_backend_create"
