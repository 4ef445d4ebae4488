#pragma once

#include <memory>

namespace platform {
class CameraSession;
class SerialQueue;
} // namespace platform

// Owns the Mirror tab's capture session and runs its configuration, starts and stops on
// the camera's serial queue, in the order asked, never on the main thread. start() and
// stop() only queue the work and return at once. Every queued block keeps the worker
// alive until it has run, so a stop asked just before the tab goes away still happens.
class VelkCameraSessionWorker : public std::enable_shared_from_this<VelkCameraSessionWorker> {
public:
    static std::shared_ptr<VelkCameraSessionWorker> create(std::shared_ptr<platform::CameraSession> session);
    VelkCameraSessionWorker(const VelkCameraSessionWorker&) = delete;
    VelkCameraSessionWorker& operator=(const VelkCameraSessionWorker&) = delete;

    // Configures the session the first time it succeeds, then runs it. A failure ends
    // the block silently; the next start tries the configuration again.
    void start();
    // Stops the session if it runs.
    void stop();

    const std::shared_ptr<platform::CameraSession>& session() const { return session_; }

private:
    explicit VelkCameraSessionWorker(std::shared_ptr<platform::CameraSession> session);

    const std::shared_ptr<platform::CameraSession> session_;
    bool configured_ = false; // touched on queue_ only
    platform::SerialQueue& queue_;
};
