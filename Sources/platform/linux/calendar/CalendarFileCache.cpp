#include "platform/linux/calendar/CalendarFileCache.h"

#include "platform/LogCategories.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace platform::linux_::calendar {
namespace {

// File timestamps are as coarse as 2 s on some file systems: a file changed within
// that time of a read is read again next time, whatever its stamp says.
constexpr time_t kRacySeconds = 2;

bool isHidden(const char* name) { return name[0] == '.'; }

bool endsWithIcs(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".ics") == 0; }

// Parses an open calendar file; null when it is not a regular file. The stamp comes
// from the same open file as the bytes.
std::optional<CalendarFileCache::Entry> read(int fd, const timespec& readAt, const QString& calendar,
                                             const QString& fileName, const SecondsWindow& window, qint64 keptBytes)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    CalendarFileCache::Entry entry;
    entry.stamp = FileStamp::of(st);
    entry.racy = st.st_ctim.tv_sec + kRacySeconds >= readAt.tv_sec;
    entry.parsed =
        parseCalendarFile(fd, calendar, fileName, st.st_size > keptBytes ? std::optional(window) : std::nullopt);
    return entry;
}

} // namespace

bool FileStamp::operator==(const FileStamp& o) const
{
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
}

void CalendarFileCache::rescan(const QString& rootPath, const SecondsWindow& window, qint64 keptBytes)
{
    Files next;
    const std::string root = QFile::encodeName(rootPath).toStdString();
    DIR* rootDir = ::opendir(root.c_str());
    if (!rootDir) {
        files_.clear();
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (dirent* calendar = ::readdir(rootDir)) {
        if (isHidden(calendar->d_name))
            continue;
        const std::string calendarPath = root + '/' + calendar->d_name;
        struct stat st {};
        // Follows links: calendars may be linked in from a sync tool's folder.
        if (::stat(calendarPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        DIR* dir = ::opendir(calendarPath.c_str());
        if (!dir)
            continue;
        // Work relative to the open folder: this loop runs over every file at each read.
        const int dirFd = ::dirfd(dir);
        const QString calendarName = QFile::decodeName(calendar->d_name);
        while (dirent* entry = ::readdir(dir)) {
            if (isHidden(entry->d_name))
                continue;
            std::string path = calendarPath + '/' + entry->d_name;
            if (!endsWithIcs(path))
                continue;
            auto known = files_.extract(path);
            // A file whose type the folder does not tell is looked at before it is
            // opened: opening a pipe or a device is not harmless.
            if (!known.empty() || entry->d_type != DT_REG) {
                if (::fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                    continue;
                if (!known.empty() && !known.mapped().racy && known.mapped().stamp == FileStamp::of(st)) {
                    next.insert(std::move(known));
                    continue;
                }
            }
            const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) {
                qCDebug(calendarLog) << "cannot open" << QFile::decodeName(path.c_str()) << ::strerror(errno);
                continue;
            }
            if (auto parsed = read(fd, now, calendarName, QFile::decodeName(entry->d_name), window, keptBytes))
                next.emplace(std::move(path), std::move(*parsed));
            ::close(fd);
        }
        ::closedir(dir);
    }
    ::closedir(rootDir);
    files_ = std::move(next);
}

void CalendarFileCache::releaseFilesLargerThan(qint64 keptBytes)
{
    const auto released = std::erase_if(files_, [&](const auto& file) { return file.second.stamp.size > keptBytes; });
    // A large parse leaves its pages with the allocator; hand them back to the system.
    if (released > 0)
        ::malloc_trim(0);
}

} // namespace platform::linux_::calendar
