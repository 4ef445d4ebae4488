#pragma once

#include <QAnimationDriver>
#include <QBasicTimer>

// Steps the main thread's animations once per frame of the display instead of Qt's fixed
// 16 ms, so the panel's frame and its surfaces move at the screen's own rate. It runs only
// while an animation does.
class VelkDisplayRateDriver final : public QAnimationDriver {
public:
    explicit VelkDisplayRateDriver(QObject* parent = nullptr);

    void setRefreshRate(double framesPerSecond);
    int intervalMs() const { return intervalMs_; }

protected:
    void start() override;
    void stop() override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer timer_;
    int intervalMs_ = 16;
};
