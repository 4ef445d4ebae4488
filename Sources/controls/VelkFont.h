#pragma once

#include <QFont>

// Fonts for the views: the desktop's UI font at a pixel size and weight. The rounded
// design has no family of its own here and uses the same one. Tracking is extra space
// between letters, in pixels.
class VelkFont {
public:
    VelkFont() = delete;

    static QFont system(int pixelSize, QFont::Weight weight = QFont::Normal, qreal tracking = 0);
};
