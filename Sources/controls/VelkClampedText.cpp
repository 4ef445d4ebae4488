#include "controls/VelkClampedText.h"

#include "controls/VelkPalette.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// `line` with an ellipsis that fits in `width`: cut back whole characters until it does.
QString withEllipsis(QString line, const QFontMetricsF& metrics, qreal width)
{
    while (!line.isEmpty() && metrics.horizontalAdvance(line + kEllipsis) > width) {
        line.chop(line.size() >= 2 && line.back().isLowSurrogate() ? 2 : 1);
    }
    // Spaces before the ellipsis would push it away from the text.
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line + kEllipsis;
}

bool hasVisibleText(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (!text.at(i).isSpace())
            return true;
    }
    return false;
}

// Letters of joined scripts must touch: spaced apart, their words fall to pieces.
bool joinsLetters(const QString& text)
{
    const qsizetype end = std::min<qsizetype>(text.size(), 256);
    for (qsizetype i = 0; i < end; ++i) {
        switch (text.at(i).script()) {
        case QChar::Script_Arabic:
        case QChar::Script_Syriac:
        case QChar::Script_Nko:
        case QChar::Script_Mongolian:
        case QChar::Script_Devanagari:
        case QChar::Script_Bengali:
        case QChar::Script_Gurmukhi:
        case QChar::Script_Gujarati: return true;
        default: break;
        }
    }
    return false;
}

} // namespace

// --- VelkClampedText ---

VelkClampedText::VelkClampedText(const QFont& font, VelkColourRole color, int maxLines, QWidget* parent)
    : QWidget(parent), font_(font), colorRole_(color), maxLines_(std::max(1, maxLines))
{
    setFont(font);
    color_ = colorRole_();
    // Several lines take the height their width needs: a fixed height would hold them
    // to what the unwrapped text needs.
    QSizePolicy policy(QSizePolicy::Preferred, maxLines_ > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(maxLines_ > 1);
    setSizePolicy(policy);
}

void VelkClampedText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text_.left(200));
    QFont shown = font_;
    if (font_.letterSpacing() != 0 && joinsLetters(text_))
        shown.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    if (shown != font())
        setFont(shown);
    relayout();
    updateGeometry();
}

void VelkClampedText::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

QStringList VelkClampedText::clampLines(const QString& text, const QFont& font, qreal width, int maxLines)
{
    QStringList lines;
    if (maxLines < 1 || width <= 0)
        return lines;
    const QFontMetricsF metrics(font);
    // About the most characters `maxLines` lines can hold at this width: longer
    // paragraphs are cut before layout. (Text of mostly zero-width marks may then end
    // its last line early, with the ellipsis.)
    const qreal narrowest =
        std::max<qreal>(1, 0.75 * std::min({metrics.horizontalAdvance(u' '), metrics.horizontalAdvance(u'i'),
                                            metrics.horizontalAdvance(u'.')}));
    const qsizetype cap = qsizetype(maxLines * std::ceil(width / narrowest)) + 16;

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qsizetype start = 0;
    for (;;) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool lastParagraph = end < 0;
        if (lastParagraph)
            end = text.size();
        const qsizetype length = std::min(end - start, cap);
        QString paragraph = text.mid(start, length);
        if (paragraph.endsWith(u'\r'))
            paragraph.chop(1);
        const qsizetype after = start + length; // the first character not in `paragraph`

        if (paragraph.isEmpty()) {
            // An empty paragraph still takes its line.
            lines << QString();
        } else {
            QTextLayout layout(paragraph, font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                if (lines.size() + 1 < maxLines) {
                    lines << paragraph.mid(line.textStart(), line.textLength());
                    continue;
                }
                // The last line that shows is filled to the width and cut at its end
                // when more follows; only a little more than the line is measured.
                const qsizetype lineEnd = line.textStart() + line.textLength();
                if (lineEnd < paragraph.size() || hasVisibleText(text, after)) {
                    QString cut = metrics.elidedText(paragraph.mid(line.textStart(), line.textLength() + 32),
                                                     Qt::ElideRight, width);
                    if (cut.endsWith(kEllipsis))
                        cut.chop(1);
                    lines << withEllipsis(cut, metrics, width);
                } else {
                    lines << paragraph.mid(line.textStart(), line.textLength());
                }
                break;
            }
            layout.endLayout();
        }
        if (lines.size() >= maxLines) {
            // Cut after an empty line: the ellipsis says there is more, unless all that
            // follows is blank.
            if (lines.size() == maxLines && lines.last().isEmpty() && hasVisibleText(text, after))
                lines.last() = kEllipsis;
            break;
        }
        if (lastParagraph)
            break;
        start = end + 1;
    }
    return lines;
}

int VelkClampedText::lineHeight() const { return int(std::ceil(QFontMetricsF(font()).lineSpacing())); }

QSize VelkClampedText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The natural width of the first line; long texts ask for no more than a screen's worth.
    const QString first = text_.left(text_.indexOf(u'\n') < 0 ? 400 : std::min<qsizetype>(400, text_.indexOf(u'\n')));
    const int width = int(std::ceil(std::min<qreal>(metrics.horizontalAdvance(first), 2000))) + 1;
    const int lines = maxLines_ > 1 ? std::max<int>(1, int(clampLines(text_, font(), width, maxLines_).size())) : 1;
    return {width, lines * lineHeight()};
}

QSize VelkClampedText::minimumSizeHint() const { return {0, lineHeight()}; }

int VelkClampedText::heightForWidth(int width) const
{
    const int lines = std::max<int>(1, int(clampLines(text_, font(), width, maxLines_).size()));
    return lines * lineHeight();
}

void VelkClampedText::relayout()
{
    // Given less height than its lines need, it shows the lines that fit, the last cut.
    const int fitting = std::clamp(height() / std::max(1, lineHeight()), 1, maxLines_);
    lines_ = clampLines(text_, font(), width(), fitting);
    update();
}

void VelkClampedText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (VelkPalette::changedBy(event)) {
        color_ = colorRole_();
        update();
    } else if (event->type() == QEvent::FontChange) {
        relayout();
        updateGeometry();
    }
}

void VelkClampedText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void VelkClampedText::paintEvent(QPaintEvent*)
{
    if (lines_.isEmpty())
        return;
    QPainter p(this);
    p.setPen(color_);
    p.setFont(font());
    // Each line runs in its own direction, so a cut line ends in its ellipsis at its own
    // end; the alignment below is already absolute.
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    const int h = lineHeight();
    // Lines sit at the top; a single line is centred in whatever height it was given.
    qreal y = maxLines_ == 1 ? (height() - h) / 2.0 : 0;
    for (const QString& line : lines_) {
        p.drawText(QRectF(0, y, width(), h),
                   QStyle::visualAlignment(layoutDirection(), alignment_) | Qt::AlignVCenter | Qt::TextSingleLine,
                   line);
        y += h;
    }
}
