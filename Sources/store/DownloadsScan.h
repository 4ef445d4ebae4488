#pragma once

#include "store/VelkRecords.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "platform/Folders.h"

// The Downloads list: the sixteen most recently modified regular files of the
// Downloads folder in the user's home, newest first, equal dates in the order of the
// listing, each marked partial by its extension. Rebuilt from scratch on every scan.
class DownloadsScan {
public:
    static constexpr qsizetype limit = 16;

    explicit DownloadsScan(std::shared_ptr<const platform::Folders> folders);

    // The desktop's download folder ("Downloads" in the home folder by default).
    QString folder() const;
    // The list as the folder holds it now; nothing when the folder cannot be listed.
    std::optional<QList<VelkDownload>> scan() const;
    // The list from a listing of `folder`.
    static QList<VelkDownload> select(const QString& folder, const QList<platform::Folders::File>& files);
    // The files of a listing that select() keeps, in its order.
    static QList<platform::Folders::File> newest(QList<platform::Folders::File> files);

    // An unfinished download: the extension, in any case, is "download", "crdownload",
    // "part" or "partial". A name that is all extension (".part") has none.
    static bool isPartial(const QString& name);
    // A file time as a date.
    static QDateTime modificationDate(qint64 seconds, qint32 nanoseconds);

private:
    std::shared_ptr<const platform::Folders> folders_;
};
