#include "platform/linux/WholeFileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::linux_ {
namespace {

WriteFailure failure(int error, const QString& what)
{
    return {writeFailureKind(error), QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)))};
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The new name is durable only once the folder's entry is on the disk too. A folder
// that cannot be synced (some network file systems) still holds the complete file.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The process's umask, read without changing it (umask() sets as it reads, which races
// with other threads creating files).
mode_t processUmask()
{
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("Umask:"))
                    return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
            }
        }
        return mode_t(022);
    }();
    return mask;
}

} // namespace

WriteFailure::Kind writeFailureKind(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return WriteFailure::Kind::diskFull;
    case EROFS:
    case EACCES:
    case EPERM: return WriteFailure::Kind::readOnly;
    default: return WriteFailure::Kind::other;
    }
}

std::optional<WriteFailure> writeWholeFile(const QString& path, const QByteArray& bytes,
                                           const WholeFileOptions& options)
{
    // A link (a dotfile kept elsewhere) stays a link: the file it points at is replaced.
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    const QByteArray target = QFile::encodeName(info.filePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // Hidden and named after the file, so a stray one (power lost mid-write) is
    // recognisable; never picked up by readers of the folder's *.ics or *.desktop.
    QByteArray temporary = folder + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(errno, QStringLiteral("cannot create a file in %1").arg(info.absolutePath()));

    int error = 0;
    QString step;
    if (::fchmod(fd, options.mode & ~processUmask()) != 0) {
        error = errno;
        step = QStringLiteral("cannot set the permissions of %1");
    } else if (!writeAll(fd, bytes.constData(), bytes.size())) {
        error = errno;
        step = QStringLiteral("cannot write %1");
    } else if (::fsync(fd) != 0) {
        // A late write-back failure (a full disk on a delayed-allocation file system)
        // shows here and nowhere else.
        error = errno;
        step = QStringLiteral("cannot write %1");
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
        step = QStringLiteral("cannot write %1");
    }
    if (error == 0) {
        const int renamed = options.replace ? ::rename(temporary.constData(), target.constData())
                                            : ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(),
                                                          RENAME_NOREPLACE);
        if (renamed != 0) {
            error = errno;
            step = QStringLiteral("cannot put %1 in place");
        }
    }
    if (error != 0) {
        ::unlink(temporary.constData());
        return failure(error, step.arg(info.filePath()));
    }
    syncFolder(folder);
    return std::nullopt;
}

} // namespace platform::linux_
