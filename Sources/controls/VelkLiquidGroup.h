#pragma once

#include <QtGlobal>

class QWidget;

// Where glass surfaces can be rendered together, this would place `content` in one
// glass container with `spacing` between its surfaces. This desktop has no such
// container: each surface draws itself, and `content` comes back unchanged.
inline QWidget* velkLiquidGroup(QWidget* content, qreal spacing = 8)
{
    (void)spacing;
    return content;
}
