#include "store/VelkStore.h"

#include "platform/Clock.h"
#include "platform/Workspace.h"

QString VelkStore::downloadsFolder() const { return downloadsScan_.folder(); }

void VelkStore::refreshDownloads()
{
    // Taken first, so a failing scan is not retried before the next interval.
    lastDownloadScan_ = services_.clock->now();
    if (std::optional<QList<VelkDownload>> downloads = downloadsScan_.scan())
        setDownloads(std::move(*downloads));
}

void VelkStore::openDownloads() { services_.workspace->open(QUrl::fromLocalFile(downloadsFolder())); }

void VelkStore::openDownload(const VelkDownload& download)
{
    services_.workspace->open(QUrl::fromLocalFile(download.path));
}
