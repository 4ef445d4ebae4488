#include "controls/VelkFileIcons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

const QString kFallbackTheme = QStringLiteral("Adwaita");

// Without a desktop session Qt names no theme (or only the bare "hicolor", which holds
// no file icons) and may not even look in the system's icon folders.
void ensureTheme()
{
    static const bool done = [] {
        const QString named = QIcon::themeName();
        if (!named.isEmpty() && named != QLatin1String("hicolor"))
            return true;
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList system = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                             QStringLiteral("icons"), QStandardPaths::LocateDirectory);
        for (const QString& folder : system) {
            if (!paths.contains(folder))
                paths << folder;
        }
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(kFallbackTheme);
        return true;
    }();
    (void)done;
}

QIcon fromTheme(const QString& name) { return name.isEmpty() ? QIcon() : QIcon::fromTheme(name); }

} // namespace

QIcon VelkFileIcons::generic()
{
    ensureTheme();
    for (const QString& name : {QStringLiteral("text-x-generic"), QStringLiteral("application-x-generic")}) {
        const QIcon found = fromTheme(name);
        if (!found.isNull())
            return found;
    }
    return QFileIconProvider().icon(QAbstractFileIconProvider::File);
}

QIcon VelkFileIcons::icon(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return generic();
    ensureTheme();

    static const QMimeDatabase mimeDatabase;
    // By name first; the contents are read only when the name does not tell.
    const QMimeType type = mimeDatabase.mimeTypeForFile(info);
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        const QIcon found = fromTheme(name);
        if (!found.isNull())
            return found;
    }
    const QIcon platform = QFileIconProvider().icon(info);
    return platform.isNull() ? generic() : platform;
}
