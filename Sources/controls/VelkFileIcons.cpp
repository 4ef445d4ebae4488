#include "controls/VelkFileIcons.h"

#include <QMimeDatabase>

QIcon VelkFileIcons::icon(const QString& path)
{
    // Without a desktop session no theme is named; the icons installed under the
    // desktop's usual name stand in.
    if (QIcon::themeName().isEmpty() && QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(path);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    return icon;
}
