/*
 * Wraps one non-blocking inotify descriptor whose readiness a QSocketNotifier reports on the
 * owning thread. readEvents drains every queued event, drops the watches whose folder went away,
 * and restarts a single-shot timer. A burst of events therefore gives one changed() a settle time
 * after the last. watches_ maps each watch descriptor to its folder path.
 */
#include "platform/linux/InotifyFolderWatch.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform::linux_ {
namespace {

// IN_MODIFY is left out on purpose: it fires for every block written.
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                           IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

InotifyFolderWatch::InotifyFolderWatch(QObject* parent, int settleMs)
    : QObject(parent), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        emit changed();
        // Checked after the signal, so handlers see the last change before the deletion is
        // scheduled.
        if (watches_.isEmpty())
            deleteLater();
    });
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InotifyFolderWatch::readEvents);
}

InotifyFolderWatch::~InotifyFolderWatch()
{
    if (fd_ >= 0)
        ::close(fd_); // drops every watch with it
}

bool InotifyFolderWatch::addFolder(const QString& folder)
{
    if (fd_ < 0 || folder.isEmpty())
        return false;
    const int watch = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), kMask);
    if (watch < 0)
        return false;
    watches_.insert(watch, folder); // the same folder twice gives the same watch
    return true;
}

void InotifyFolderWatch::setFolders(const QStringList& folders)
{
    for (auto it = watches_.begin(); it != watches_.end();) {
        if (folders.contains(it.value())) {
            ++it;
            continue;
        }
        ::inotify_rm_watch(fd_, it.key());
        it = watches_.erase(it);
    }
    // Only folders not already watched are added; one that cannot be watched is left out.
    for (const QString& folder : folders)
        if (!watches_.values().contains(folder))
            addFolder(folder);
}

QStringList InotifyFolderWatch::folders() const { return watches_.values(); }

void InotifyFolderWatch::dropWatch(int watch)
{
    // Only a watch still known is removed; a later IN_IGNORED for it finds nothing and does
    // nothing.
    if (watches_.remove(watch))
        ::inotify_rm_watch(fd_, watch);
}

void InotifyFolderWatch::readEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Reads until the non-blocking descriptor has nothing left, retrying only on interruption.
        if (n <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each record is the fixed header plus `len` bytes of name, so the next record starts
            // there.
            at += ssize_t(sizeof(inotify_event) + event->len);
            any = true;
            // The folder itself went: its watch is dead (or would follow the folder).
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))
                dropWatch(event->wd);
        }
    }
    if (any)
        settle_.start();
}

} // namespace platform::linux_
