#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A temporary folder removed at the end of the test, with a helper to write files into it.
class TempFolder {
public:
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.filePath(relative); }

    QString write(const QString& relative, const QByteArray& bytes) const
    {
        const QString p = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return p;
    }

private:
    QTemporaryDir dir_;
};

// The bytes of a file, or `ifUnreadable` when it cannot be opened.
inline QByteArray readFile(const QString& path, const QByteArray& ifUnreadable = {})
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : ifUnreadable;
}
