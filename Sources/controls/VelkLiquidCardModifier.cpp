/*
 * Builds card surfaces on the liquid modifier: a rounded outline for the given radius and the
 * card's border colours per selection and appearance.
 */
#include "controls/VelkLiquidCardModifier.h"

#include "controls/VelkPalette.h"
#include "controls/VelkRoundedShape.h"

#include <algorithm>

VelkLiquidCardModifier::VelkLiquidCardModifier(QWidget* target, qreal radius, bool selected)
    : VelkLiquidModifier(
          target,
          [radius](const QRectF& rect, qreal inset) {
              // Corners shrink with the inset: radius 16 at an inset of 0.35 gives 15.65; an inset
              // past the radius gives square corners, not a negative radius.
              return VelkRoundedShape(std::max<qreal>(0, radius - inset))
                  .path(rect.adjusted(inset, inset, -inset, -inset));
          },
          &VelkLiquidCardModifier::styleFor, selected),
      radius_(radius)
{
}

VelkLiquidModifier::Style VelkLiquidCardModifier::styleFor(bool selected, bool lightMode)
{
    // As the capsule's: a selection keeps a ring that shows on the light glass.
    if (selected && lightMode)
        return {materialFill(lightMode), VelkPalette::paleGoldInk(true), 1};
    const QColor border =
        selected ? VelkPalette::withOpacity(VelkPalette::paleGold(), 0.45) : VelkPalette::withOpacity(Qt::white, 0.12);
    // Dark mode, or unselected in light mode: a 0.7-px border.
    return {materialFill(lightMode), border, 0.7};
}

VelkLiquidCardModifier* velkLiquidSurface(QWidget* target, qreal radius, bool selected)
{
    // The modifier is parented to `target` and is freed with it.
    return new VelkLiquidCardModifier(target, radius, selected);
}
