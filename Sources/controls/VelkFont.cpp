/*
 * Builds fonts on the application's default font, setting pixel size, weight and, when non-zero,
 * absolute letter spacing.
 */
#include "controls/VelkFont.h"

#include <QGuiApplication>

QFont VelkFont::system(int pixelSize, QFont::Weight weight, qreal tracking)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}
