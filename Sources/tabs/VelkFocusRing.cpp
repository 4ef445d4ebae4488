#include "tabs/VelkFocusRing.h"

#include "controls/VelkFont.h"
#include "controls/VelkPalette.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kCentreSpacing = 3;
constexpr qreal kStatusTracking = 1.8;

// Letter spacing suits the capitals of the alphabets that have them; it would pull
// joined scripts (Arabic) and those hung from a line (Devanagari, Bengali) apart.
bool takesTracking(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        switch (c.script()) {
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Common:
        case QChar::Script_Inherited: return true;
        default: return false;
        }
    });
}

// The sweep runs from bronze at its start to pale gold at its end. On the light surface
// pale gold would vanish and bronze itself reads at under 3:1, so there it runs from a
// deeper bronze to the deep accent ink, lighter at the end as in the dark.
QColor sweepStart(bool light)
{
    return light ? VelkPalette::mix(VelkPalette::bronze(), VelkPalette::ivory(true), 0.6) : VelkPalette::bronze();
}
QColor sweepEnd(bool light) { return VelkPalette::paleGoldInk(light); }

} // namespace

double focusProgress(int secondsRemaining, int sessionLengthMinutes)
{
    const double length = std::max(1.0, double(sessionLengthMinutes) * 60.0);
    return std::clamp(double(secondsRemaining) / length, 0.0, 1.0);
}

QString focusTimeText(int secondsRemaining)
{
    const int s = std::max(0, secondsRemaining);
    return QString::asprintf("%02d:%02d", s / 60, s % 60);
}

QString focusStatusWord(bool isTimerRunning, bool timerFinished)
{
    if (timerFinished)
        return QStringLiteral("SESSION COMPLETE");
    return isTimerRunning ? QStringLiteral("STAY FOCUSED") : QStringLiteral("READY");
}

VelkFocusRing::VelkFocusRing(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ring"));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timeFont_ = VelkFont::system(37, QFont::Light);
    statusFont_ = VelkFont::system(9, QFont::Bold, kStatusTracking);
    // Digits of equal width: each digit gets the widest digit's advance.
    const QFontMetricsF fm(timeFont_);
    for (QChar d = u'0'; d <= u'9'; d = QChar(d.unicode() + 1))
        digitAdvance_ = std::max(digitAdvance_, fm.horizontalAdvance(d));
    restyle();
    placeTexts();
}

void VelkFocusRing::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == progress_)
        return;
    progress_ = progress;
    const bool light = VelkPalette::lightMode();
    endCap_ = VelkPalette::mix(sweepStart(light), sweepEnd(light), progress_);
    describe();
    update();
}

void VelkFocusRing::setTime(const QString& time)
{
    if (time == time_)
        return;
    const QRectF before = timeRect_;
    time_ = time;
    placeTexts();
    describe();
    // The ring around it stays as it is.
    update(before.united(timeRect_).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void VelkFocusRing::setStatus(const QString& status)
{
    if (status == status_)
        return;
    const QRectF before = statusRect_;
    status_ = status;
    statusFont_.setLetterSpacing(QFont::AbsoluteSpacing, takesTracking(status_) ? kStatusTracking : 0);
    placeTexts();
    describe();
    update(before.united(statusRect_).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void VelkFocusRing::describe()
{
    // What a screen reader says for the ring: the time and the status word.
    setAccessibleName(time_ + QLatin1Char(' ') + status_);
}

void VelkFocusRing::restyle()
{
    track_ = VelkPalette::withOpacity(VelkPalette::contrast(), 0.1);
    timeColour_ = VelkPalette::ivory();
    statusColour_ = VelkPalette::goldInk();
    // Qt's sweep runs counter-clockwise from its angle; the arc runs clockwise from the
    // top, so the colours are given from its end back to its start.
    const bool light = VelkPalette::lightMode();
    sweep_ = QConicalGradient(QPointF(side / 2.0, side / 2.0), 90);
    sweep_.setColorAt(0, sweepEnd(light));
    sweep_.setColorAt(1, sweepStart(light));
    startCap_ = sweepStart(light);
    endCap_ = VelkPalette::mix(startCap_, sweepEnd(light), progress_);
    update();
}

void VelkFocusRing::placeTexts()
{
    const QFontMetricsF timeMetrics(timeFont_);
    const QFontMetricsF statusMetrics(statusFont_);
    qreal timeWidth = 0;
    for (QChar c : time_)
        timeWidth += c.isDigit() ? digitAdvance_ : timeMetrics.horizontalAdvance(c);
    const qreal statusWidth = statusMetrics.horizontalAdvance(status_);
    const qreal timeHeight = timeMetrics.height();
    const qreal statusHeight = statusMetrics.height();
    const qreal top = (side - (timeHeight + kCentreSpacing + statusHeight)) / 2;
    timeRect_ = QRectF((side - timeWidth) / 2, top, timeWidth, timeHeight);
    statusRect_ = QRectF((side - statusWidth) / 2, top + timeHeight + kCentreSpacing, statusWidth, statusHeight);
}

void VelkFocusRing::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (VelkPalette::changedBy(event))
        restyle();
}

void VelkFocusRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The whole stroke stays inside the frame: the circle runs half a line in from it.
    const qreal inset = lineWidth / 2;
    const QRectF circle(inset, inset, side - lineWidth, side - lineWidth);

    p.setPen(QPen(track_, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawEllipse(circle);

    if (drawsArc()) {
        // From the top (90°), clockwise (a negative span in Qt's angles).
        p.setPen(QPen(QBrush(sweep_), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawArc(circle, 90 * 16, int(std::lround(-progress_ * 360.0 * 16.0)));
        // The round ends, each in the colour of the sweep where it stands: drawn by the
        // gradient, the start's cap would reach back across the seam into pale gold.
        if (progress_ < 1) {
            const qreal r = circle.width() / 2;
            const QPointF centre = circle.center();
            const qreal endAngle = -M_PI / 2 + progress_ * 2 * M_PI;
            p.setPen(Qt::NoPen);
            p.setBrush(startCap_);
            p.drawEllipse(QPointF(centre.x(), centre.y() - r), lineWidth / 2, lineWidth / 2);
            p.setBrush(endCap_);
            p.drawEllipse(QPointF(centre.x() + r * std::cos(endAngle), centre.y() + r * std::sin(endAngle)),
                          lineWidth / 2, lineWidth / 2);
        }
    }

    p.setPen(timeColour_);
    p.setFont(timeFont_);
    const QFontMetricsF timeMetrics(timeFont_);
    qreal x = timeRect_.left();
    const qreal baseline = timeRect_.top() + timeMetrics.ascent();
    for (QChar c : time_) {
        const qreal advance = c.isDigit() ? digitAdvance_ : timeMetrics.horizontalAdvance(c);
        const qreal glyph = timeMetrics.horizontalAdvance(c);
        p.drawText(QPointF(x + (advance - glyph) / 2, baseline), QString(c));
        x += advance;
    }

    p.setPen(statusColour_);
    p.setFont(statusFont_);
    p.drawText(QPointF(statusRect_.left(), statusRect_.top() + QFontMetricsF(statusFont_).ascent()), status_);
}
