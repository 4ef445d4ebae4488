#include "store/VelkStore.h"

#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/Workspace.h"
#include "store/DownloadsScan.h"

QString VelkStore::downloadsFolder() const { return downloadsScan_->folder(); }

void VelkStore::refreshDownloads()
{
    // Taken first, so a failing scan is not retried before the next interval.
    lastDownloadScan_ = services_.clock->now();
    if (!services_.folders)
        return;
    watchDownloads();
    // Listed on a worker; only the newest few come back to this thread.
    const QString folder = downloadsScan_->folder();
    const quint64 generation = ++downloadsReadGeneration_;
    downloadsReading_ = true;
    services_.folders->readRegularFiles(
        folder, &DownloadsScan::newest,
        [self = QPointer<VelkStore>(this), generation, folder](std::optional<QList<platform::Folders::File>> files) {
            if (!self || generation != self->downloadsReadGeneration_)
                return;
            self->downloadsReading_ = false;
            if (files)
                self->setDownloads(DownloadsScan::select(folder, *files));
        });
    scheduleTick();
}

void VelkStore::watchDownloads()
{
    if (downloadsWatch_)
        return;
    downloadsWatch_ = services_.folders->observeFolder(downloadsScan_->folder(), this, [this] { refreshDownloads(); });
    // A folder that goes takes its watch along: the timed rescans take over.
    if (downloadsWatch_)
        connect(downloadsWatch_, &QObject::destroyed, this, [this] { scheduleTick(); });
}

void VelkStore::openDownloads() { services_.workspace->open(QUrl::fromLocalFile(downloadsFolder())); }

void VelkStore::openDownload(const VelkDownload& download)
{
    services_.workspace->open(QUrl::fromLocalFile(download.path));
}
