/*
 * Builds the updater controller from updater settings and runs a check on request: checkForUpdates
 * starts the controller's UpdateCheck and shows the update dialog, and makeSystemUpdaterController
 * hands systemOptions to a new controller.
 */
#include "platform/linux/updates/FeedUpdaterController.h"

#include "platform/linux/BuildBundleInfo.h"
#include "platform/linux/XdgPaths.h"
#include "platform/linux/updates/UpdateDialog.h"

namespace platform::linux_ {

FeedUpdaterController::FeedUpdaterController(UpdateCheck::Options options) : check_(std::move(options)) {}

FeedUpdaterController::~FeedUpdaterController() = default;

void FeedUpdaterController::checkForUpdates()
{
    // The dialog is made on the first request and kept, so later requests reuse the same window
    // over the same check.
    if (!dialog_)
        dialog_ = std::make_unique<UpdateDialog>(check_);
    // A second request while one runs only brings the dialog forward.
    check_.check();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

UpdateCheck::Options FeedUpdaterController::systemOptions(const UpdaterSettings& settings)
{
    UpdateCheck::Options options;
    options.feed = settings.feed;
    options.publicKey = settings.publicKey;
    options.text = settings.text;
    // Version and download folder come from this build and the user's XDG paths, not from the
    // settings.
    options.currentVersion = buildVersion();
    options.downloadsFolder = xdgDownloadFolder();
    return options;
}

} // namespace platform::linux_

namespace platform {

std::shared_ptr<UpdaterController> makeSystemUpdaterController(const UpdaterSettings& settings)
{
    return std::make_shared<linux_::FeedUpdaterController>(linux_::FeedUpdaterController::systemOptions(settings));
}

} // namespace platform
