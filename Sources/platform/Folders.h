#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace platform {

// The user's folders and the files directly inside one.
class Folders {
public:
    // A regular file found in a folder. Its content modification time is kept as
    // seconds and nanoseconds since 1970 (UTC), so that any date a file system holds
    // compares without overflow.
    struct File {
        QString name;
        qint64 modifiedSeconds = 0;
        qint32 modifiedNanoseconds = 0;
    };

    virtual ~Folders() = default;

    // The current user's home folder.
    virtual QString home() const = 0;

    // The folder downloads are saved to: "Downloads" in the home folder unless the
    // desktop names another.
    virtual QString downloads() const { return home() + QStringLiteral("/Downloads"); }

    // The regular files directly inside `folder`, in the file system's listing order.
    // Hidden items (names starting with a dot), folders, symbolic links and special
    // files are left out, and so are names that no text can spell (bytes that are not
    // valid in the file-name encoding), as no path could open them. Nothing when the
    // folder cannot be listed.
    virtual std::optional<QList<File>> regularFiles(const QString& folder) const = 0;
};

} // namespace platform
