#pragma once

#include <QStringList>
#include <optional>

namespace platform {

// A modal open dialog.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // Lets the user choose any number of files and folders. The chosen absolute paths
    // in the dialog's order, or nothing when the dialog was cancelled.
    virtual std::optional<QStringList> chooseFilesAndFolders() = 0;
};

} // namespace platform
