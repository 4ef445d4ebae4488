#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/linux/calendar/CalendarFileParser.h"

#include <QString>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace platform::linux_::calendar {

// What tells a file's content apart without reading it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileStamp of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }
    bool operator==(const FileStamp& o) const;
};

// The parsed files of a vdir root (`root/<calendar>/<name>.ics`), kept until a file
// changes on disk, so a rescan only stats the folders and parses what changed.
class CalendarFileCache {
public:
    struct Entry {
        FileStamp stamp;
        // Changed so shortly before it was read that a further change could still carry
        // the same stamp (timestamps are coarse on many file systems): read it again.
        bool racy = false;
        std::unique_ptr<ParsedCalendarFile> parsed;
    };
    // By path; the path order is the order events are returned in.
    using Files = std::map<std::string, Entry>;

    // Files larger than `keptBytes` are read for `window` alone, and should be released
    // after the read: they would take the next read's window from this one.
    void rescan(const QString& root, const SecondsWindow& window, qint64 keptBytes);
    // Lets go of every file larger than `keptBytes` and hands its memory back.
    void releaseFilesLargerThan(qint64 keptBytes);
    Files& files() { return files_; }

private:
    Files files_;
};

} // namespace platform::linux_::calendar
