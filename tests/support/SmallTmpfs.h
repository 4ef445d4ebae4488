#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <sys/mount.h>
#include <unistd.h>

// A real file system of a few kilobytes, for writes that meet a full disk or a
// read-only mount. Mounting needs root; isMounted() is false where it is refused.
class SmallTmpfs {
public:
    explicit SmallTmpfs(int kilobytes = 64)
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", where(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallTmpfs()
    {
        if (mounted_)
            ::umount2(where(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool isMounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.filePath(relative); }

    // Read-only and back, as an administrator's remount would do it.
    bool setReadOnly(bool readOnly) const
    {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount("tmpfs", where(), "tmpfs", flags, nullptr) == 0;
    }

    // Fills what is left of the space with one file.
    void fill() const
    {
        QFile filler(file(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {}
    }
    void unfill() const { QFile::remove(file(QStringLiteral("filler"))); }

private:
    const char* where() const
    {
        where_ = QFile::encodeName(dir_.path());
        return where_.constData();
    }

    QTemporaryDir dir_;
    mutable QByteArray where_;
    bool mounted_ = false;
};
