/*
 * Takes a non-blocking exclusive flock on a file and keeps the descriptor until destruction closes
 * it. tryLock() can be called again.
 */
#include "platform/linux/FlockInstanceLock.h"

#include "platform/linux/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::linux_ {

FlockInstanceLock::FlockInstanceLock(QString path) : path_(std::move(path)) {}

FlockInstanceLock::~FlockInstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

InstanceLock::Result FlockInstanceLock::tryLock()
{
    // Already held, so the existing lock is reported again without reopening the file.
    if (fd_ >= 0)
        return Result::acquired;
    // If mkpath fails, the open below fails too and the result is unavailable.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Result::unavailable;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // errno is read before close() can change it. Only EWOULDBLOCK means another holder; any
        // other error is reported as unavailable.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Result::heldElsewhere : Result::unavailable;
    }
    fd_ = fd;
    return Result::acquired;
}

QString FlockInstanceLock::standardPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative or missing runtime folder falls back to the config location.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime) + QStringLiteral("/velk.lock");
    return xdgConfigHome() + QStringLiteral("/velk/velk.lock");
}

} // namespace platform::linux_

namespace platform {

std::unique_ptr<InstanceLock> sessionInstanceLock()
{
    return std::make_unique<linux_::FlockInstanceLock>(linux_::FlockInstanceLock::standardPath());
}

} // namespace platform
