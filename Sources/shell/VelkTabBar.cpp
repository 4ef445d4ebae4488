/*
 * Builds the tab row: one button per tab, each drawing its symbol and title in a colour that fades
 * between muted and pale gold, all inside a scroll area that moves sideways. A click marks the
 * next refresh as animated, tells the store, then emits tabChosen. The store's selectedTabChanged,
 * through the coalescer, calls refresh, which sets every button's selection and scrolls the
 * selected one into view when the change came from elsewhere. Show and language changes queue
 * showSelected, which scrolls again from zero once layout settles. A filter on the viewport turns
 * wheel motion into sideways scrolling.
 */
#include "shell/VelkTabBar.h"

#include "controls/VelkFont.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkLiquidGroup.h"
#include "controls/VelkPalette.h"
#include "controls/VelkSymbols.h"
#include "shell/VelkExpandedView.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

namespace {

constexpr int kTabSpacing = 4;
// Space at each end of a button, before the symbol and after the title; sizeHint counts it twice.
constexpr int kTabPadding = 10;
constexpr int kTabLabelSpacing = 6;
// Handed to VelkSymbols::side, whose result is the square side used for layout, painting and the
// rendered pixmaps alike.
constexpr int kTabSymbolPixelSize = 11;
constexpr int kTabSelectionMs = 170;

// A tab button as a screen reader knows it: a page tab, selected while its tab shows.
class VelkTabButtonAccessible : public QAccessibleWidget {
public:
    // The button is reported with the PageTab role rather than as a plain push button.
    explicit VelkTabButtonAccessible(VelkTabButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}

    // Reads the selected flag from the button each time a screen reader asks, so it follows
    // setSelected without a cached copy.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = static_cast<VelkTabButton*>(widget())->selected();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Only the press action is offered; any other action name is ignored.
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<VelkTabButton*>(widget())->click();
    }
};

// Answers only for VelkTabButton objects; returning nullptr lets Qt fall back to its other
// factories for every other class.
QAccessibleInterface* tabButtonAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("VelkTabButton"))
        return new VelkTabButtonAccessible(static_cast<VelkTabButton*>(object));
    return nullptr;
}

} // namespace

// --- tab button ---

VelkTabButton::VelkTabButton(VelkTab tab, QWidget* parent) : QAbstractButton(parent), tab_(tab)
{
    // A function-local static, so the factory is installed once, by the first button built,
    // however many buttons follow.
    static const bool accessible = [] {
        QAccessible::installFactory(tabButtonAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("tab.") + tab.rawValue());
    setProperty("tab", tab.rawValue());
    // With NoFocus the buttons never take keyboard focus, neither on click nor by tabbing.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(VelkFont::system(10, QFont::DemiBold));
    // The English title, as it is, whatever the language.
    setToolTip(tab.rawValue());
    // The liquid surface's selection is kept in step with selected_ in setSelected.
    surface_ = velkLiquidSurface(this, 10, false);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(kTabSelectionMs);
    fade_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        update();
    });
    renderSymbols();
    retranslate();
}

void VelkTabButton::setSelected(bool selected, bool animated)
{
    // A repeated value returns early, so no accessibility event is sent and a running fade is not
    // restarted.
    if (selected == selected_)
        return;
    selected_ = selected;
    surface_->setSelected(selected);
    // The selection change is announced only while an assistive client is active.
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    // Stopping first lets the new fade start from the current progress_: a fade halted at 0.4 runs
    // back from 0.4 to 0 over the full kTabSelectionMs, without a jump.
    fade_->stop();
    const qreal target = selected ? 1 : 0;
    if (animated) {
        fade_->setStartValue(progress_);
        fade_->setEndValue(target);
        fade_->start();
    } else {
        progress_ = target;
        update();
    }
}

void VelkTabButton::retranslate()
{
    // Looks up the translated title by the tab's raw value. Titles wider than maximumTitleWidth
    // are cut with a right ellipsis, so one long translation cannot widen the row without bound.
    title_ = VelkLanguage::text(tab_.rawValue());
    setAccessibleName(title_);
    const QFontMetricsF fm(font());
    shownTitle_ = fm.horizontalAdvance(title_) <= maximumTitleWidth
                      ? title_
                      : fm.elidedText(title_, Qt::ElideRight, maximumTitleWidth);
    // updateGeometry makes the row's layout ask sizeHint again, because the title width has
    // changed.
    updateGeometry();
    update();
}

void VelkTabButton::renderSymbols()
{
    // Both colours are rendered once; paintEvent crossfades the two pixmaps rather than
    // recolouring on each frame.
    const qreal side = VelkSymbols::side(kTabSymbolPixelSize);
    mutedSymbol_ = VelkSymbols::pixmap(tab_.symbol(), side, VelkPalette::muted(), devicePixelRatioF());
    goldSymbol_ = VelkSymbols::pixmap(tab_.symbol(), side, VelkPalette::paleGoldInk(), devicePixelRatioF());
}

QSize VelkTabButton::sizeHint() const
{
    // Width is both paddings, plus the symbol side, plus the label spacing, plus the title, each
    // rounded up. With a side of 12 and a title of 40.3 that is 20 + 12 + 6 + 41 = 79.
    const qreal text = std::ceil(QFontMetricsF(font()).horizontalAdvance(shownTitle_));
    const qreal side = std::ceil(VelkSymbols::side(kTabSymbolPixelSize));
    return {int(kTabPadding * 2 + side + kTabLabelSpacing + text), height};
}

bool VelkTabButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LanguageChange: retranslate(); break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        renderSymbols();
        update();
        break;
    case QEvent::Show:
    case QEvent::ScreenChangeInternal:
        // Re-renders only when the screen's device pixel ratio differs from the one the cached
        // pixmaps were made for, as when the panel moves from a 1x to a 2x screen.
        if (goldSymbol_.devicePixelRatio() != devicePixelRatioF())
            renderSymbols();
        break;
    default: break;
    }
    return QAbstractButton::event(event);
}

void VelkTabButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressing dims the whole button; the symbol opacities below multiply with this 0.6.
    if (isDown())
        p.setOpacity(0.6);
    const qreal side = std::ceil(VelkSymbols::side(kTabSymbolPixelSize));
    const qreal text = std::ceil(QFontMetricsF(font()).horizontalAdvance(shownTitle_));
    // Symbol then title from the leading edge, mirrored right to left.
    QRectF symbolBox(kTabPadding, (height - side) / 2, side, side);
    QRectF textBox(kTabPadding + side + kTabLabelSpacing, 0, text, height);
    if (layoutDirection() == Qt::RightToLeft) {
        // Right to left, the symbol's right edge sits one padding from the right edge, and the
        // title ends one label spacing before the symbol.
        symbolBox.moveRight(width() - kTabPadding);
        textBox.moveRight(symbolBox.left() - kTabLabelSpacing);
    }
    const qreal dpr = devicePixelRatioF();
    // Draws at the given fraction of the current opacity, then restores it. Null pixmaps and zero
    // opacity are skipped.
    const auto drawSymbol = [&](const QPixmap& pixmap, qreal opacity) {
        if (pixmap.isNull() || opacity <= 0)
            return;
        const qreal before = p.opacity();
        p.setOpacity(before * opacity);
        const QSizeF logical = pixmap.deviceIndependentSize();
        // Centred in its box and snapped to the device pixel grid, which keeps the bitmap crisp.
        // At dpr 2, an x of 10.3 becomes round(20.6) / 2 = 10.5.
        p.drawPixmap(QPointF(std::round((symbolBox.left() + (side - logical.width()) / 2) * dpr) / dpr,
                             std::round((symbolBox.top() + (side - logical.height()) / 2) * dpr) / dpr),
                     pixmap);
        p.setOpacity(before);
    };
    // A crossfade: at progress_ 0.3 the muted symbol draws at 0.7 opacity and the gold one at 0.3.
    drawSymbol(mutedSymbol_, 1 - progress_);
    drawSymbol(goldSymbol_, progress_);
    p.setPen(VelkPalette::mix(VelkPalette::muted(), VelkPalette::paleGoldInk(), progress_));
    // Auto direction lets a title's own script decide its bidi layout, whatever the widget's
    // direction.
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextSingleLine, shownTitle_);
}

// --- tab bar ---

VelkTabBar::VelkTabBar(VelkStore& store, QWidget* parent) : QScrollArea(parent), store_(store)
{
    setObjectName(QStringLiteral("tabBar"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not widget-resizable: the row keeps the size its fixed-size layout gives it, which can be
    // wider than the viewport, so it scrolls.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("navigation"));
    auto* stack = new QHBoxLayout(row);
    // The side paddings scroll with the buttons.
    stack->setContentsMargins(VelkExpandedView::sidePadding, 0, VelkExpandedView::sidePadding, 0);
    stack->setSpacing(kTabSpacing);
    stack->setSizeConstraint(QLayout::SetFixedSize);
    for (VelkTab tab : VelkTab::allCases()) {
        auto* button = new VelkTabButton(tab, row);
        stack->addWidget(button, 0, Qt::AlignVCenter);
        buttons_.append(button);
        // animateNext_ is set before the store is told, so the refresh that the store's change
        // triggers sees it and animates the fade.
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            animateNext_ = true;
            store_.setSelectedTab(tab);
            emit tabChosen(tab);
        });
    }
    setWidget(velkLiquidGroup(row, 6));
    row->setAutoFillBackground(false); // the scroll view gave it a fill of its own
    // Wheel events reach the viewport, not the scroll area, so the filter is installed there.
    viewport()->installEventFilter(this);

    // Store changes reach refresh through the coalescer; the direct call sets the initial
    // selection at once.
    coalescer_ = new RefreshCoalescer([this] { refresh(); }, this);
    coalescer_->watch(&store_, &VelkStore::selectedTabChanged);
    refresh();
}

void VelkTabBar::refresh()
{
    const VelkTab selected = store_.selectedTab();
    // The flag is consumed once, so any refresh not caused by a click snaps without animation.
    const bool animated = animateNext_;
    animateNext_ = false;
    for (VelkTabButton* button : std::as_const(buttons_))
        button->setSelected(button->tab() == selected, animated);
    // Chosen elsewhere (a preview card, a file drag, the menu), the tab is brought
    // into view, where the row has its final size and places.
    if (!animated)
        reveal(buttons_.at(int(VelkTab::Case(selected))));
}

void VelkTabBar::showSelected()
{
    // While hidden, widths are not final, so nothing is scrolled; the queued call after Show
    // covers it.
    if (!isVisible())
        return;
    // From the row's start: the selected tab where it stands unscrolled, else just at the
    // far edge of the band.
    QScrollBar* bar = horizontalScrollBar();
    // Scrolling to zero first lets reveal move only as far as the selected tab needs, measured
    // from the row's start.
    bar->setValue(0);
    reveal(buttons_.at(int(VelkTab::Case(store_.selectedTab()))));
}

void VelkTabBar::showSelectedLater()
{
    // After the row has been laid out again (titles change size with the language) and
    // the band has its final width.
    QMetaObject::invokeMethod(this, &VelkTabBar::showSelected, Qt::QueuedConnection);
}

bool VelkTabBar::event(QEvent* event)
{
    // Both events can change the row's width or the band's width, so the reveal waits until layout
    // has settled.
    if (event->type() == QEvent::Show || event->type() == QEvent::LanguageChange)
        showSelectedLater();
    return QScrollArea::event(event);
}

void VelkTabBar::reveal(QWidget* button)
{
    // Activating the layout first makes the button positions and the row width current before they
    // are measured.
    widget()->layout()->activate();
    // The part of the row in sight, as a span from its left edge. Right to left, the
    // scroll bar counts from the right end.
    const int row = widget()->width(), sight = viewport()->width();
    QScrollBar* bar = horizontalScrollBar();
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // left is the row coordinate of the visible span's left edge. Mirrored, with a row of 900, a
    // sight of 600 and a value of 100, left is 900 - 600 - 100 = 200.
    int left = mirrored ? row - sight - bar->value() : bar->value();
    // The button's span is widened by the side padding on each side, so a revealed tab keeps the
    // same margin as the ends of the row.
    const int from = button->x() - VelkExpandedView::sidePadding,
              to = button->x() + button->width() + VelkExpandedView::sidePadding;
    // Scrolls only as far as needed. With a sight of 600, left at 0 and a span of 550 to 680, left
    // becomes 80. The start check runs last, so a span wider than the sight keeps its leading edge
    // in view.
    if (to > left + sight)
        left = to - sight;
    if (from < left)
        left = from;
    // The value is converted back to the scroll bar's own count; out-of-range values are clamped
    // by the scroll bar.
    bar->setValue(mirrored ? row - sight - left : left);
}

bool VelkTabBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport()) {
        // A plain wheel scrolls the row sideways.
        if (event->type() == QEvent::Wheel) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // Pixel deltas are used as given. Angle deltas, 120 per wheel notch, are divided by 4,
            // so one notch scrolls 30 pixels.
            const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 4 : wheel->pixelDelta();
            // The larger axis wins, so both a vertical wheel and a sideways swipe move the row.
            const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
            QScrollBar* bar = horizontalScrollBar();
            bar->setValue(bar->value() - step); // right to left, the value counts from the right end too
            // Consuming the event keeps the scroll area from also handling it.
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
