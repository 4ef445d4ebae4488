#include "store/VelkStore.h"

#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype kDownloadsLimit = 16;

struct Entry {
    std::string name;
    std::size_t listed;              // position in the listing, so equal dates keep its order
    qint64 modifiedNanoseconds = 0;
    bool regular = false;
};

bool isPartialName(const std::string& name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return false;
    const QByteArray extension = QByteArray::fromRawData(name.data() + dot + 1, qsizetype(name.size() - dot - 1));
    static const char* const partial[] = {"download", "crdownload", "part", "partial"};
    return std::any_of(std::begin(partial), std::end(partial),
                       [&](const char* p) { return extension.compare(p, Qt::CaseInsensitive) == 0; });
}

// Reads type and modification date of entries [from, to) without following links.
void readProperties(int folder, std::vector<Entry>& entries, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        Entry& e = entries[i];
        struct stat info {};
        // A file that went away since the listing is simply left out.
        if (::fstatat(folder, e.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        e.regular = true;
        e.modifiedNanoseconds = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    }
}

// The regular files directly inside `folder` (symbolic links, folders and hidden
// names left out), in listing order, or nothing when the folder cannot be listed.
// This runs on the main thread every few seconds, so it reads the directory itself
// rather than building a file-info object per item, and a large folder has its items'
// properties read by a few threads at once (one stat costs microseconds).
std::optional<std::vector<Entry>> listRegularFiles(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    DIR* dir = ::opendir(encoded.constData());
    if (!dir)
        return std::nullopt;
    const int fd = ::dirfd(dir);

    std::vector<Entry> entries;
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
        entries.push_back({std::string(item->d_name), entries.size()});
    }
    if (!failed) {
        constexpr std::size_t kPerThread = 2'000;
        const std::size_t threads =
            std::clamp<std::size_t>(entries.size() / kPerThread, 1, std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
        std::vector<std::thread> helpers;
        for (std::size_t t = 1; t < threads; ++t) {
            const std::size_t from = entries.size() * t / threads, to = entries.size() * (t + 1) / threads;
            try {
                helpers.emplace_back(readProperties, fd, std::ref(entries), from, to);
            } catch (const std::system_error&) {
                readProperties(fd, entries, from, to); // no thread to be had: do it here
            }
        }
        readProperties(fd, entries, 0, entries.size() / threads);
        for (std::thread& helper : helpers)
            helper.join();
    }
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.regular; }), entries.end());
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
        const QString name = QFile::decodeName(QByteArray::fromRawData(e.name.data(), qsizetype(e.name.size())));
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
