#pragma once

#include "controls/VelkLiquidModifier.h"

// The capsule surface: round ends, a gold border when selected and a faint white one
// otherwise.
class VelkLiquidCapsuleModifier : public VelkLiquidModifier {
    Q_OBJECT
public:
    VelkLiquidCapsuleModifier(QWidget* target, bool selected);

    static Style styleFor(bool selected, bool lightMode);
};

// Puts `target` on a capsule surface; the returned modifier belongs to `target`.
VelkLiquidCapsuleModifier* velkLiquidCapsule(QWidget* target, bool selected = false);
