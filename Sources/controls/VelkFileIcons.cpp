#include "controls/VelkFileIcons.h"

#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

// Without a desktop session (offscreen, a bare X server) Qt knows no icon theme and
// looks for none in the XDG data folders; the desktop's usual theme stands in.
void findTheIcons()
{
    static const bool done = [] {
        if (QIcon::themeName().isEmpty()) {
            QStringList paths = QIcon::themeSearchPaths();
            for (const QString& folder :
                 QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
                if (!paths.contains(folder))
                    paths.append(folder);
            QIcon::setThemeSearchPaths(paths);
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        }
        return true;
    }();
    (void)done;
}

} // namespace

QIcon VelkFileIcons::icon(const QString& path)
{
    findTheIcons();
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(path);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    return icon;
}
