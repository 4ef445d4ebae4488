/*
 * Gives any widget a glass surface by filtering its events rather than subclassing it. On each
 * paint the filter fills the outline before the widget draws its own content. A transparent child
 * widget strokes the border on top, kept over later children. `refresh()` recomputes the style and
 * both paths from the target's size and the current appearance whenever size, selection or palette
 * changes.
 */
#include "controls/VelkLiquidModifier.h"

#include "controls/VelkPalette.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

// The border is a child laid over the target, so it is drawn after the target and its
// other children.
class VelkLiquidModifier::Border : public QWidget {
public:
    Border(VelkLiquidModifier* owner, QWidget* target) : QWidget(target), owner_(owner)
    {
        setObjectName(QStringLiteral("velkLiquidBorder"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // The border is painted from its owner's cached style and path, so it holds no state of its
    // own.
    void paintEvent(QPaintEvent*) override { owner_->paintBorder(this); }

private:
    VelkLiquidModifier* owner_;
};

VelkLiquidModifier::VelkLiquidModifier(QWidget* target, Outline outline, Styler styler, bool selected)
    : QObject(target), target_(target), outline_(std::move(outline)), styler_(styler), selected_(selected)
{
    // Created as a child of the target at the target's full size, so its coordinates match the
    // target's.
    border_ = new Border(this, target);
    border_->setGeometry(target->rect());
    border_->show();
    target->installEventFilter(this);
    // Fills the style and paths before the first paint.
    refresh();
}

VelkLiquidModifier::~VelkLiquidModifier()
{
    // Removed from a living widget, the surface takes its border along.
    if (target_)
        target_->removeEventFilter(this);
    // `border_` is a QPointer: if the border was already destroyed, this deletes nothing.
    delete border_;
}

QColor VelkLiquidModifier::materialFill(bool lightMode)
{
    return lightMode ? VelkPalette::withOpacity(Qt::white, 0.42) : VelkPalette::withOpacity(Qt::white, 0.06);
}

void VelkLiquidModifier::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    refresh();
}

void VelkLiquidModifier::refresh()
{
    if (!target_)
        return;
    // The appearance is read at each refresh, so a palette change picks up the light or dark
    // style.
    style_ = styler_(selected_, VelkPalette::lightMode());
    const QRectF rect = target_->rect();
    fillPath_ = outline_(rect, 0);
    // For a 0.7-px border the path lies 0.35 px inside the outline.
    borderPath_ = outline_(rect, style_.borderWidth / 2);
    target_->update();
}

bool VelkLiquidModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != target_)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        // Filters see the event before the widget does: the fill goes under its content.
        paintFill();
        break;
    case QEvent::Resize:
        // The border follows the target's new size before the paths are rebuilt for it.
        border_->setGeometry(target_->rect());
        refresh();
        break;
    case QEvent::ChildAdded:
    // Raised at each new child or show so it stays drawn over children added after it.
    case QEvent::Show: border_->raise(); break;
    default:
        if (VelkPalette::changedBy(event))
            refresh();
        break;
    }
    // Never consumes an event: the target still handles each one, its own painting included.
    return false;
}

void VelkLiquidModifier::paintFill()
{
    QPainter p(target_);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(fillPath_, style_.fill);
}

void VelkLiquidModifier::paintBorder(QWidget* on)
{
    QPainter p(on);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style_.border, style_.borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(borderPath_);
}
