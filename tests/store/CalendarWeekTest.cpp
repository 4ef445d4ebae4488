/*
 * Checks CalendarWeek: how many timed events start within the next hour, and the seven-day range
 * that starts at midnight of a given day.
 */
#include "store/CalendarWeek.h"

#include <gtest/gtest.h>

// The window is [now, now + 3600 s): the events at now and now + 3599 s count, those at now - 1 s
// and now + 3600 s do not, and the all-day and invalid-start events never do. One second later the
// window takes in 3600 s and drops now. Each setEvents replaces the earlier list.
TEST(CalendarWeek, CountsTheTimedStartsWithinTheHourOfTheEventsLastSet)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const auto event = [](const QDateTime& start, bool allDay = false) {
        return VelkEvent{QStringLiteral("e"), QStringLiteral("Meeting"), start, start.addSecs(1800), allDay, QString()};
    };
    CalendarWeek week;
    week.setEvents({event(now.addSecs(3599)), event(now.addSecs(-1)), event(now), event(now.addSecs(3600)),
                    event(now, true), event(QDateTime())});
    EXPECT_EQ(week.startingWithinTheHour(now), 2);
    EXPECT_EQ(week.startingWithinTheHour(now.addSecs(1)), 2); // the ones at 3599 s and 3600 s

    week.setEvents({event(now.addSecs(60))});
    EXPECT_EQ(week.startingWithinTheHour(now), 1);
    week.setEvents({});
    EXPECT_EQ(week.startingWithinTheHour(now), 0);
}

TEST(CalendarWeek, AnInvalidStartHasNoWeek)
{
    EXPECT_FALSE(CalendarWeek::range(QDateTime()));
    EXPECT_FALSE(CalendarWeek::startOfDay(QDateTime()).isValid());
    // 15:30 on the 16th gives midnight of the 16th to midnight of the 23rd, seven days later.
    const auto week = CalendarWeek::range(QDateTime(QDate(2026, 12, 16), QTime(15, 30)));
    ASSERT_TRUE(week);
    EXPECT_EQ(week->first, QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
    EXPECT_EQ(week->second, QDateTime(QDate(2026, 12, 23), QTime(0, 0)));
}
