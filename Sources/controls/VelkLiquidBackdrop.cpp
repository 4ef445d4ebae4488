/*
 * Paints the large surfaces' background: a tint and a diagonal three-stop gradient, both filled
 * inside an outline computed from the widget's rectangle. `prepare()` caches the outline, tint and
 * gradient and is rerun on construction, resize, appearance switch and layout-direction change.
 * `paintEvent()` only fills the cached paths. It fills the whole rectangle opaque instead when the
 * window is cut to shape by a mask.
 */
#include "controls/VelkLiquidBackdrop.h"

#include "controls/VelkPalette.h"

#include <QEvent>
#include <QPainter>

VelkLiquidBackdrop::VelkLiquidBackdrop(VelkOutline shape, bool isLight, QWidget* parent)
    : QWidget(parent), shape_(std::move(shape)), isLight_(isLight)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt fills nothing behind it before painting, so only the tint shows through the translucent
    // window.
    setAttribute(Qt::WA_NoSystemBackground);
    prepare();
}

void VelkLiquidBackdrop::setLight(bool isLight)
{
    if (isLight == isLight_)
        return;
    isLight_ = isLight;
    prepare();
    update();
}

VelkLiquidBackdrop::Look VelkLiquidBackdrop::look(bool isLight)
{
    using P = VelkPalette;
    // Light and dark each have their own tint and sheen; only the middle stop takes the gold.
    if (isLight)
        return {P::withOpacity(QColor::fromRgbF(0.92f, 0.91f, 0.89f), 0.84), P::withOpacity(Qt::white, 0.16),
                P::withOpacity(P::paleGold(), 0.045), P::withOpacity(Qt::black, 0.015)};
    return {P::withOpacity(P::base(), 0.82), P::withOpacity(Qt::white, 0.075), P::withOpacity(P::paleGold(), 0.025),
            P::withOpacity(Qt::black, 0.085)};
}

void VelkLiquidBackdrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Outline and gradient endpoints both depend on the rectangle, so they are rebuilt at each new
    // size.
    prepare();
}

void VelkLiquidBackdrop::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The sheen runs from the leading corner, so a direction switch moves its start.
    if (event->type() == QEvent::LayoutDirectionChange)
        prepare();
}

void VelkLiquidBackdrop::prepare()
{
    const QRectF r = rect();
    // Without a shape function the outline is empty and nothing but the opaque masked fill can
    // show.
    outline_ = shape_ ? shape_(r) : QPainterPath();
    // Winding fill keeps overlapping parts of an outline filled rather than cancelling each other.
    outline_.setFillRule(Qt::WindingFill);
    const Look l = look(isLight_);
    tint_ = l.tint;
    // From the top-leading corner to the bottom-trailing one.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    sheen_ = QLinearGradient(rtl ? r.topRight() : r.topLeft(), rtl ? r.bottomLeft() : r.bottomRight());
    sheen_.setColorAt(0, l.sheenFirst);
    sheen_.setColorAt(0.5, l.sheenMiddle);
    sheen_.setColorAt(1, l.sheenLast);
}

bool VelkLiquidBackdrop::fillsMaskedWindow() const
{
    const QWidget* top = window();
    // All four must hold: it is a child of the window, the window has a mask, and it sits at the
    // window's origin with the window's exact size.
    return top != this && !top->mask().isEmpty() && mapTo(top, QPoint()) == QPoint() && size() == top->size();
}

void VelkLiquidBackdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (fillsMaskedWindow()) {
        // Unblended, a half-covered pixel at the outline would show its colour darkened
        // toward black: a dark fringe. Filled whole, the mask's own edge is the outline.
        QColor solid = tint_;
        solid.setAlphaF(1);
        p.fillRect(rect(), solid);
    } else {
        p.fillPath(outline_, tint_);
    }
    // The sheen is always clipped to the outline, also over the opaque fill.
    p.fillPath(outline_, sheen_);
}
