/*
 * Paints a filled circle in a colour read from a role. It caches that colour and reads it again
 * when the palette changes or the role is replaced.
 */
#include "controls/VelkDot.h"

#include "controls/VelkPalette.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

VelkDot::VelkDot(qreal diameter, VelkColourRole color, QWidget* parent) : QWidget(parent), colorRole_(color)
{
    // Rounded up to whole pixels: a 7.5 diameter gives an 8 × 8 widget, and the circle fills that
    // square.
    const int side = int(std::ceil(diameter));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    color_ = colorRole_();
}

void VelkDot::setColorRole(VelkColourRole color)
{
    colorRole_ = color;
    const QColor next = colorRole_();
    if (next != color_) {
        color_ = next;
        update();
    }
}

void VelkDot::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (VelkPalette::changedBy(event)) {
        color_ = colorRole_();
        update();
    }
}

void VelkDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(QRectF(rect()));
}
