#include "VelkStore.h"

#include "Clock.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr qsizetype kDownloadsLimit = 16;

struct Entry {
    qint64 modifiedNanoseconds;
    std::size_t listed; // position in the listing, so equal dates keep the listing's order
    QByteArray name;
};

bool isPartialName(const QByteArray& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0 || dot == name.size() - 1)
        return false;
    const QByteArray extension = name.mid(dot + 1);
    static const char* const partial[] = {"download", "crdownload", "part", "partial"};
    return std::any_of(std::begin(partial), std::end(partial),
                       [&](const char* p) { return extension.compare(p, Qt::CaseInsensitive) == 0; });
}

// The regular files directly inside `folder` (symbolic links, folders and hidden
// names left out), or nothing when the folder cannot be listed. The listing runs on
// the main thread every few seconds, so it reads the directory itself instead of
// building a file-info object per item.
std::optional<std::vector<Entry>> listRegularFiles(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    DIR* dir = ::opendir(encoded.constData());
    if (!dir)
        return std::nullopt;
    const int fd = ::dirfd(dir);

    std::vector<Entry> entries;
    std::size_t listed = 0;
    bool failed = false;
    for (;;) {
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (!item) {
            failed = errno != 0;
            break;
        }
        if (item->d_name[0] == '.')
            continue;
        if (item->d_type != DT_REG && item->d_type != DT_UNKNOWN)
            continue;
        struct stat info {};
        // A file that went away since the listing is simply left out.
        if (::fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        const qint64 modified = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        entries.push_back({modified, listed++, QByteArray(item->d_name)});
    }
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return entries;
}

} // namespace

QString VelkStore::downloadsFolder() const
{
    return QDir::homePath() + QStringLiteral("/Downloads");
}

void VelkStore::refreshDownloads()
{
    // Taken first, so a failing scan is not retried before the next interval.
    lastDownloadScan_ = services_.clock->now();

    const QString folder = downloadsFolder();
    std::optional<std::vector<Entry>> entries = listRegularFiles(folder);
    if (!entries)
        return;

    // Newest first, equal dates in listing order: with the listing position as the
    // second key the order is total, so only the kept entries need sorting.
    const auto newer = [](const Entry& a, const Entry& b) {
        if (a.modifiedNanoseconds != b.modifiedNanoseconds)
            return a.modifiedNanoseconds > b.modifiedNanoseconds;
        return a.listed < b.listed;
    };
    const auto kept = std::min<std::size_t>(entries->size(), kDownloadsLimit);
    std::partial_sort(entries->begin(), entries->begin() + kept, entries->end(), newer);

    QList<VelkDownload> result;
    result.reserve(qsizetype(kept));
    const QString prefix = folder + QLatin1Char('/');
    for (std::size_t i = 0; i < kept; ++i) {
        const Entry& e = (*entries)[i];
        const QString name = QFile::decodeName(e.name);
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(e.modifiedNanoseconds / 1'000'000);
        result.append(VelkDownload{prefix + name, name, date, isPartialName(e.name)});
    }
    setDownloads(std::move(result));
}

void VelkStore::openDownloads()
{
    services_.workspace->open(QUrl::fromLocalFile(downloadsFolder()));
}

void VelkStore::openDownload(const VelkDownload& download)
{
    services_.workspace->open(QUrl::fromLocalFile(download.path));
}
