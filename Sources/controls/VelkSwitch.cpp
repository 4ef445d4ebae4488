/*
 * Draws a checkable button as a pill track with a sliding knob, optionally led by a translated
 * label. A click, Space or setChecked emits toggled, and slideTo then either sets knob_ at once or
 * eases it with a lazily made animation. Each change of knob_, size or direction goes through
 * placeParts, which caches the track, knob and text rectangles that paintEvent draws from.
 * retranslate and recolour refresh the cached text and colours; the constructor calls both, and
 * changeEvent calls them again on language or palette changes.
 */
#include "controls/VelkSwitch.h"

#include "controls/VelkFont.h"
#include "controls/VelkPalette.h"
#include "store/VelkLanguage.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace {

// Gap in pixels between the label and the track; sizeHint and placeParts both count it, so the
// hint and the layout agree.
constexpr qreal kLabelSpacing = 8;
// The knob sits this far inside the track on every side; a small 32 × 18 track gets a 15 px knob.
constexpr qreal kKnobInset = 1.5;
constexpr int kSlideMs = 150;

} // namespace

VelkSwitch::VelkSwitch(const QString& label, Size size, QWidget* parent)
    : QAbstractButton(parent), label_(label), size_(size)
{
    // Checkable, so QAbstractButton flips the checked state on click and Space and emits toggled,
    // which drives the slide.
    setCheckable(true);
    // Tab only: a mouse click toggles the switch without moving keyboard focus here.
    setFocusPolicy(Qt::TabFocus);
    setFont(VelkFont::system(size == Size::small ? 11 : 9));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A switch that is not visible jumps straight to its end, so one set before it is shown
    // appears already in place rather than sliding.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { slideTo(on, isVisible()); });
    // Both must run before the first paint, since paintEvent only reads the cached text_ and
    // colours.
    retranslate();
    recolour();
}

void VelkSwitch::setLabel(const QString& label)
{
    label_ = label;
    retranslate();
}

QSizeF VelkSwitch::trackSize(Size size) { return size == Size::small ? QSizeF(32, 18) : QSizeF(26, 15); }

QColor VelkSwitch::trackColor(bool on)
{
    // The off track is the contrast colour at 14% opacity, faint on either appearance.
    return on ? VelkPalette::goldInk() : VelkPalette::withOpacity(VelkPalette::contrast(), 0.14);
}

QSize VelkSwitch::sizeHint() const
{
    const QSizeF track = trackSize(size_);
    qreal w = track.width();
    qreal h = track.height();
    // With no label the hint is the track alone.
    if (!text_.isEmpty()) {
        const QFontMetricsF fm(font());
        // Whole pixels: a small switch whose label measures 50.3 px gets a width of 32 + 51 + 8 =
        // 91, and a height of the larger of 18 and the font's height.
        w += std::ceil(fm.horizontalAdvance(text_)) + kLabelSpacing;
        h = std::max(h, std::ceil(fm.height()));
    }
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void VelkSwitch::retranslate()
{
    // An empty label is never looked up, so text_ stays empty and no label space is reserved.
    text_ = label_.isEmpty() ? QString() : VelkLanguage::text(label_);
    setAccessibleName(text_);
    // sizeHint depends on text_, so the layout must ask again.
    updateGeometry();
    placeParts();
    update();
}

void VelkSwitch::recolour()
{
    // Colours are cached here rather than read at each paint; changeEvent refreshes them when the
    // palette changes.
    onColour_ = trackColor(true);
    offColour_ = trackColor(false);
    offBorder_ = VelkPalette::withOpacity(VelkPalette::contrast(), 0.1);
    textColour_ = VelkPalette::ivory();
    update();
}

void VelkSwitch::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        placeParts();
    } else if (VelkPalette::changedBy(event)) {
        recolour();
    }
}

void VelkSwitch::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    // The ring shows where the keyboard is, not that the window was activated.
    const Qt::FocusReason reason = event->reason();
    focusRing_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    update();
}

void VelkSwitch::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    // Cleared on every focus loss, so focus coming back by mouse shows no leftover ring.
    focusRing_ = false;
    update();
}

bool VelkSwitch::hitButton(const QPoint& pos) const
{
    // The label toggles it too, as a switch's label does.
    return rect().contains(pos);
}

void VelkSwitch::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeParts();
}

void VelkSwitch::slideTo(bool on, bool animated)
{
    const qreal target = on ? 1 : 0;
    if (!animated) {
        // Stopping a running slide keeps a late valueChanged from moving the knob away from the
        // target.
        if (slide_)
            slide_->stop();
        knob_ = target;
        placeParts();
        update();
        return;
    }
    if (!slide_) {
        // Made once, owned by the widget, and reused for every later toggle.
        slide_ = new QVariantAnimation(this);
        slide_->setDuration(kSlideMs);
        slide_->setEasingCurve(QEasingCurve::OutCubic);
        connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            knob_ = v.toReal();
            placeParts();
            update();
        });
    }
    slide_->stop();
    // Starting from the current knob_ means a toggle in mid-slide turns back from where the knob
    // is, e.g. from 0.4 down to 0, not from an end.
    slide_->setStartValue(knob_);
    slide_->setEndValue(target);
    slide_->start();
}

void VelkSwitch::placeParts()
{
    const QSizeF track = trackSize(size_);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The track is centred vertically when a taller label makes the widget higher than the track.
    const qreal y = (height() - track.height()) / 2;
    // The label leads, the switch trails.
    const qreal trackX = rtl ? 0 : width() - track.width();
    trackRect_ = QRectF(trackX, y, track.width(), track.height());
    textRect_ = rtl ? QRectF(track.width() + kLabelSpacing, 0, width() - track.width() - kLabelSpacing, height())
                    : QRectF(0, 0, width() - track.width() - kLabelSpacing, height());
    const qreal d = track.height() - 2 * kKnobInset;
    // Small switch at width 91: track x 59, knob 15 px, travel 32 − 3 − 15 = 14, so knob_ 1 puts
    // its left edge at 59 + 1.5 + 14 = 74.5 and its right edge 1.5 px inside the track's right
    // end.
    const qreal travel = track.width() - 2 * kKnobInset - d;
    // In right-to-left the track is at the left and the offset is mirrored, so "on" still puts the
    // knob at the trailing end.
    const qreal offset = rtl ? (1 - knob_) * travel : knob_ * travel;
    knobRect_ = QRectF(trackRect_.left() + kKnobInset + offset, trackRect_.top() + kKnobInset, d, d);
}

void VelkSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One opacity dims the label, track and knob together.
    if (!isEnabled())
        p.setOpacity(0.45);

    if (!text_.isEmpty()) {
        p.setPen(textColour_);
        p.setFont(font());
        // Leading alignment starts the label at the reading side; it is elided with an ellipsis
        // when narrower than its hint.
        p.drawText(textRect_, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                   QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, textRect_.width()));
    }

    // The track blends from off to on as the knob travels.
    const qreal r = trackRect_.height() / 2;
    QColor fill = offColour_;
    // Each channel, alpha included, moves linearly; at knob_ 0.5 every channel is halfway from off
    // to on.
    if (knob_ > 0) {
        const auto mix = [this](float a, float b) { return a + (b - a) * float(knob_); };
        fill =
            QColor::fromRgbF(mix(offColour_.redF(), onColour_.redF()), mix(offColour_.greenF(), onColour_.greenF()),
                             mix(offColour_.blueF(), onColour_.blueF()), mix(offColour_.alphaF(), onColour_.alphaF()));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(trackRect_, r, r);
    // A keyboard focus ring inside the track; a hairline keeps the off track visible.
    const QColor edge = focusRing_ ? VelkPalette::withOpacity(VelkPalette::paleGoldInk(), 0.8) : offBorder_;
    const qreal edgeWidth = focusRing_ ? 1.2 : 0.6;
    // The hairline shows only until the knob is fully on, where the gold fill needs no edge; the
    // focus ring shows in any state.
    if (focusRing_ || knob_ < 1) {
        p.setPen(QPen(edge, edgeWidth));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen width so the stroke lies wholly within the track rectangle.
        const QRectF inner = trackRect_.adjusted(edgeWidth / 2, edgeWidth / 2, -edgeWidth / 2, -edgeWidth / 2);
        p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    }

    // A faint dark outline keeps the white knob visible on a light off track.
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(knobRect_);
}
