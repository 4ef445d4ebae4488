#pragma once

#include "controls/VelkLiquidModifier.h"

// The card surface: a rounded rectangle with continuous corners, a pale-gold border
// when selected and a faint white one otherwise.
class VelkLiquidCardModifier : public VelkLiquidModifier {
    Q_OBJECT
public:
    VelkLiquidCardModifier(QWidget* target, qreal radius, bool selected);

    qreal radius() const { return radius_; }
    static Style styleFor(bool selected, bool lightMode);

private:
    qreal radius_;
};

// Puts `target` on a card surface; the returned modifier belongs to `target`.
VelkLiquidCardModifier* velkLiquidSurface(QWidget* target, qreal radius = 16, bool selected = false);
