#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Folders.h"

#include <QThreadPool>

namespace platform::linux_ {

// The local file system's folders, read with the directory calls themselves. Listings
// for readRegularFiles() run on a worker of its own whose thread ends when idle, and
// folders are watched with inotify.
class LocalFolders final : public Folders {
public:
    LocalFolders();
    ~LocalFolders() override;
    LocalFolders(const LocalFolders&) = delete;
    LocalFolders& operator=(const LocalFolders&) = delete;

    QString home() const override;
    // The desktop's own (user-dirs.dirs, often translated: "~/Téléchargements").
    QString downloads() const override;
    std::optional<QList<File>> regularFiles(const QString& folder) const override;
    void readRegularFiles(const QString& folder, FilesFilter keep, FilesCompletion completion) const override;
    QObject* observeFolder(const QString& folder, QObject* context, std::function<void()> changed) override;

private:
    mutable QThreadPool lister_;
};

} // namespace platform::linux_
