/*
 * Drives the camera tab's state. start() resets the flags and, on a later main-thread turn, checks
 * authorization, asking for access if it is undecided. The answer is posted to the main thread and
 * acted on only if the manager still exists and the preview is still wanted. Granted access starts
 * the worker when a default device exists and raises cameraMissing otherwise. stop() clears
 * wantsPreview_ and queues the worker's stop.
 */
#include "store/VelkCameraManager.h"

#include "platform/Camera.h"
#include "platform/MainQueue.h"
#include "store/Published.h"
#include "store/VelkCameraSessionWorker.h"

#include <QPointer>

using platform::CameraAuthorization;

VelkCameraManager::VelkCameraManager(QObject* parent) : VelkCameraManager(platform::defaultCamera(), parent) {}

VelkCameraManager::VelkCameraManager(std::shared_ptr<platform::Camera> camera, QObject* parent)
    : QObject(parent), camera_(std::move(camera)), worker_(VelkCameraSessionWorker::create(camera_->makeSession()))
{
}

// Stopping is stop()'s job when the tab leaves; blocks already queued keep the worker
// and its session until they have run.
VelkCameraManager::~VelkCameraManager() = default;

void VelkCameraManager::setWantsPreview(bool value)
{
    publish(this, wantsPreview_, value, &VelkCameraManager::wantsPreviewChanged);
}

void VelkCameraManager::setPermissionDenied(bool value)
{
    publish(this, permissionDenied_, value, &VelkCameraManager::permissionDeniedChanged);
}

void VelkCameraManager::setCameraMissing(bool value)
{
    publish(this, cameraMissing_, value, &VelkCameraManager::cameraMissingChanged);
}

const std::shared_ptr<platform::CameraSession>& VelkCameraManager::session() const { return worker_->session(); }

void VelkCameraManager::openPrivacySettings() { camera_->openPrivacySettings(); }

void VelkCameraManager::start()
{
    setWantsPreview(true);
    setPermissionDenied(false);
    setCameraMissing(false);
    // The flags are published first so the view shows the preview state before authorization is
    // checked on a later turn.
    platform::postToMain(this, [this] { startWhenAllowed(); });
}

void VelkCameraManager::stop()
{
    setWantsPreview(false);
    worker_->stop();
}

void VelkCameraManager::startWhenAllowed()
{
    switch (camera_->authorizationStatus()) {
    case CameraAuthorization::notDetermined:
        // The QPointer turns null if the manager is destroyed before the answer comes, so the
        // posted block returns without touching it.
        camera_->requestAccess([self = QPointer(this)](bool granted) {
            platform::postToMain([self, granted] {
                // A stop() between the request and the answer clears wantsPreview_, so a late
                // grant starts nothing and a late refusal shows nothing.
                if (!self || !self->wantsPreview_)
                    return;
                if (granted)
                    self->startWorkerOrReportMissing();
                else
                    self->setPermissionDenied(true);
            });
        });
        break;
    case CameraAuthorization::authorized:
        if (wantsPreview_)
            startWorkerOrReportMissing();
        break;
    default: // restricted, denied, or a value the system added later
        if (wantsPreview_)
            setPermissionDenied(true);
        break;
    }
}

void VelkCameraManager::startWorkerOrReportMissing()
{
    if (camera_->hasDefaultDevice())
        worker_->start();
    else
        setCameraMissing(true);
}
