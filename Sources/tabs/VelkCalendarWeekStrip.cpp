/*
 * Builds the calendar's week strip. Each day button stacks a weekday label, a day number and a
 * busy dot on a glass face, and lays a ring widget over it for the current day. The strip keeps
 * one button per card it is given and reports a click as that card's day. present() compares each
 * value with the last card, so labels, tooltip, colours and font change only when their values do.
 * The face and ring are children sized to the button, and both let mouse events through to it;
 * hitButton then limits clicks to the rounded outline.
 */
#include "tabs/VelkCalendarWeekStrip.h"

#include "controls/VelkFont.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkRoundedShape.h"
#include "tabs/VelkCalendarControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Both size hints return this height, and the vertical policy is Fixed, so a card is always this
// tall whatever room the layout offers.
constexpr int kHeight = 53;
// One radius serves the glass surface, the ring path and the hit test, so the clickable area
// follows the drawn outline.
constexpr qreal kRadius = 11;
constexpr int kStripSpacing = 7;
// The dot keeps this size even when unfilled, so the number sits at the same height on busy and
// free days.
constexpr int kDot = 4;

} // namespace

// The busy dot: gold, or nothing while keeping its place.
class VelkCalendarDayButton::Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("busyDot"));
        setFixedSize(kDot, kDot);
    }
    void setFilled(bool filled)
    {
        // Repaints only on a real change, so presenting the same card again costs no redraw.
        if (filled != filled_) {
            filled_ = filled;
            update();
        }
    }
    bool filled() const { return filled_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!filled_)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(VelkPalette::goldInk());
        p.drawEllipse(QRectF(rect()));
    }

private:
    bool filled_ = false;
};

// The current day's ring, stroked inside the card's outline, over the card and its border.
class VelkCalendarDayButton::Ring : public QWidget {
public:
    explicit Ring(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("todayRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setShown(bool shown)
    {
        if (shown != shown_) {
            shown_ = shown;
            update();
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The path is built only on resize and cached for painting. The rect is inset by half a
        // pixel and the radius cut by 0.5, so a 1-pixel pen centred on the path stays inside the
        // widget: on a 40×53 card the path runs from (0.5,0.5) to (39.5,52.5).
        path_ = VelkRoundedShape(kRadius - 0.5).path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!shown_)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Faded, the ring would vanish into a light card.
        p.setPen(QPen(VelkPalette::lightMode() ? VelkPalette::goldInk()
                                               : VelkPalette::withOpacity(VelkPalette::gold(), 0.55),
                      1));
        p.drawPath(path_);
    }

private:
    bool shown_ = false;
    QPainterPath path_;
};

VelkCalendarDayButton::VelkCalendarDayButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("dayButton"));
    setFocusPolicy(Qt::NoFocus);
    // With an Ignored horizontal policy, the strip's equal stretch factors set the width, not the
    // label text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    face_ = new QWidget(this);
    // The face only draws; presses pass through it, so clicked fires anywhere on the card.
    face_->setAttribute(Qt::WA_TransparentForMouseEvents);
    surface_ = velkLiquidSurface(face_, kRadius, false);
    weekday_ = velkLabel(VelkFont::system(10, QFont::Medium), &VelkPalette::muted, face_);
    weekday_->setObjectName(QStringLiteral("weekday"));
    number_ = velkLabel(VelkFont::system(17, QFont::Medium), &VelkPalette::ivory, face_);
    number_->setObjectName(QStringLiteral("dayNumber"));
    dot_ = new Dot(face_);
    for (QLabel* label : {weekday_, number_})
        label->setAlignment(Qt::AlignCenter);

    auto* column = new QVBoxLayout(face_);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(3);
    column->addStretch();
    column->addWidget(weekday_, 0, Qt::AlignHCenter);
    column->addWidget(number_, 0, Qt::AlignHCenter);
    column->addWidget(dot_, 0, Qt::AlignHCenter);
    column->addStretch();

    // Created after the face, so as the later sibling it stacks above the face and its labels.
    ring_ = new Ring(this);
    // Applies the styling of the default card (not selected, not today) before any present().
    recolour();
}

void VelkCalendarDayButton::present(const VelkCalendarDayCard& card)
{
    // Worked out before card_ is overwritten. Colours and font depend only on these two flags, so
    // other changes skip recolour().
    const bool restyle = card.selected != card_.selected || card.today != card_.today;
    card_ = card;
    if (weekday_->text() != card.weekday)
        weekday_->setText(card.weekday);
    if (number_->text() != card.number)
        number_->setText(card.number);
    if (toolTip() != card.tooltip) {
        setToolTip(card.tooltip);
        setAccessibleName(card.tooltip);
    }
    surface_->setSelected(card.selected);
    dot_->setFilled(card.busy);
    ring_->setShown(card.today);
    if (restyle)
        recolour();
}

void VelkCalendarDayButton::recolour()
{
    velkSetTextColour(weekday_,
                      card_.selected ? VelkColourRole(&VelkPalette::paleGoldInk) : VelkColourRole(&VelkPalette::muted));
    velkSetTextColour(number_,
                      card_.selected ? VelkColourRole(&VelkPalette::paleGoldInk) : VelkColourRole(&VelkPalette::ivory));
    // Bold marks the current day. The font is compared first so the label is not re-laid out on
    // every present().
    const QFont numberFont = VelkFont::system(17, card_.today ? QFont::Bold : QFont::Medium);
    if (number_->font() != numberFont)
        number_->setFont(numberFont);
}

QSize VelkCalendarDayButton::sizeHint() const
{
    // The wider label plus 8 pixels; labels 22 and 19 wide give 30×53. The Ignored policy makes
    // this advisory only.
    return {std::max(weekday_->sizeHint().width(), number_->sizeHint().width()) + 8, kHeight};
}

// A zero minimum width lets seven cards squeeze into any width the strip has.
QSize VelkCalendarDayButton::minimumSizeHint() const { return {0, kHeight}; }

void VelkCalendarDayButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Text colours and the number's font are re-applied whenever VelkPalette::changedBy counts the
    // event as a palette change.
    if (VelkPalette::changedBy(event))
        recolour();
}

bool VelkCalendarDayButton::hitButton(const QPoint& pos) const
{
    // Points outside the rounded corners do not click. The half-pixel shift tests each pixel's
    // centre against the path.
    return VelkRoundedShape(kRadius).path(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void VelkCalendarDayButton::paintEvent(QPaintEvent*)
{
    // The face and the ring draw everything.
}

void VelkCalendarDayButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    face_->setGeometry(rect());
    // Both overlays cover the whole button, so the ring's resizeEvent rebuilds its path on every
    // resize.
    ring_->setGeometry(rect());
}

VelkCalendarWeekStrip::VelkCalendarWeekStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("weekStrip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kStripSpacing);
}

void VelkCalendarWeekStrip::present(const QList<VelkCalendarDayCard>& cards)
{
    // The constructor installed a QHBoxLayout, so this cast holds.
    auto* row = static_cast<QHBoxLayout*>(layout());
    while (buttons_.size() < cards.size()) {
        auto* button = new VelkCalendarDayButton(this);
        // The lambda reads the button's card at click time, so a reused button reports the day it
        // shows now.
        connect(button, &QAbstractButton::clicked, this, [this, button] { emit dayChosen(button->card().day); });
        // An equal stretch of 1 on every button is what splits the width evenly.
        row->addWidget(button, 1);
        buttons_.append(button);
    }
    while (buttons_.size() > cards.size())
        delete buttons_.takeLast();
    // Buttons are reused by position; only the count changes above, so a new week repaints the
    // existing cards.
    for (qsizetype i = 0; i < cards.size(); ++i)
        buttons_[i]->present(cards[i]);
}
