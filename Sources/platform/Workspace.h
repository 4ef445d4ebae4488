#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace platform {

// The desktop's "open this" service.
class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens a file, folder or web URL with its default application. False when nothing could be opened.
    virtual bool open(const QUrl& url) = 0;
    // Shows the item selected in the file manager.
    virtual bool reveal(const QString& path) = 0;
    // Brings the file manager forward showing these items selected, in this order; an
    // empty list shows nothing. Returns at once: the file manager answers later, or not.
    virtual void revealFiles(const QList<QUrl>& urls) = 0;
    // Starts the application at `path`; a path that does not exist opens nothing.
    virtual bool openApplication(const QString& path) = 0;
};

} // namespace platform
