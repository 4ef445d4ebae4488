/*
 * Provides the small shared controls: symbol images and buttons, plain text buttons, and labels
 * whose colours follow the appearance. A colour is given as a role, called whenever needed. A
 * palette change makes each control call its role again, so light and dark switch without
 * rebuilding. Symbols are pre-rendered pixmaps, re-rendered on palette or pixel-ratio change and
 * placed on whole device pixels. Labels get event-filter helpers, parented to them: one reapplies
 * the text colour, one keeps alignment on the layout's leading side.
 */
#include "controls/VelkPlainControls.h"

#include "controls/VelkFont.h"
#include "controls/VelkPalette.h"
#include "controls/VelkSymbols.h"
#include "store/VelkLanguage.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <cmath>
#include <functional>

namespace {

// Keeps a widget's colours in step with the appearance: `apply` runs now and after
// every palette change that reaches the widget.
class AppearanceFollower : public QObject {
public:
    AppearanceFollower(QWidget* target, std::function<void(QWidget*)> apply) : QObject(target), apply_(std::move(apply))
    {
        setObjectName(name());
        target->installEventFilter(this);
        // Applied once now, so the widget has its colours before any palette change arrives.
        apply_(target);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Applying sets the widget's own palette, which comes back here as a palette
        // change; apply() leaves an unchanged palette alone, so that one ends here.
        if (VelkPalette::changedBy(event))
            apply_(static_cast<QWidget*>(watched));
        // Never consumes the event, so the widget handles its palette change too.
        return false;
    }

public:
    static QString name() { return QStringLiteral("velkAppearanceFollower"); }

private:
    std::function<void(QWidget*)> apply_;
};

void setRole(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    // Leaving an equal colour untouched is what stops the palette-change loop that setting the
    // palette starts.
    if (widget->palette().color(role) == colour)
        return;
    QPalette p = widget->palette();
    p.setColor(role, colour);
    widget->setPalette(p);
}

} // namespace

VelkSymbolPixmap::VelkSymbolPixmap(QString symbol, qreal fontPixelSize, VelkColourRole role)
    : symbol_(std::move(symbol)), side_(VelkSymbols::side(fontPixelSize)), colour_(role)
{
}

QSize VelkSymbolPixmap::size() const
{
    // Rounded up to whole pixels: a side of 15.4 gives a 16 × 16 size.
    const int s = int(std::ceil(side_));
    return {s, s};
}

bool VelkSymbolPixmap::set(const QString& symbol, VelkColourRole role)
{
    // Returns whether anything changed, so callers re-render only then.
    if (symbol == symbol_ && role == colour_)
        return false;
    symbol_ = symbol;
    colour_ = role;
    return true;
}

void VelkSymbolPixmap::render(const QWidget& on)
{
    // Rendered for the widget's current pixel ratio; the role is called here, so the colour is the
    // one of this moment.
    pixmap_ = VelkSymbols::pixmap(symbol_, side_, colour_(), on.devicePixelRatioF());
}

bool VelkSymbolPixmap::follow(const QEvent* event, const QWidget& on)
{
    const bool screen = event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal;
    // Re-renders on any palette change, and on show or screen change only if the pixel ratio
    // differs from the pixmap's.
    if (!VelkPalette::changedBy(event) && !(screen && pixmap_.devicePixelRatio() != on.devicePixelRatioF()))
        return false;
    render(on);
    return true;
}

void VelkSymbolPixmap::paint(QPainter& painter, const QRectF& box) const
{
    if (pixmap_.isNull())
        return;
    const QSizeF logical = pixmap_.deviceIndependentSize();
    const qreal dpr = pixmap_.devicePixelRatio();
    // Centred in `box`, then rounded to whole device pixels: with ratio 1.5 and a 2.5-px offset,
    // 3.75 device pixels become 4, so the symbol sits at 2.667.
    painter.drawPixmap(QPointF(std::round((box.left() + (box.width() - logical.width()) / 2) * dpr) / dpr,
                               std::round((box.top() + (box.height() - logical.height()) / 2) * dpr) / dpr),
                       pixmap_);
}

VelkSymbolImage::VelkSymbolImage(const QString& symbol, qreal fontPixelSize, VelkColourRole colour, QWidget* parent)
    : QWidget(parent), symbol_(symbol, fontPixelSize, colour)
{
    // Pure decoration: clicks reach whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    symbol_.render(*this);
}

void VelkSymbolImage::setSymbol(const QString& symbol)
{
    // The colour role is passed back unchanged so only the symbol can differ.
    if (symbol_.set(symbol, symbol_.colour())) {
        symbol_.render(*this);
        update();
    }
}

void VelkSymbolImage::setColour(VelkColourRole colour)
{
    if (symbol_.set(symbol_.symbol(), colour)) {
        symbol_.render(*this);
        update();
    }
}

bool VelkSymbolImage::event(QEvent* event)
{
    if (symbol_.follow(event, *this))
        update();
    return QWidget::event(event);
}

void VelkSymbolImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    symbol_.paint(p, rect());
}

VelkSymbolButton::VelkSymbolButton(const QString& symbol, qreal fontPixelSize, VelkColourRole role, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol, fontPixelSize, role)
{
    setFocusPolicy(Qt::NoFocus);
    // The button is exactly the symbol's rounded-up square, so the optional circle fills the same
    // square.
    setFixedSize(symbol_.size());
    symbol_.render(*this);
}

void VelkSymbolButton::setSymbol(const QString& symbol, VelkColourRole role)
{
    if (symbol_.set(symbol, role)) {
        symbol_.render(*this);
        update();
    }
}

void VelkSymbolButton::setCircle(VelkColourRole circle)
{
    circleRole_ = circle;
    // A null role clears the circle: an invalid colour is never painted.
    circle_ = circleRole_ ? circleRole_() : QColor();
    update();
}

bool VelkSymbolButton::event(QEvent* event)
{
    // The circle's colour is refreshed before the symbol so both show the new appearance at the
    // next paint.
    if (VelkPalette::changedBy(event) && circleRole_)
        circle_ = circleRole_();
    if (symbol_.follow(event, *this))
        update();
    return QAbstractButton::event(event);
}

void VelkSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (isDown())
        p.setOpacity(0.6);
    if (circle_.isValid()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(circle_);
        // The circle is drawn under the symbol, both dimmed alike while pressed.
        p.drawEllipse(QRectF(rect()));
    }
    symbol_.paint(p, rect());
}

VelkPlainTextButton::VelkPlainTextButton(const QString& key, const QFont& font, VelkColourRole colour, QWidget* parent)
    : QAbstractButton(parent), key_(key), colour_(colour)
{
    setFont(font);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The colour is resolved now and again only on palette changes, not at each paint.
    paint_ = colour_();
    retranslate();
}

void VelkPlainTextButton::retranslate()
{
    // The key is looked up in the chosen language each time, so a language change brings new
    // words.
    setText(VelkLanguage::text(key_));
    setAccessibleName(text());
    // The new text may be wider or narrower, so the layout is asked to resize the button.
    updateGeometry();
    update();
}

QSize VelkPlainTextButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    // Exactly the text's size, rounded up, with no padding.
    return {int(std::ceil(fm.horizontalAdvance(text()))), int(std::ceil(fm.height()))};
}

void VelkPlainTextButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (VelkPalette::changedBy(event)) {
        paint_ = colour_();
        update();
    }
}

void VelkPlainTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setLayoutDirection(layoutDirection()); // mixed-direction titles read in the panel's direction
    // Disabled wins over pressed: 0.45 when disabled, 0.6 when pressed and enabled.
    if (isDown() || !isEnabled())
        p.setOpacity(isEnabled() ? 0.6 : 0.45);
    p.setPen(paint_);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

namespace {

// The text colour a widget follows; one a widget.
class TextColourFollower : public AppearanceFollower {
public:
    TextColourFollower(QWidget* target, VelkColourRole colour)
        : AppearanceFollower(target,
                             [colour](QWidget* w) {
                                 // Both roles are set so the colour holds whether the widget draws
                                 // with WindowText or Text.
                                 setRole(w, QPalette::WindowText, colour());
                                 setRole(w, QPalette::Text, colour());
                             }),
          colour_(colour)
    {
        // The derived name replaces the base one, so `velkSetTextColour()` finds this follower by
        // it.
        setObjectName(name());
    }
    static QString name() { return QStringLiteral("velkTextColour"); }
    VelkColourRole colour() const { return colour_; }

private:
    VelkColourRole colour_;
};

} // namespace

void velkSetTextColour(QWidget* widget, VelkColourRole colour)
{
    // A widget has one text colour: a new one replaces the last, the same one stays.
    if (auto* old = static_cast<TextColourFollower*>(
            widget->findChild<QObject*>(TextColourFollower::name(), Qt::FindDirectChildrenOnly))) {
        if (old->colour() == colour)
            return;
        // The filter is removed before deletion so the old colour is not applied again.
        widget->removeEventFilter(old);
        delete old;
    }
    // The new follower applies its colour at once.
    new TextColourFollower(widget, colour);
}

namespace {

// Keeps a label's lines on the leading side of the layout, also when its text runs the
// other way (an English message in an Arabic panel): Qt would align such text by its
// own direction. A centred label stays centred.
class LeadingAligner : public QObject {
public:
    explicit LeadingAligner(QLabel* label) : QObject(label)
    {
        label->installEventFilter(this);
        align(label);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            align(static_cast<QLabel*>(watched));
        return false;
    }

private:
    static void align(QLabel* label)
    {
        const Qt::Alignment current = label->alignment();
        // A label centred on purpose keeps its centring in either direction.
        if (current & Qt::AlignHCenter)
            return;
        const Qt::Alignment side = label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        // AlignAbsolute keeps Qt from mirroring or reinterpreting the side: in a right-to-left
        // panel the text sits right whatever its own direction; the vertical bits are kept.
        label->setAlignment(side | Qt::AlignAbsolute | (current & Qt::AlignVertical_Mask));
    }
};

} // namespace

QLabel* velkLabel(const QFont& font, VelkColourRole colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFont(font);
    // Its own text colour, also inside a button (whose children would draw in ButtonText).
    label->setForegroundRole(QPalette::WindowText);
    // The follower and the aligner below are children of the label and are freed with it.
    velkSetTextColour(label, colour);
    new LeadingAligner(label);
    return label;
}

QLabel* velkWrappingLabel(const QFont& font, VelkColourRole colour, QWidget* parent)
{
    QLabel* label = velkLabel(font, colour, parent);
    label->setWordWrap(true);
    // The horizontal bits the aligner chose, AlignAbsolute among them, are kept; vertical becomes
    // top so wrapped lines start from the top.
    label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    return label;
}

QLabel* velkEmptyText(QWidget* parent)
{
    QLabel* label = velkLabel(VelkFont::system(11), &VelkPalette::muted, parent);
    label->setObjectName(QStringLiteral("emptyText"));
    // Set after the aligner ran, so its later direction changes leave this centring alone.
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return label;
}

void velkPrepareScrollArea(QAbstractScrollArea* area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Neither the area nor its viewport fills a background, so the surface behind shows through.
    area->viewport()->setAutoFillBackground(false);
    area->setAutoFillBackground(false);
}
