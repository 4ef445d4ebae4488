#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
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

    // The same listing for callers that must not wait for it: `completion` gets what
    // regularFiles() would return, passed through `keep` (which may drop and reorder;
    // it runs where the listing runs, so the caller's thread never walks a huge
    // folder), on the main thread. A listing of the disk runs on a worker and answers
    // on a later turn; folders kept in memory may answer at once.
    using FilesFilter = std::function<QList<File>(QList<File>)>;
    using FilesCompletion = std::function<void(std::optional<QList<File>>)>;
    virtual void readRegularFiles(const QString& folder, FilesFilter keep, FilesCompletion completion) const
    {
        std::optional<QList<File>> files = regularFiles(folder);
        if (files && keep)
            files = keep(std::move(*files));
        completion(std::move(files));
    }

    // Calls `changed` on the main thread after files were added to, removed from or
    // written in `folder` (a burst of changes may come as one call). Returns the watch,
    // a child of `context`: it goes with `context`, or by itself, after one last call,
    // when the folder is removed. Null when the folder cannot be watched (it does not
    // exist, or these folders cannot tell): the caller then lists it from time to time.
    virtual QObject* observeFolder(const QString& folder, QObject* context, std::function<void()> changed)
    {
        Q_UNUSED(folder);
        Q_UNUSED(context);
        Q_UNUSED(changed);
        return nullptr;
    }
};

} // namespace platform
