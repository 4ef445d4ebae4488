#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QSocketNotifier;

namespace platform::linux_ {

// Watches folders with inotify for files created, removed, renamed, or written and
// closed in them, and reports each burst of such changes as one call, a short settle
// time after the last (the signal `changed`), on the thread that made it. A file being written is reported
// once it is closed, so a download in progress does not wake anyone per block.
// A watched folder that is removed or moved away counts as a change and is dropped;
// once no folder is left the watch deletes itself.
class InotifyFolderWatch final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultSettleMs = 150;

    explicit InotifyFolderWatch(QObject* parent, int settleMs = defaultSettleMs);
    ~InotifyFolderWatch() override;
    InotifyFolderWatch(const InotifyFolderWatch&) = delete;
    InotifyFolderWatch& operator=(const InotifyFolderWatch&) = delete;

    // Adds a folder; false when it cannot be watched (missing, not a folder, no
    // inotify to be had). Adding a folder twice watches it once.
    bool addFolder(const QString& folder);
    // Watches exactly `folders` from now on; the ones that could not be watched are left out.
    void setFolders(const QStringList& folders);
    QStringList folders() const;

signals:
    void changed();

private:
    void readEvents();
    void dropWatch(int watch);

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer settle_;
    QHash<int, QString> watches_;
};

} // namespace platform::linux_
