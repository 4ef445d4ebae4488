#include "controls/VelkStyle.h"

#include "controls/VelkLiquidModifier.h"
#include "controls/VelkPalette.h"
#include "store/VelkLanguage.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace {

using P = VelkPalette;

constexpr qreal kFieldRadius = 8;
constexpr int kScrollBarExtent = 8;
constexpr int kScrollBarHandleMinimum = 24;
constexpr int kSliderHandle = 16;
constexpr int kSliderGroove = 4;
constexpr int kPopupInset = 6;

// The pop-ups the style looks after as they come and go.
enum class Popup { none, menu, tip, comboList };

Popup popupKind(const QWidget* widget)
{
    if (qobject_cast<const QMenu*>(widget))
        return Popup::menu;
    if (widget->inherits("QTipLabel"))
        return Popup::tip;
    if (widget->inherits("QComboBoxPrivateContainer"))
        return Popup::comboList;
    return Popup::none;
}

// Menus and tooltips are windows of their own: they read in the chosen language's
// direction, whatever the widget that opened them says. Tooltips and combo lists take
// the colours of the appearance shown now.
void refreshPopup(QWidget* widget, Popup kind)
{
    if (kind == Popup::menu || kind == Popup::tip) {
        const Qt::LayoutDirection direction = VelkLanguage::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        if (widget->layoutDirection() != direction)
            widget->setLayoutDirection(direction);
    }
    if (kind == Popup::tip || kind == Popup::comboList)
        widget->setPalette(VelkStyle::glassPalette());
}

// A combo box's list stays on the window that holds the box, the panel: a list taller
// than the room there scrolls instead of hanging below the panel's edge, where the pointer
// would leave the panel to reach it.
void keepOnItsWindow(QWidget* list)
{
    const QWidget* box = list->parentWidget();
    const QWidget* window = box ? box->window() : nullptr;
    if (!window || window == list)
        return;
    const QRect room = QRect(window->mapToGlobal(QPoint(0, 0)), window->size())
                           .adjusted(kPopupInset, kPopupInset, -kPopupInset, -kPopupInset);
    if (room.isEmpty())
        return;
    QRect shown = list->geometry();
    shown.setSize(shown.size().boundedTo(room.size()));
    shown.moveTop(std::clamp(shown.top(), room.top(), room.bottom() - shown.height() + 1));
    shown.moveLeft(std::clamp(shown.left(), room.left(), room.right() - shown.width() + 1));
    if (shown != list->geometry())
        list->setGeometry(shown);
}

// A field on the glass: the faint fill and hairline of the panel's bordered buttons, the
// border in gold while it has the keyboard focus.
void drawField(QPainter* painter, const QRectF& box, const QStyleOption* option)
{
    const bool light = P::lightMode();
    const bool focused = option->state & QStyle::State_HasFocus;
    const bool hovered = option->state & QStyle::State_MouseOver;
    const bool enabled = option->state & QStyle::State_Enabled;
    QPainterPath outline;
    outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kFieldRadius, kFieldRadius);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter->setOpacity(0.5);
    painter->fillPath(outline,
                      P::withOpacity(P::contrast(light), hovered ? (light ? 0.1 : 0.14) : (light ? 0.06 : 0.1)));
    painter->setPen(focused ? QPen(P::paleGoldInk(light), 1.5)
                            : QPen(P::withOpacity(P::contrast(light), light ? 0.18 : 0.16), 1));
    painter->drawPath(outline);
    painter->restore();
}

// A small chevron pointing down (or up) in the middle of `box`.
void drawChevron(QPainter* painter, const QRectF& box, bool up, const QColor& colour)
{
    const QPointF c = box.center();
    const qreal w = 3.5, h = 2;
    const qreal dy = up ? h : -h;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF points[] = {{c.x() - w, c.y() + dy}, {c.x(), c.y() - dy}, {c.x() + w, c.y() + dy}};
    painter->drawPolyline(points, 3);
    painter->restore();
}

// The panel's own colour under a pop-up, a hairline around it.
void drawPopupPanel(QPainter* painter, const QRect& rect, bool fill)
{
    const bool light = P::lightMode();
    painter->save();
    if (fill)
        painter->fillRect(rect, P::panel(light));
    painter->setPen(QPen(P::withOpacity(P::contrast(light), light ? 0.18 : 0.2), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
}

// `text` set apart in the direction of its own first letter. Qt cuts a text at its
// logical end and lays the "…" out in the surrounding direction, which puts it before a
// Latin name in an Arabic list; inside the isolate the "…" follows the text's letters.
QString inItsOwnDirection(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QChar(0x2068) + text + QChar(0x2069); // first-strong isolate … pop isolate
}

template <typename Option, typename Draw>
bool drawWithGlass(const QStyleOption* option, Draw draw)
{
    const auto* typed = qstyleoption_cast<const Option*>(option);
    if (!typed)
        return false;
    Option copy(*typed);
    copy.palette = VelkStyle::glassPalette();
    draw(&copy);
    return true;
}

} // namespace

VelkStyle::VelkStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void VelkStyle::install() { QApplication::setStyle(new VelkStyle); }

QPalette VelkStyle::glassPalette()
{
    const bool light = P::lightMode();
    const QColor panel = P::panel(light), ivory = P::ivory(light), muted = P::muted(light);
    QPalette p = QApplication::palette();
    for (const auto role :
         {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase, QPalette::ToolTipBase})
        p.setColor(role, panel);
    for (const auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText, QPalette::BrightText})
        p.setColor(role, ivory);
    p.setColor(QPalette::PlaceholderText, muted);
    // The selection: the panel tinted with gold, under ivory text that keeps its contrast.
    p.setColor(QPalette::Highlight, P::mix(panel, P::goldInk(light), light ? 0.2 : 0.3));
    p.setColor(QPalette::HighlightedText, ivory);
    p.setColor(QPalette::Light, P::mix(panel, P::contrast(!light), 0.3));
    p.setColor(QPalette::Midlight, P::mix(panel, P::contrast(light), 0.06));
    p.setColor(QPalette::Mid, P::mix(panel, P::contrast(light), 0.15));
    p.setColor(QPalette::Dark, P::mix(panel, P::contrast(light), 0.25));
    p.setColor(QPalette::Shadow, P::mix(panel, P::contrast(light), 0.35));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, muted);
    return p;
}

void VelkStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))
        widget->setAttribute(Qt::WA_Hover);
    if (const Popup kind = popupKind(widget); kind != Popup::none) {
        refreshPopup(widget, kind);
        widget->installEventFilter(this);
    }
}

void VelkStyle::unpolish(QWidget* widget)
{
    if (popupKind(widget) != Popup::none)
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

// Pop-ups kept for the life of the app (the status menu, a combo box's list) are shown
// again after a change of language or appearance: they catch up before they are laid out
// on screen. A combo box's list is placed by then, and moved onto its panel.
bool VelkStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            const Popup kind = popupKind(widget);
            refreshPopup(widget, kind);
            if (kind == Popup::comboList)
                keepOnItsWindow(widget);
        }
    return QProxyStyle::eventFilter(watched, event);
}

void VelkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    switch (element) {
    case PE_PanelTipLabel: drawPopupPanel(painter, option->rect, true); return;
    case PE_PanelMenu: drawPopupPanel(painter, option->rect, true); return;
    case PE_FrameMenu: drawPopupPanel(painter, option->rect, false); return;
    default: break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void VelkStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    const auto base = [&](const QStyleOption* o) { QProxyStyle::drawControl(element, o, painter, widget); };
    switch (element) {
    case CE_MenuItem:
    case CE_MenuEmptyArea:
    case CE_MenuScroller:
    case CE_MenuTearoff: {
        // Fusion aligns an item's title "left" as the painter reads it: painting in the
        // item's own direction puts the titles at the right in Arabic and Urdu.
        const Qt::LayoutDirection before = painter->layoutDirection();
        painter->setLayoutDirection(option->direction);
        const bool drawn = drawWithGlass<QStyleOptionMenuItem>(option, [&](QStyleOptionMenuItem* item) {
            // The title alone: the shortcut after the tab keeps its own place.
            const qsizetype tab = item->text.indexOf(u'\t');
            item->text = inItsOwnDirection(item->text.left(tab)) + (tab < 0 ? QString() : item->text.mid(tab));
            base(item);
        });
        painter->setLayoutDirection(before);
        if (drawn)
            return;
        break;
    }
    case CE_ComboBoxLabel:
        if (drawWithGlass<QStyleOptionComboBox>(option, base))
            return;
        break;
    case CE_ItemViewItem:
        if (drawWithGlass<QStyleOptionViewItem>(option, [&](QStyleOptionViewItem* item) {
                item->text = inItsOwnDirection(item->text);
                base(item);
            }))
            return;
        break;
    default: break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void VelkStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const
{
    const bool light = P::lightMode();
    switch (control) {
    case CC_ComboBox:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            drawField(painter, combo->rect, combo);
            const QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
            drawChevron(painter, arrow, false, P::muted(light));
            return;
        }
        break;
    case CC_SpinBox:
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            drawField(painter, spin->rect, spin);
            if (spin->buttonSymbols != QAbstractSpinBox::NoButtons) {
                const QColor on = P::muted(light), off = P::withOpacity(P::muted(light), 0.4);
                const QRect up = subControlRect(CC_SpinBox, spin, SC_SpinBoxUp, widget);
                const QRect down = subControlRect(CC_SpinBox, spin, SC_SpinBoxDown, widget);
                drawChevron(painter, up, true, spin->stepEnabled & QAbstractSpinBox::StepUpEnabled ? on : off);
                drawChevron(painter, down, false, spin->stepEnabled & QAbstractSpinBox::StepDownEnabled ? on : off);
            }
            return;
        }
        break;
    case CC_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const QRectF groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
            const QRectF handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
            const bool horizontal = slider->orientation == Qt::Horizontal;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            if (!(slider->state & State_Enabled))
                painter->setOpacity(0.5);
            const QRectF track =
                horizontal
                    ? QRectF(groove.left(), groove.center().y() - kSliderGroove / 2.0, groove.width(), kSliderGroove)
                    : QRectF(groove.center().x() - kSliderGroove / 2.0, groove.top(), kSliderGroove, groove.height());
            painter->setPen(Qt::NoPen);
            painter->setBrush(P::withOpacity(P::contrast(light), light ? 0.14 : 0.16));
            painter->drawRoundedRect(track, kSliderGroove / 2.0, kSliderGroove / 2.0);
            // The filled part runs from the start of the range to the handle, on the
            // leading side in either direction.
            QRectF filled = track;
            if (horizontal) {
                const bool fromRight = (slider->direction == Qt::RightToLeft) != slider->upsideDown;
                if (fromRight)
                    filled.setLeft(handle.center().x());
                else
                    filled.setRight(handle.center().x());
            } else if (slider->upsideDown) {
                filled.setBottom(handle.center().y());
            } else {
                filled.setTop(handle.center().y());
            }
            painter->setBrush(P::goldInk(light));
            painter->drawRoundedRect(filled, kSliderGroove / 2.0, kSliderGroove / 2.0);
            const qreal side = kSliderHandle - 2;
            const QRectF knob(handle.center().x() - side / 2, handle.center().y() - side / 2, side, side);
            painter->setBrush(slider->state & State_Sunken ? P::paleGold() : QColor(Qt::white));
            const bool focused = slider->state & State_HasFocus;
            painter->setPen(focused ? QPen(P::paleGoldInk(light), 1.5)
                                    : QPen(P::withOpacity(Qt::black, light ? 0.22 : 0.4), 0.8));
            painter->drawEllipse(knob);
            painter->restore();
            return;
        }
        break;
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            if (bar->maximum == bar->minimum)
                return;
            const QRectF handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
            const bool active = bar->state & (State_MouseOver | State_Sunken);
            const QRectF slim = handle.adjusted(2, 2, -2, -2);
            const qreal radius = std::min(slim.width(), slim.height()) / 2;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(P::withOpacity(P::contrast(light), active ? 0.42 : 0.26));
            painter->drawRoundedRect(slim, radius, radius);
            painter->restore();
            return;
        }
        break;
    default: break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect VelkStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                const QWidget* widget) const
{
    // Scroll bars are a handle over no track: no arrow buttons, the whole length to slide in.
    if (control == CC_ScrollBar)
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const QRect r = bar->rect;
            const bool horizontal = bar->orientation == Qt::Horizontal;
            const int length = horizontal ? r.width() : r.height();
            const qint64 range = qint64(bar->maximum) - bar->minimum;
            int handle = range > 0 ? int(qint64(length) * bar->pageStep / (range + bar->pageStep)) : length;
            handle = std::clamp(handle, std::min(kScrollBarHandleMinimum, length), length);
            const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                                      bar->upsideDown);
            const auto span = [&](int from, int size) {
                return horizontal ? QRect(r.x() + from, r.y(), size, r.height())
                                  : QRect(r.x(), r.y() + from, r.width(), size);
            };
            QRect result;
            switch (sub) {
            case SC_ScrollBarGroove: result = r; break;
            case SC_ScrollBarSlider: result = span(start, handle); break;
            case SC_ScrollBarSubPage: result = span(0, start); break;
            case SC_ScrollBarAddPage: result = span(start + handle, length - start - handle); break;
            default: return {};
            }
            return visualRect(bar->direction, r, result);
        }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

int VelkStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent: return kScrollBarExtent;
    case PM_ScrollBarSliderMin: return kScrollBarHandleMinimum;
    case PM_SliderLength:
    case PM_SliderControlThickness: return kSliderHandle;
    case PM_SliderThickness: return kSliderHandle + 2;
    case PM_ToolTipLabelFrameWidth: return 6;
    case PM_MenuPanelWidth: return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin: return 4;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int VelkStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ToolTipLabel_Opacity: return 255;
    case SH_ComboBox_Popup: return 1;
    case SH_Menu_Scrollable: return 1;
    default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
