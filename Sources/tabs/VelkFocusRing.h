#pragma once

#include <QConicalGradient>
#include <QWidget>

// How much of the session is left, 0 to 1: the seconds left over the session's length,
// the length counted as at least one second.
double focusProgress(int secondsRemaining, int sessionLengthMinutes);
// Whole minutes and seconds, "%02d:%02d": 1500 -> "25:00", 59 -> "00:59".
QString focusTimeText(int secondsRemaining);
// The English status word under the time (a key of the tables).
QString focusStatusWord(bool isTimerRunning, bool timerFinished);

// The Focus tab's ring, 190 × 190: a faint track, the time left as an arc from the top
// running clockwise in a bronze-to-pale-gold sweep that turns with it, and in its centre
// the time (digits of equal width, so it does not shuffle as it counts) over the status
// word. A change of the time repaints the time alone; a change of progress, the ring.
class VelkFocusRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 190;
    static constexpr qreal lineWidth = 11;

    explicit VelkFocusRing(QWidget* parent = nullptr);

    double progress() const { return progress_; }
    QString timeText() const { return time_; }
    QString statusText() const { return status_; }
    // Whether the arc is drawn at all: not at 0.
    bool drawsArc() const { return progress_ > 0; }

    void setProgress(double progress);
    void setTime(const QString& time);
    void setStatus(const QString& status);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    void placeTexts();
    void describe();

    double progress_ = 1;
    QString time_;
    QString status_;
    QColor track_, timeColour_, statusColour_, startCap_, endCap_;
    QConicalGradient sweep_;
    QFont timeFont_, statusFont_;
    qreal digitAdvance_ = 0;
    QRectF timeRect_, statusRect_;
};
