#include "controls/VelkLiquidCapsuleModifier.h"

#include "controls/VelkPalette.h"
#include "controls/VelkRoundedShape.h"

VelkLiquidCapsuleModifier::VelkLiquidCapsuleModifier(QWidget* target, bool selected)
    : VelkLiquidModifier(
          target,
          [](const QRectF& rect, qreal inset) {
              return VelkCapsuleShape().path(rect.adjusted(inset, inset, -inset, -inset));
          },
          &VelkLiquidCapsuleModifier::styleFor, selected)
{
}

VelkLiquidModifier::Style VelkLiquidCapsuleModifier::styleFor(bool selected, bool lightMode)
{
    // On the light glass the faint gold ring of a selection would all but vanish; there it
    // is a whole pixel of the deep accent, so the selection still shows.
    if (selected && lightMode)
        return {materialFill(lightMode), VelkPalette::goldInk(true), 1};
    const QColor border =
        selected ? VelkPalette::withOpacity(VelkPalette::gold(), 0.5) : VelkPalette::withOpacity(Qt::white, 0.09);
    return {materialFill(lightMode), border, 0.8};
}

VelkLiquidCapsuleModifier* velkLiquidCapsule(QWidget* target, bool selected)
{
    return new VelkLiquidCapsuleModifier(target, selected);
}
