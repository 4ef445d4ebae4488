#include "store/VelkCameraSessionWorker.h"

#include "platform/Camera.h"
#include "platform/SerialQueue.h"

namespace {

// One queue for the sessions of every showing of the tab: a camera device serves one
// session at a time, so a new showing's start must come after the last one's stop.
// It lives as long as the process, so a worker may end on it.
platform::SerialQueue& cameraQueue()
{
    static auto* queue = new platform::SerialQueue;
    return *queue;
}

} // namespace

std::shared_ptr<VelkCameraSessionWorker>
VelkCameraSessionWorker::create(std::shared_ptr<platform::CameraSession> session)
{
    return std::shared_ptr<VelkCameraSessionWorker>(new VelkCameraSessionWorker(std::move(session)));
}

VelkCameraSessionWorker::VelkCameraSessionWorker(std::shared_ptr<platform::CameraSession> session)
    : session_(std::move(session)), queue_(cameraQueue())
{
}

void VelkCameraSessionWorker::start()
{
    queue_.async([self = shared_from_this()] {
        if (!self->configured_) {
            if (!self->session_->addDefaultInput())
                return;
            self->configured_ = true;
        }
        if (!self->session_->isRunning())
            self->session_->startRunning();
    });
}

void VelkCameraSessionWorker::stop()
{
    queue_.async([self = shared_from_this()] {
        if (self->session_->isRunning())
            self->session_->stopRunning();
    });
}
