/*
 * Stands in for a scroll area's own vertical bar. The area's bar is hidden but still holds the
 * range and position; the indicator copies them through signals and sends its own value back, so
 * moving either one moves the other. The indicator is a child widget over the area's trailing
 * edge, and it is placed again whenever the area reports a resize or a change of direction through
 * an event filter.
 */
#include "controls/VelkScrollBar.h"

#include <QEvent>
#include <QStyle>

// Drawn by the application's style: a thin handle over no track, no arrows.
VelkScrollBar::VelkScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) { setFixedWidth(thickness); }

VelkScrollIndicator::VelkScrollIndicator(QAbstractScrollArea* area) : VelkScrollBar(area), area_(area)
{
    setObjectName(QStringLiteral("scrollIndicator"));
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area's own bar keeps the range and the position; this one mirrors it.
    QScrollBar* inner = area_->verticalScrollBar();
    const auto follow = [this, inner] {
        setRange(inner->minimum(), inner->maximum());
        setPageStep(inner->pageStep());
        setSingleStep(inner->singleStep());
        setValue(inner->value());
        // Hidden when there is nothing to scroll, for example a range of 0..0.
        setVisible(inner->maximum() > inner->minimum());
        // Keeps the indicator above the area's other children, such as the viewport, so it is not
        // covered.
        raise();
    };
    connect(inner, &QScrollBar::rangeChanged, this, follow);
    connect(inner, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
    // The two-way link does not loop, because QScrollBar::setValue emits valueChanged only when
    // the value actually changes.
    connect(this, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    area_->installEventFilter(this);
    follow();
    place();
}

bool VelkScrollIndicator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        place();
    return VelkScrollBar::eventFilter(watched, event);
}

void VelkScrollIndicator::place()
{
    // For example, an area 300 px wide gets an edge at x = 291, 9 px wide; in right-to-left
    // layouts visualRect mirrors this to x = 0.
    const QRect edge(area_->width() - thickness, 0, thickness, area_->height());
    setGeometry(QStyle::visualRect(area_->layoutDirection(), area_->rect(), edge));
}

// --- VelkIndicatorScrollArea ---

VelkIndicatorScrollArea::VelkIndicatorScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Parented to the area, which owns it; no pointer is kept.
    new VelkScrollIndicator(this);
}

void VelkIndicatorScrollArea::setContent(QWidget* content)
{
    setWidget(content);
    content->setAutoFillBackground(false);
}
