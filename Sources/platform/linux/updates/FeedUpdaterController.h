#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/UpdaterController.h"
#include "platform/linux/updates/UpdateCheck.h"

#include <QPointer>

namespace platform::linux_ {

class UpdateDialog;

// The updater over an appcast feed: each check opens the update dialog and reads the
// feed once; the dialog offers the download of a newer version.
class FeedUpdaterController final : public UpdaterController {
public:
    explicit FeedUpdaterController(UpdateCheck::Options options);
    ~FeedUpdaterController() override;

    void checkForUpdates() override;

    UpdateCheck& check() { return check_; }
    UpdateDialog* dialog() const { return dialog_.get(); }

    // The options of the system's updater: this build's version, ~/Downloads, 8 s.
    static UpdateCheck::Options systemOptions(const UpdaterSettings& settings);

private:
    UpdateCheck check_;
    std::unique_ptr<UpdateDialog> dialog_; // made on the first check
};

} // namespace platform::linux_
