#pragma once

#include <QIcon>
#include <QString>

// File icons as the desktop's file manager shows them: the icon theme's icon for the
// file's MIME type, else the type's generic icon, else a plain document.
class VelkFileIcons {
public:
    VelkFileIcons() = delete;

    static QIcon icon(const QString& path);
};
