#include "platform/linux/LocalFolders.h"

#include "platform/MainQueue.h"
#include "platform/linux/InotifyFolderWatch.h"
#include "platform/linux/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

namespace platform::linux_ {
namespace {

struct Entry {
    std::string name;
    bool regular = false;
    Folders::File file;
};

// Reads type and modification time of entries [from, to) without following links.
void readProperties(int folder, std::vector<Entry>& entries, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        Entry& e = entries[i];
        struct stat info {};
        // A file that went away since the listing is simply left out.
        if (::fstatat(folder, e.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Bytes that are not valid in the file-name encoding decode to a text that names
        // no file: such a file could be neither shown nor opened, so it is left out.
        const QByteArray raw = QByteArray::fromRawData(e.name.data(), qsizetype(e.name.size()));
        QString name = QFile::decodeName(raw);
        if (name.contains(QChar::ReplacementCharacter) && QFile::encodeName(name) != raw)
            continue;
        e.regular = true;
        e.file.name = std::move(name);
        e.file.modifiedSeconds = qint64(info.st_mtim.tv_sec);
        e.file.modifiedNanoseconds = qint32(info.st_mtim.tv_nsec);
    }
}

} // namespace

LocalFolders::LocalFolders()
{
    lister_.setMaxThreadCount(1);
    lister_.setExpiryTimeout(5000);
}

LocalFolders::~LocalFolders() { lister_.waitForDone(); }

QString LocalFolders::home() const { return QDir::homePath(); }

void LocalFolders::readRegularFiles(const QString& folder, FilesFilter keep, FilesCompletion completion) const
{
    lister_.start([this, folder, keep = std::move(keep), completion = std::move(completion)]() mutable {
        std::optional<QList<File>> files = regularFiles(folder);
        if (files && keep)
            files = keep(std::move(*files));
        postToMain(
            [completion = std::move(completion), files = std::move(files)]() mutable { completion(std::move(files)); });
    });
}

QObject* LocalFolders::observeFolder(const QString& folder, QObject* context, std::function<void()> changed)
{
    if (!context)
        return nullptr;
    auto* watch = new InotifyFolderWatch(context);
    if (!watch->addFolder(folder)) {
        delete watch;
        return nullptr;
    }
    QObject::connect(watch, &InotifyFolderWatch::changed, context, std::move(changed));
    return watch;
}

QString LocalFolders::downloads() const { return xdgDownloadFolder(); }

// Reads the directory itself rather than building a file-info object per item, and a
// large folder has its items' properties read by a few threads at once (one stat
// costs microseconds).
std::optional<QList<Folders::File>> LocalFolders::regularFiles(const QString& folder) const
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
        entries.push_back(Entry{std::string(item->d_name), false, {}});
    }
    if (!failed) {
        constexpr std::size_t kPerThread = 2'000;
        const std::size_t threads = std::clamp<std::size_t>(
            entries.size() / kPerThread, 1, std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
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

    QList<File> files;
    files.reserve(qsizetype(entries.size()));
    for (Entry& e : entries) {
        if (e.regular)
            files.append(std::move(e.file));
    }
    return files;
}

} // namespace platform::linux_
