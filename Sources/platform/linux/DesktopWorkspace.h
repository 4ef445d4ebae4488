#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Workspace.h"

#include <QDBusConnection>

namespace platform::linux_ {

// QDesktopServices for opening; the freedesktop FileManager1 D-Bus service for reveal,
// falling back to opening the containing folders.
class DesktopWorkspace final : public Workspace {
public:
    // `bus` is where the file manager is asked; a file manager that has not answered
    // within `revealTimeoutMs` counts as absent.
    explicit DesktopWorkspace(QDBusConnection bus = QDBusConnection::sessionBus(), int revealTimeoutMs = 2000);

    bool open(const QUrl& url) override;
    bool reveal(const QString& path) override;
    void revealFiles(const QList<QUrl>& urls) override;
    bool openApplication(const QString& path) override;

    // The folders holding the local files among `urls`, each once, in order of first
    // appearance; a folder's own parent for a folder.
    static QStringList parentFolders(const QList<QUrl>& urls);

private:
    QDBusConnection bus_;
    int revealTimeoutMs_;
};

} // namespace platform::linux_
