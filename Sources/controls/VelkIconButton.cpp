/*
 * Draws one symbol on a small card surface and keeps it current. The card's look is left to the
 * liquid card modifier, which this button feeds only its active state. The symbol is rendered
 * ahead of time as a pixmap in `prepareSymbol()`, again whenever the symbol, active state, palette
 * or screen pixel ratio changes, so `paintEvent()` only places it. The help key is looked up again
 * on each language change.
 */
#include "controls/VelkIconButton.h"

#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkSymbols.h"
#include "store/VelkLanguage.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace {

constexpr int kWidth = 34;
constexpr int kHeight = 32;
constexpr int kSymbolPixelSize = 14;
// Corner radius of the card the button sits on.
constexpr qreal kRadius = 11;

} // namespace

VelkIconButton::VelkIconButton(const QString& symbol, bool active, const QString& help, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), active_(active), help_(help)
{
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus);
    // The modifier is a child of this button and goes with it; the pointer is kept only to change
    // its selection.
    surface_ = velkLiquidSurface(this, kRadius, active_);
    retranslate();
    prepareSymbol();
}

void VelkIconButton::setSymbol(const QString& symbol)
{
    if (symbol == symbol_)
        return;
    symbol_ = symbol;
    prepareSymbol();
}

void VelkIconButton::setActive(bool active)
{
    if (active == active_)
        return;
    // Both the card's selected border and the symbol's colour follow the active state.
    active_ = active;
    surface_->setSelected(active_);
    prepareSymbol();
}

void VelkIconButton::setHelp(const QString& help)
{
    help_ = help;
    retranslate();
}

QColor VelkIconButton::symbolColor(bool active)
{
    return active ? VelkPalette::paleGoldInk() : VelkPalette::withOpacity(VelkPalette::ivory(), 0.8);
}

QSize VelkIconButton::sizeHint() const { return {kWidth, kHeight}; }

void VelkIconButton::retranslate()
{
    // With no help key, the tooltip and accessible name are both empty.
    const QString text = help_.isEmpty() ? QString() : VelkLanguage::text(help_);
    setToolTip(text);
    setAccessibleName(text);
}

void VelkIconButton::prepareSymbol()
{
    // The symbol is drawn at the weight the icon set has; the point size is the text's.
    pixmap_ =
        VelkSymbols::pixmap(symbol_, VelkSymbols::side(kSymbolPixelSize), symbolColor(active_), devicePixelRatioF());
    update();
}

bool VelkIconButton::event(QEvent* event)
{
    // Shown on a screen, or moved to another one: the symbol is rendered for its pixels.
    if ((event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal) &&
        pixmap_.devicePixelRatio() != devicePixelRatioF())
        prepareSymbol();
    return QAbstractButton::event(event);
}

void VelkIconButton::changeEvent(QEvent* event)
{
    // A palette change re-renders the symbol because its colour is read from the current
    // appearance.
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (VelkPalette::changedBy(event))
        prepareSymbol();
}

void VelkIconButton::paintEvent(QPaintEvent*)
{
    if (pixmap_.isNull())
        return;
    QPainter p(this);
    // Pressed, the symbol dims, as plain buttons do.
    if (isDown())
        p.setOpacity(0.6);
    const QSizeF logical = pixmap_.deviceIndependentSize();
    const qreal dpr = pixmap_.devicePixelRatio();
    // Centred, then snapped to whole device pixels so the symbol is not blurred: at ratio 1 a
    // 15-px symbol in the 34-px width lands at 10 rather than 9.5; at ratio 2 it stays at 9.5,
    // which is 19 device pixels.
    const QPointF at(std::round((width() - logical.width()) / 2 * dpr) / dpr,
                     std::round((height() - logical.height()) / 2 * dpr) / dpr);
    p.drawPixmap(at, pixmap_);
}
