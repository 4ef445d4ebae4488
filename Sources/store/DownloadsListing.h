#pragma once

#include "store/VelkRecords.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

namespace platform {
struct Services;
} // namespace platform

class DownloadsScan;

// The Downloads tab's state: the newest files of the desktop's download folder, listed
// on a worker and listed again when the folder changes. Owned by the store, which drives
// the timed rescans of a folder that cannot be watched from its routine. Main thread
// only; every write of `downloads` emits its signal, also when the list is unchanged.
class DownloadsListing : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<VelkDownload> downloads READ downloads WRITE setDownloads NOTIFY downloadsChanged)

public:
    // `services` belong to the owner and outlive the listing. Nothing is listed before
    // the first refreshDownloads().
    explicit DownloadsListing(const platform::Services& services, QObject* parent = nullptr);
    ~DownloadsListing() override;

    const QList<VelkDownload>& downloads() const { return downloads_; }
    void setDownloads(QList<VelkDownload> value);

    void refreshDownloads();
    void openDownloads();
    void openDownload(const VelkDownload& download);
    QString downloadsFolder() const;

    // A rescan when the folder cannot be watched and the last listing is old.
    void step();
    // How long until step() has something to do, in ms; nothing while the folder is watched.
    std::optional<qint64> msUntilNextStep(const QDateTime& now) const;
    // A listing is under way on a worker.
    bool isReading() const { return reading_; }

signals:
    void downloadsChanged();
    // A listing started or the watch came or went: msUntilNextStep() has a new answer.
    void nextStepChanged();

private:
    void watchDownloads();

    const platform::Services& services_;
    std::unique_ptr<DownloadsScan> scan_;
    QList<VelkDownload> downloads_;
    QDateTime lastScan_;
    // Makes the timed rescans unneeded; null while the folder cannot be watched.
    QPointer<QObject> watch_;
    // The newest listing; an older listing's result arriving late is dropped.
    quint64 readGeneration_ = 0;
    bool reading_ = false;
};
