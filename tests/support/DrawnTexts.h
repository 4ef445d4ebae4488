#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

class QWidget;

// A run of text as a widget tree hands it to its paint engine: where it lies in the
// top widget, the size and weight it is drawn in, its colour with the painter's opacity
// folded into the alpha, and whether the widget that drew it is enabled.
struct DrawnText {
    QString text;
    QRectF bounds;
    qreal pixelSize = 0;
    int weight = 0;
    QColor ink;
    bool enabled = true; // false when drawn by a widget that is switched off

    // What contrast rules call large: 24 px, or 18.66 px (14 pt) when bold.
    bool large() const { return pixelSize >= 24 || (pixelSize >= 18.66 && weight >= 700); }
};

// Every text run `widget` and its children draw, read by painting them once more into a
// device that keeps the runs and draws nothing. Symbols, being images, are not among them.
std::vector<DrawnText> drawnTexts(QWidget& widget);
