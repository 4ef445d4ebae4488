/*
 * Checks FocusCountdown: secondsUntil rounds the time left up to whole seconds and clamps it to 0
 * and to the int maximum, and secondsLeft answers only between start and stop.
 */
#include "store/FocusCountdown.h"

#include <gtest/gtest.h>
#include <limits>

TEST(FocusCountdown, CountsWholeSecondsUpToTheEnd)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const struct {
        qint64 msecsToEnd;
        int seconds;
    } cases[] = {
        {1500'000, 1500}, {1, 1},
        {999, 1},         {1000, 1},
        {1001, 2},        {0, 0},
        {-5000, 0},       {qint64(std::numeric_limits<int>::max()) * 1000 + 1, std::numeric_limits<int>::max()},
    };
    // 999 ms and 1000 ms both give 1, and 1001 ms gives 2; an end at or before now gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(FocusCountdown::secondsUntil(now, now.addMSecs(c.msecsToEnd)), c.seconds) << c.msecsToEnd;

    FocusCountdown countdown;
    EXPECT_FALSE(countdown.secondsLeft(now));
    countdown.start(now, 90);
    EXPECT_EQ(countdown.timerEnd(), now.addSecs(90));
    // 30.5 s into a 90 s countdown, 59.5 s remain, which rounds up to 60.
    EXPECT_EQ(countdown.secondsLeft(now.addMSecs(30'500)), 60);
    countdown.stop();
    EXPECT_FALSE(countdown.isCounting());
    EXPECT_FALSE(countdown.secondsLeft(now));
}
