#include "controls/VelkEqualizer.h"

#include "controls/VelkPalette.h"

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <cmath>

namespace {

constexpr std::array<qreal, VelkEqualizer::barCount> kPlayingHeights{7, 14, 10, 6};

int durationMs(int index) { return 320 + 60 * index; }
int delayMs(int index) { return 100 * index; }

const QEasingCurve& easeInOut()
{
    // The system's ease in and out: the cubic Bézier through (0.42, 0) and (0.58, 1).
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

} // namespace

// Drives the bounce from Qt's animation timer, for as long as it runs; time is
// counted from its start, so a test can set it.
class VelkEqualizer::Clock : public QAbstractAnimation {
public:
    explicit Clock(VelkEqualizer* owner) : QAbstractAnimation(owner), owner_(owner) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int currentTime) override { owner_->advance(currentTime); }

private:
    VelkEqualizer* owner_;
};

VelkEqualizer::VelkEqualizer(bool playing, QWidget* parent)
    : QWidget(parent), playing_(playing), colour_(&VelkPalette::paleGoldInk)
{
    heights_.fill(restHeight);
    placeBars();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

VelkEqualizer::~VelkEqualizer() = default;

void VelkEqualizer::setColour(QColor (*colour)())
{
    colour_ = colour;
    update();
}

QSize VelkEqualizer::sizeHint() const { return {16, 14}; }

qreal VelkEqualizer::barHeight(int index, bool playing, qint64 elapsedMs)
{
    if (!playing || index < 0 || index >= barCount)
        return restHeight;
    const qint64 t = elapsedMs - delayMs(index);
    if (t <= 0)
        return restHeight;
    // Up in one duration, down in the next, and again.
    const int d = durationMs(index);
    const qint64 swing = t / d;
    qreal progress = qreal(t % d) / d;
    if (swing % 2 == 1)
        progress = 1 - progress;
    return restHeight + (kPlayingHeights[size_t(index)] - restHeight) * easeInOut().valueForProgress(progress);
}

void VelkEqualizer::setPlaying(bool playing)
{
    if (playing == playing_)
        return;
    playing_ = playing;
    if (playing_ && isVisible())
        start();
    else if (!playing_)
        stop();
}

void VelkEqualizer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeBars(); // on this screen's pixels
    animating_ = true;
    if (playing_)
        start();
}

void VelkEqualizer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nothing to draw for: no frames while hidden. Shown again, the bounce starts over.
    stop();
}

void VelkEqualizer::start()
{
    if (!clock_)
        clock_ = new Clock(this);
    clock_->stop();
    advance(0);
    clock_->start();
}

void VelkEqualizer::stop()
{
    // The clock goes with the bounce: at rest this widget owns no animation at all.
    delete clock_;
    clock_ = nullptr;
    advance(0);
}

void VelkEqualizer::advance(qint64 elapsedMs)
{
    std::array<qreal, barCount> next;
    for (int i = 0; i < barCount; ++i)
        next[size_t(i)] = barHeight(i, playing_ && clock_, elapsedMs);
    if (next == heights_)
        return;
    heights_ = next;
    placeBars();
    update();
}

void VelkEqualizer::placeBars()
{
    // Centred as a group and each bar on the middle line; bar 0 leads (on the right
    // when laid out right to left).
    const qreal total = barCount * barWidth + (barCount - 1) * barSpacing;
    // On a whole device pixel, so at least every other bar has sharp sides.
    const qreal dpr = devicePixelRatioF();
    const qreal left = std::round((width() - total) / 2 * dpr) / dpr;
    const qreal middle = height() / 2.0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < barCount; ++i) {
        const int slot = rtl ? barCount - 1 - i : i;
        const qreal h = heights_[size_t(i)];
        bars_[size_t(i)] = QRectF(left + slot * (barWidth + barSpacing), middle - h / 2, barWidth, h);
    }
}

void VelkEqualizer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeBars();
    else if (VelkPalette::changedBy(event))
        update();
}

void VelkEqualizer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBars();
}

void VelkEqualizer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_());
    for (const QRectF& bar : bars_)
        p.drawRoundedRect(bar, barWidth / 2, barWidth / 2);
}
