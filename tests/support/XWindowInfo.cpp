/*
 * Parses what the X tools print: window geometry from xwininfo's labelled fields and window ids
 * from xdotool search, one per line.
 */
#include "support/XWindowInfo.h"

#include <QRegularExpression>
#include <QString>

std::optional<QRect> windowGeometryFromInfo(const QByteArray& xwininfoOutput)
{
    const QString text = QString::fromUtf8(xwininfoOutput);
    // "Height: 263" gives 263; an absent label gives -1.
    const auto field = [&](const char* name) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name))).match(text);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

QList<quint64> windowIdsFromSearch(const QByteArray& xdotoolOutput)
{
    QList<quint64> ids;
    // Lines that are not unsigned numbers are skipped.
    for (const QByteArray& line : xdotoolOutput.split('\n')) {
        bool ok = false;
        const quint64 id = line.trimmed().toULongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}
