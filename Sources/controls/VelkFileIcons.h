#pragma once

#include <QIcon>
#include <QString>

// File icons as the desktop's file manager shows them: the icon theme's icon for the
// file's MIME type (a folder's for a folder), the platform's own file icon where the
// theme has none, and a generic document for a path that no longer exists. When the
// platform names no icon theme (no desktop session, offscreen), Adwaita from the XDG
// data folders stands in. Main thread; the theme keeps what it has loaded.
class VelkFileIcons {
public:
    VelkFileIcons() = delete;

    static QIcon icon(const QString& path);
    // What a path that does not exist shows.
    static QIcon generic();
};
