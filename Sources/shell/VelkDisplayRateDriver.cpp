/*
 * Replaces Qt's animation driver with a precise timer at the display's frame interval. Starting
 * and stopping an animation starts and stops that timer, and each tick advances the animations.
 */
#include "shell/VelkDisplayRateDriver.h"

#include <QTimerEvent>
#include <algorithm>
#include <cmath>

VelkDisplayRateDriver::VelkDisplayRateDriver(QObject* parent) : QAnimationDriver(parent) {}

void VelkDisplayRateDriver::setRefreshRate(double framesPerSecond)
{
    // Zero, negative and NaN rates are rejected, and the last interval stays.
    if (!(framesPerSecond > 0))
        return;
    // 60 fps gives 17 ms, 120 fps gives 8 ms, and 0.5 fps is clamped to 100 ms.
    intervalMs_ = std::clamp(int(std::lround(1000.0 / framesPerSecond)), 1, 100);
    // A running timer restarts at the new interval.
    if (timer_.isActive())
        timer_.start(intervalMs_, Qt::PreciseTimer, this);
}

void VelkDisplayRateDriver::start()
{
    QAnimationDriver::start();
    timer_.start(intervalMs_, Qt::PreciseTimer, this);
}

void VelkDisplayRateDriver::stop()
{
    timer_.stop();
    QAnimationDriver::stop();
}

void VelkDisplayRateDriver::timerEvent(QTimerEvent* event)
{
    // Any timer other than this one is left to the base class.
    if (event->timerId() == timer_.timerId())
        advance();
    else
        QAnimationDriver::timerEvent(event);
}
