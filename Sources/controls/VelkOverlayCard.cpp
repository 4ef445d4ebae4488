/*
 * A widget on a card surface with a second outline stroked on top. The liquid card modifier fills
 * the surface beneath its content. This widget's own paint strokes a rounded path rebuilt at each
 * resize, in a colour read from its role at construction and at each palette change.
 */
#include "controls/VelkOverlayCard.h"

#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkRoundedShape.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

VelkOverlayCard::VelkOverlayCard(qreal radius, bool selected, qreal strokeWidth, VelkColourRole strokeColor,
                                 QWidget* parent)
    : QWidget(parent), radius_(radius), strokeWidth_(strokeWidth), strokeRole_(strokeColor)
{
    // The modifier is parented to this widget; no pointer is kept, and the selection is fixed from
    // here on.
    velkLiquidSurface(this, radius, selected);
    stroke_ = strokeRole_();
}

void VelkOverlayCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (VelkPalette::changedBy(event)) {
        // The role is called again so a switch between light and dark recolours the stroke.
        stroke_ = strokeRole_();
        update();
    }
}

void VelkOverlayCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Stroked inside the edge: the line's outer side lies on the outline.
    const qreal inset = strokeWidth_ / 2;
    // Radius 16 with a 2-px stroke gives a path inset 1 px with radius 15, so the stroke's outer
    // edge meets the card's edge.
    path_ = VelkRoundedShape(std::max<qreal>(0, radius_ - inset))
                .path(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

void VelkOverlayCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(stroke_, strokeWidth_));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path_);
}
