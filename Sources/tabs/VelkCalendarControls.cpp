/*
 * Provides two small painted controls for the calendar tab. VelkCalendarLine draws an optional
 * symbol and one or more lines of text. Each of its setters ends in prepare, which resolves the
 * colour role, renders the symbol pixmap at the device pixel ratio and recomputes the wrapped or
 * elided lines for the current width. paintEvent only draws what prepare left in drawn_,
 * symbolPixmap_ and shown_. VelkCalendarButton follows the same prepare-then-paint pattern for a
 * label and symbol on one of several grounds; palette changes reach both controls through
 * changeEvent.
 */
#include "tabs/VelkCalendarControls.h"

#include "controls/VelkFont.h"
#include "controls/VelkLiquidCapsuleModifier.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkRoundedShape.h"
#include "controls/VelkSymbols.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cmath>

namespace {

// Space between a symbol and the text after it.
constexpr int kSymbolGap = 4;

// Rounds to the nearest device pixel: at a ratio of 2, 3.3 becomes 6.6, then 7, then 3.5.
qreal snapped(qreal logical, qreal dpr) { return std::round(logical * dpr) / dpr; }

// Draws the pixmap with its top-left corner at `at`, flipped left to right when asked.
void drawSymbol(QPainter& p, const QPixmap& pixmap, QPointF at, bool flipped)
{
    if (pixmap.isNull())
        return;
    if (!flipped) {
        p.drawPixmap(at, pixmap);
        return;
    }
    p.save();
    // Moves the origin to the pixmap's right edge and flips x, so the mirrored image covers the
    // same rectangle.
    p.translate(at.x() + pixmap.deviceIndependentSize().width(), at.y());
    p.scale(-1, 1);
    p.drawPixmap(QPointF(0, 0), pixmap);
    p.restore();
}

} // namespace

// --- VelkCalendarLine ---

VelkCalendarLine::VelkCalendarLine(int pixelSize, QFont::Weight weight, VelkColourRole colour, QWidget* parent)
    : QWidget(parent), colour_(colour)
{
    setFont(VelkFont::system(pixelSize, weight));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Runs once so the colour, symbol and lines exist before the first paint.
    prepare();
}

void VelkCalendarLine::setText(const QString& text)
{
    // Equal text does nothing, so callers may call this freely.
    if (text == text_)
        return;
    text_ = text;
    // The text is painted rather than held in a QLabel, so the accessible name carries it.
    setAccessibleName(text);
    updateGeometry();
    prepare();
}

void VelkCalendarLine::setSymbol(const QString& symbol)
{
    if (symbol == symbol_)
        return;
    symbol_ = symbol;
    updateGeometry();
    prepare();
}

void VelkCalendarLine::setColour(VelkColourRole colour)
{
    colour_ = colour;
    prepare();
}

void VelkCalendarLine::setAlignment(Qt::Alignment horizontal)
{
    alignment_ = horizontal;
    update();
}

void VelkCalendarLine::setLineLimit(int lines)
{
    // Clamped to at least one. Above one, the line wraps and reports height-for-width, so layouts
    // give it room for the extra lines.
    lineLimit_ = std::max(1, lines);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(lineLimit_ > 1);
    setSizePolicy(policy);
    updateGeometry();
    prepare();
}

int VelkCalendarLine::textRoom(int width) const
{
    const int side = symbol_.isEmpty() ? 0 : int(VelkSymbols::side(font().pixelSize()));
    // The room left for text after the symbol and the gap; a symbol with no text needs no gap.
    // With width 100 and a 12-wide symbol: 100 - 16 = 84.
    return std::max(0, width - (side && !text_.isEmpty() ? side + kSymbolGap : side));
}

QSize VelkCalendarLine::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int side = symbol_.isEmpty() ? 0 : int(VelkSymbols::side(font().pixelSize()));
    // Rounded up, and a pixel more: cutting compares fractional widths.
    const int textWidth = text_.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_))) + 1;
    const int width = textWidth + side + (side && textWidth ? kSymbolGap : 0);
    return {width, std::max(text_.isEmpty() ? 0 : metrics.height(), side)};
}

QSize VelkCalendarLine::minimumSizeHint() const
{
    // The width may shrink to nothing, with the text elided. Wrapping text may shrink to one
    // line's height, while a single line keeps its full height.
    return {0, lineLimit_ > 1 ? QFontMetrics(font()).height() : sizeHint().height()};
}

int VelkCalendarLine::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    const qsizetype lines = std::max<qsizetype>(1, linesFor(textRoom(width)).size());
    // n lines take n line spacings, less the leading after the last line.
    return int(lines) * metrics.lineSpacing() - metrics.leading();
}

QStringList VelkCalendarLine::linesFor(int room) const
{
    const QFontMetrics metrics(font());
    // In single-line mode, or with no text, the result is one line with an ellipsis at its end.
    if (lineLimit_ <= 1 || text_.isEmpty())
        return {metrics.elidedText(text_, Qt::ElideRight, room)};
    QStringList lines;
    QTextLayout layout(text_, font());
    QTextOption option;
    // Breaks at word boundaries, or inside a word that is wider than the room.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < lineLimit_) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(room);
        if (lines.size() == lineLimit_ - 1) {
            // The last line allowed takes the rest of the text, cut at its end.
            lines.append(metrics.elidedText(text_.mid(line.textStart()).simplified(), Qt::ElideRight, room));
            break;
        }
        // Earlier lines keep their wrapped text, trimmed of the spaces at the break.
        lines.append(text_.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void VelkCalendarLine::prepare()
{
    drawn_ = colour_();
    const qreal side = symbol_.isEmpty() ? 0 : VelkSymbols::side(font().pixelSize());
    // The symbol is rendered at the widget's device pixel ratio so it stays sharp.
    symbolPixmap_ = side > 0 ? VelkSymbols::pixmap(symbol_, side, drawn_, devicePixelRatioF()) : QPixmap();
    // The lines match the current width; resizeEvent runs prepare again so they follow width
    // changes.
    shown_ = linesFor(textRoom(width()));
    update();
}

void VelkCalendarLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Palette, font and direction changes affect the colour, the symbol or the line breaks.
    if (VelkPalette::changedBy(event) || event->type() == QEvent::FontChange ||
        event->type() == QEvent::LayoutDirectionChange)
        prepare();
}

void VelkCalendarLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    prepare();
}

void VelkCalendarLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Each line runs in its own text's direction (an English place in an Arabic panel
    // keeps its punctuation), and sits at the widget's leading or trailing edge.
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    const qreal dpr = devicePixelRatioF();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFontMetricsF metrics(font());
    // The lines (or the symbol alone) as one block, centred top to bottom.
    const qreal lineHeight = metrics.height();
    const qreal side = symbolPixmap_.isNull() ? 0 : symbolPixmap_.deviceIndependentSize().width();
    const qsizetype lines = text_.isEmpty() ? 0 : shown_.size();
    // The block is the symbol alone, or the lines stacked at line spacing with the last at its own
    // height, whichever is taller. Two lines with spacing 15, height 14 and a 12-wide symbol give
    // max(12, 29) = 29.
    const qreal block = lines > 0 ? std::max(side, (lines - 1) * metrics.lineSpacing() + lineHeight) : side;
    const qreal top = std::round((height() - block) / 2);
    QRectF textRect(0, top, width(), block);
    if (side > 0) {
        // A symbol with no text is centred; otherwise it sits at the leading edge.
        const qreal x = text_.isEmpty() ? (width() - side) / 2 : rtl ? width() - side : 0;
        // The symbol is centred on the first text line, or placed at the top of the block when it
        // is taller than that line.
        const qreal firstLine = std::max(side, std::min(block, lineHeight));
        drawSymbol(p, symbolPixmap_, QPointF(snapped(x, dpr), snapped(top + (firstLine - side) / 2, dpr)), false);
        // The text moves past the symbol and the gap on the leading side.
        textRect.adjust(rtl ? 0 : side + kSymbolGap, 0, rtl ? -(side + kSymbolGap) : 0, 0);
    }
    if (lines == 0)
        return;
    p.setPen(drawn_);
    // Each line runs in its own direction, its ellipsis at its own end (a Latin title
    // in a right-to-left panel); leading and trailing turn round with the layout.
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    const Qt::Alignment across =
        (QStyle::visualAlignment(layoutDirection(), alignment_) & Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute;
    // A single line is centred in the block; several lines start at its top.
    qreal y = textRect.top() + (lines == 1 ? (textRect.height() - lineHeight) / 2 : 0);
    for (const QString& line : shown_) {
        p.drawText(QRectF(textRect.left(), y, textRect.width(), lineHeight),
                   across | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

// --- VelkCalendarButton ---

VelkCalendarButton::VelkCalendarButton(Ground ground, int pixelSize, QFont::Weight weight, VelkColourRole colour,
                                       QWidget* parent)
    : QAbstractButton(parent), ground_(ground), colour_(colour)
{
    // The button never takes keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setFont(VelkFont::system(pixelSize, weight));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Glass grounds get a surface object. filledCapsule is painted in paintEvent, and the none
    // ground draws nothing behind the label.
    if (ground_ == Ground::glassCapsule)
        surface_ = velkLiquidCapsule(this, false);
    else if (ground_ == Ground::glassCard)
        surface_ = velkLiquidSurface(this, 9, false);
    prepare();
}

void VelkCalendarButton::setPadding(int horizontal, int vertical)
{
    horizontalPadding_ = horizontal;
    verticalPadding_ = vertical;
    updateGeometry();
}

void VelkCalendarButton::setHeight(int height)
{
    height_ = height;
    updateGeometry();
}

void VelkCalendarButton::setCardRadius(qreal radius)
{
    if (ground_ != Ground::glassCard)
        return;
    // The radius is fixed when the surface is made, so the surface is replaced with one of the new
    // radius.
    delete surface_;
    surface_ = velkLiquidSurface(this, radius, false);
}

void VelkCalendarButton::setLabel(const QString& text, const QString& symbol)
{
    // An unchanged label does nothing.
    if (text == this->text() && symbol == symbol_)
        return;
    setText(text);
    symbol_ = symbol;
    // A label with no text leaves the accessible name as it was.
    if (!text.isEmpty())
        setAccessibleName(text);
    updateGeometry();
    prepare();
}

void VelkCalendarButton::setColour(VelkColourRole colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    prepare();
}

void VelkCalendarButton::setMirroredRightToLeft(bool mirrored)
{
    mirrored_ = mirrored;
    update();
}

QSize VelkCalendarButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int side = symbol_.isEmpty() ? 0 : int(VelkSymbols::side(font().pixelSize()));
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const int content = side + textWidth + (side && textWidth ? kSymbolGap : 0);
    // A fixed height, when one is set, overrides the height from the font and padding.
    const int height = height_ > 0 ? height_ : std::max(metrics.height(), side) + 2 * verticalPadding_;
    return {content + 2 * horizontalPadding_, height};
}

void VelkCalendarButton::prepare()
{
    drawn_ = colour_();
    symbolPixmap_ = symbol_.isEmpty() ? QPixmap()
                                      : VelkSymbols::pixmap(symbol_, VelkSymbols::side(font().pixelSize()), drawn_,
                                                            devicePixelRatioF());
    update();
}

bool VelkCalendarButton::event(QEvent* event)
{
    // The pixmap is rendered for one device pixel ratio. When the button is shown, or moves to a
    // screen with a different ratio, the pixmap is rebuilt.
    if ((event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal) && !symbolPixmap_.isNull() &&
        symbolPixmap_.devicePixelRatio() != devicePixelRatioF())
        prepare();
    return QAbstractButton::event(event);
}

void VelkCalendarButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // An enabled change also reruns prepare, so the colour role is read again.
    if (VelkPalette::changedBy(event) || event->type() == QEvent::EnabledChange)
        prepare();
}

void VelkCalendarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setLayoutDirection(layoutDirection());
    p.setRenderHint(QPainter::Antialiasing);
    // Disabled dims to half opacity and pressed to 0.6; this applies to the ground, the symbol and
    // the text.
    if (!isEnabled())
        p.setOpacity(0.5);
    else if (isDown())
        p.setOpacity(0.6);
    if (ground_ == Ground::filledCapsule)
        p.fillPath(VelkCapsuleShape().path(rect()), VelkPalette::paleGold());

    const qreal dpr = devicePixelRatioF();
    const QFontMetricsF metrics(font());
    const qreal side = symbolPixmap_.isNull() ? 0 : symbolPixmap_.deviceIndependentSize().width();
    const qreal textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const qreal content = side + textWidth + (side > 0 && textWidth > 0 ? kSymbolGap : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The symbol leads: on the left, or on the right when the layout runs right to left.
    qreal x = (width() - content) / 2;
    // In right-to-left layouts the symbol moves to the right end of the group and the text starts
    // at its left.
    const qreal symbolX = rtl ? x + content - side : x;
    const qreal textX = rtl ? x : x + (side > 0 ? side + kSymbolGap : 0);
    if (side > 0)
        drawSymbol(p, symbolPixmap_, QPointF(snapped(symbolX, dpr), snapped((height() - side) / 2, dpr)),
                   mirrored_ && rtl);
    if (textWidth > 0) {
        p.setPen(drawn_);
        // The text rectangle is one pixel wider than the measured text, and absolute left
        // alignment keeps the layout direction from moving the text again.
        p.drawText(QRectF(textX, 0, textWidth + 1, height()), Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter,
                   text());
    }
}
