/*
 * Tests how the equalizer's bars move. The static barHeight function gives each bar's height for a
 * time in milliseconds. A widget instance is checked to ask the event loop for work only while it
 * is both playing and shown. The scheduled helper counts running child animations and active child
 * timers, so zero means the widget costs nothing at rest. clockOf takes the first child animation
 * so its time can be set directly, and the heights shown can then be compared with barHeight at
 * the same instant.
 */
#include "controls/VelkEqualizer.h"

#include <QAbstractAnimation>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// What the equalizer has asked the event loop for: running animations and active timers.
int scheduled(const VelkEqualizer& equalizer)
{
    int n = 0;
    for (const QAbstractAnimation* a : equalizer.findChildren<QAbstractAnimation*>())
        n += a->state() == QAbstractAnimation::Running;
    for (const QTimer* t : equalizer.findChildren<QTimer*>())
        n += t->isActive();
    return n;
}

QAbstractAnimation* clockOf(const VelkEqualizer& equalizer) { return equalizer.findChild<QAbstractAnimation*>(); }

} // namespace

TEST(VelkEqualizerTest, BarHeightsOverTime)
{
    // Each case gives a bar, a time and the expected height. Bar 1, for example, stays at 3 until
    // 0.1 s, reaches 14 at 0.48 s (0.38 s later) and is back at 3 at 0.86 s.
    const struct {
        int bar;
        qint64 ms;
        qreal height;
    } cases[] = {
        {0, 0, 3},   {0, 160, 5},  {0, 320, 7},  {0, 640, 3}, {0, 960, 7}, // 0.32 s each way
        {1, 100, 3}, {1, 480, 14}, {1, 860, 3},                            // waits 0.1 s, 0.38 s each way
        {2, 200, 3}, {2, 640, 10},                                         // 0.2 s, 0.44 s
        {3, 299, 3}, {3, 800, 6},  {3, 1300, 3},                           // 0.3 s, 0.5 s
    };
    for (const auto& c : cases)
        EXPECT_NEAR(VelkEqualizer::barHeight(c.bar, true, c.ms), c.height, 1e-3) << c.bar << " at " << c.ms;
    // Ease in and out: slow at the ends, fast in the middle.
    EXPECT_LT(VelkEqualizer::barHeight(0, true, 32), 3 + 4 * 0.1);
    // When not playing, the bar stays at the resting height of 3 at any time.
    for (const qint64 ms : {0, 250, 5000})
        EXPECT_EQ(VelkEqualizer::barHeight(1, false, ms), 3);
}

TEST(VelkEqualizerTest, AtRestNothingIsScheduled)
{
    VelkEqualizer resting(false);
    resting.resize(16, 14);
    resting.show();
    EXPECT_TRUE(resting.animating());
    EXPECT_EQ(scheduled(resting), 0);
    for (const qreal h : resting.heights())
        EXPECT_EQ(h, 3);
}

TEST(VelkEqualizerTest, BouncesOnlyWhilePlayingAndShown)
{
    VelkEqualizer equalizer(true);
    equalizer.resize(16, 14);
    EXPECT_FALSE(equalizer.animating());
    EXPECT_EQ(scheduled(equalizer), 0) << "not before it is shown";

    equalizer.show();
    EXPECT_TRUE(equalizer.animating());
    EXPECT_EQ(scheduled(equalizer), 1);
    // Setting the clock to 480 ms puts bar 1 at its peak of 14 without waiting in real time.
    clockOf(equalizer)->setCurrentTime(480);
    const auto heights = equalizer.heights();
    for (int i = 0; i < VelkEqualizer::barCount; ++i)
        EXPECT_EQ(heights[size_t(i)], VelkEqualizer::barHeight(i, true, 480));
    EXPECT_EQ(heights[1], 14);

    equalizer.setPlaying(false); // the bars lie down at once
    EXPECT_EQ(scheduled(equalizer), 0);
    for (const qreal h : equalizer.heights())
        EXPECT_EQ(h, 3);

    equalizer.setPlaying(true);
    EXPECT_EQ(scheduled(equalizer), 1);
    equalizer.hide();
    EXPECT_EQ(scheduled(equalizer), 0);
    equalizer.show();
    EXPECT_EQ(scheduled(equalizer), 1);
}
