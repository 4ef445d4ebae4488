#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

// The symbols the views draw, under the names the views use ("tray.full",
// "checkmark.circle.fill"). Each name has a monochrome SVG built in under
// ":/symbols/", tinted when drawn and rendered for the device pixel ratio it lands on,
// so it stays crisp. A name with no icon draws nothing.
class VelkSymbols {
public:
    VelkSymbols() = delete;

    static QStringList names();
    static bool contains(const QString& name);
    // The built-in file the name draws; empty for a name with no icon.
    static QString resourcePath(const QString& name);

    // The side of the square a symbol takes when it stands in text of this pixel size,
    // so that it looks as large as the text's capitals and a little more.
    static qreal side(qreal fontPixelSize);

    // The symbol as `side` × `side` logical pixels for a device pixel ratio, every
    // drawn pixel `color`; a null pixmap for a name with no icon.
    static QPixmap pixmap(const QString& name, qreal side, const QColor& color, qreal devicePixelRatio);
    // Draws the symbol centred in `box` (as large as the shorter side of it), on whole
    // device pixels of the painter's device.
    static void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color);

    // Any monochrome SVG, tinted the same way (the status icon uses it too); null when
    // the file is missing or not an SVG.
    static QPixmap tinted(const QString& svgPath, const QSizeF& size, const QColor& color, qreal devicePixelRatio);
};
