#pragma once

#include <QWidget>
#include <array>

class QAbstractAnimation;

// Four capsule bars in pale gold, 2 wide and 2.5 apart, that bounce while music plays and
// rest at height 3 otherwise. The bounce starts when the bars come on screen: bar i
// waits 0.1 i s, then swings between 3 and its height (7, 14, 10, 6) and back, ease in
// and out, 0.32 + 0.06 i s each way. At rest, and while hidden, nothing runs: no timer,
// no animation, no frame. Playing, each frame repaints only this widget.
class VelkEqualizer : public QWidget {
    Q_OBJECT
public:
    explicit VelkEqualizer(bool playing, QWidget* parent = nullptr);
    ~VelkEqualizer() override;

    static constexpr int barCount = 4;
    static constexpr qreal barWidth = 2;
    static constexpr qreal barSpacing = 2.5;
    static constexpr qreal restHeight = 3;

    bool playing() const { return playing_; }
    // Playing again while shown starts the bounce over; stopping lays the bars down at once.
    void setPlaying(bool playing);
    bool animating() const { return animating_; }
    // The bars' colour, read again when the appearance changes: pale gold as a foreground
    // on the panel's surfaces unless told otherwise.
    void setColour(QColor (*colour)());

    // Bar `index`'s height `elapsedMs` after the bounce started (at rest when not playing).
    static qreal barHeight(int index, bool playing, qint64 elapsedMs);
    std::array<qreal, barCount> heights() const { return heights_; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Clock;
    void start();
    void stop();
    void advance(qint64 elapsedMs);
    void placeBars();

    bool playing_;
    QColor (*colour_)();
    bool animating_ = false;
    std::array<qreal, barCount> heights_;
    std::array<QRectF, barCount> bars_;
    Clock* clock_ = nullptr;
};
