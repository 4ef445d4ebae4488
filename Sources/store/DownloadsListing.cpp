/*
 * Keeps the Downloads tab's list current. refreshDownloads() records the time, sets up a folder
 * watch when it can, and hands the listing to a worker; the worker's result is applied only if no
 * newer listing has started since. While a watch exists, its changes trigger refreshes. Without
 * one, the owner calls step() at the time msUntilNextStep() gives, and nextStepChanged tells it
 * when that answer moves.
 */
#include "store/DownloadsListing.h"

#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "store/DownloadsScan.h"
#include "store/Published.h"

#include <QUrl>

namespace {

constexpr qint64 kDownloadsRescanMs = 7'000;

} // namespace

// Starting in the distant past makes the first unwatched step() rescan at once.
DownloadsListing::DownloadsListing(const platform::Services& services, QObject* parent)
    : QObject(parent), services_(services), scan_(std::make_unique<DownloadsScan>(services_.folders)),
      lastScan_(platform::Clock::distantPast())
{
}

DownloadsListing::~DownloadsListing() = default;

QString DownloadsListing::downloadsFolder() const { return scan_->folder(); }

void DownloadsListing::refreshDownloads()
{
    // Taken first, so a failing scan is not retried before the next interval.
    lastScan_ = services_.clock->now();
    if (!services_.folders)
        return;
    watchDownloads();
    // Listed on a worker; only the newest few come back to this thread.
    const QString folder = scan_->folder();
    // Bumping the generation makes any listing still in flight stale.
    const quint64 generation = ++readGeneration_;
    reading_ = true;
    services_.folders->readRegularFiles(folder, &DownloadsScan::newest,
                                        [self = QPointer<DownloadsListing>(this), generation,
                                         folder](std::optional<QList<platform::Folders::File>> files) {
                                            if (!self || generation != self->readGeneration_)
                                                return;
                                            self->reading_ = false;
                                            // A listing that failed clears reading_ but leaves the
                                            // list as it was.
                                            if (files)
                                                self->setDownloads(DownloadsScan::select(folder, *files));
                                        });
    emit nextStepChanged();
}

void DownloadsListing::watchDownloads()
{
    if (watch_)
        return;
    // Each change the watch reports lists the folder again. A watch is tried again on every
    // refresh until one is obtained.
    watch_ = services_.folders->observeFolder(scan_->folder(), this, [this] { refreshDownloads(); });
    // A folder that goes takes its watch along: the timed rescans take over.
    if (watch_)
        connect(watch_, &QObject::destroyed, this, [this] { emit nextStepChanged(); });
}

void DownloadsListing::openDownloads() { services_.workspace->open(QUrl::fromLocalFile(downloadsFolder())); }

void DownloadsListing::openDownload(const VelkDownload& download)
{
    services_.workspace->open(QUrl::fromLocalFile(download.path));
}

void DownloadsListing::step()
{
    if (!watch_ && lastScan_.msecsTo(services_.clock->now()) > kDownloadsRescanMs)
        refreshDownloads();
}

std::optional<qint64> DownloadsListing::msUntilNextStep(const QDateTime& now) const
{
    if (watch_)
        return std::nullopt;
    // step() rescans only once more than 7000 ms have passed, hence the + 1. For example, 2000 ms
    // after the last scan this gives 5001; the value is zero or negative once the rescan is
    // overdue.
    return kDownloadsRescanMs + 1 - lastScan_.msecsTo(now);
}

void DownloadsListing::setDownloads(QList<VelkDownload> value)
{
    publish(this, downloads_, std::move(value), &DownloadsListing::downloadsChanged);
}
