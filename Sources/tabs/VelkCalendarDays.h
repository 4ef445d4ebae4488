#pragma once

#include "store/CalendarWeek.h"
#include "store/VelkRecords.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

// The Calendar tab's day arithmetic, in the user's time zone as it is at each call: a
// day runs from one local midnight to the next, so across a daylight-saving change it
// is 23 or 25 hours long. No instances.
class VelkCalendarDays {
public:
    VelkCalendarDays() = delete;

    static constexpr int kWeekLength = CalendarWeek::days;

    // The first moment of the moment's local day; invalid for an invalid moment.
    static QDateTime startOfDay(const QDateTime& moment);
    // The start of the day `days` calendar days after the moment's day; invalid when
    // there is none.
    static QDateTime addingDays(const QDateTime& moment, int days);
    static bool isSameDay(const QDateTime& a, const QDateTime& b);

    // The seven days from the visible start, in order (fewer only when a date is out of range).
    static QList<QDateTime> weekDays(const QDateTime& visibleStart);

    // The events that overlap the day (start before its end, end after its start),
    // earliest start first; equal starts keep their order.
    static QList<VelkEvent> eventsOn(const QList<VelkEvent>& events, const QDateTime& day);
    // Whether eventsOn() would find any: the same test, without the list.
    static bool anyEventOn(const QList<VelkEvent>& events, const QDateTime& day);

    // The moment on the day at hour:minute local time. A time the clocks skip becomes
    // the first moment after the skip (02:30 → 03:00 when they go forward at 02:00); a
    // time that happens twice is its first. Invalid for an hour or minute out of range.
    static QDateTime at(const QDateTime& day, int hour, int minute);

    // A count format such as "%lld %@" (or its positional form "%1$lld", "%2$@") with
    // the number written in the locale's digits and the word put in.
    static QString countText(const QString& format, qint64 count, const QString& word, const QLocale& locale);
    // A format with one text argument ("%@" or "%1$@"), such as "New event for %@".
    static QString withText(const QString& format, const QString& text);
};
