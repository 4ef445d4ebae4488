/*
 * Builds the calendar test inputs: iCalendar text assembled from parts, sample files read from the
 * source tree, and local or UTC times. Vdir owns a temporary folder whose "calendars" subfolder
 * backs a VdirCalendarStore. Tests put samples or raw bytes under that root, read events from the
 * store, and pick them out by identifier with find.
 */
#pragma once

// A temporary folder of calendars with a store over it, and what the calendar tests build
// their files from.

#include "platform/linux/VdirCalendarStore.h"
#include "support/BuildPaths.h"
#include "support/TempFolder.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace vdir_test {

using platform::CalendarEvent;
using platform::linux_::VdirCalendarStore;

// Events without an identifier show as "?", so assertion messages always have printable text.
inline QString identifierOf(const CalendarEvent& e) { return e.identifier.value_or(QStringLiteral("?")); }

inline QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(VELK_SOURCE_DIR "/tests/platform/calendar/") + name);
    // A missing sample records a non-fatal failure and the test goes on; readAll on the unopened
    // file then yields empty bytes.
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return f.readAll();
}

inline QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}
inline QDateTime utc(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

inline QByteArray event(const QByteArray& uid, const QByteArray& start, const QByteArray& end,
                        const QByteArray& extra = {})
{
    // start and end are appended right after DTSTART and DTEND, so callers pass their own
    // separator, either ":" plus a value or a parameter such as ";TZID=...". extra goes in front
    // of SUMMARY and must end with its own CRLF. The summary repeats the uid.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART" + start + "\r\nDTEND" + end +
           "\r\n" + extra + "SUMMARY:" + uid + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

struct Vdir {
    TempFolder temp;
    // Members initialise in declaration order: temp must exist before root is taken from it, and
    // root before store is built over it.
    QString root = temp.file(QStringLiteral("calendars"));
    VdirCalendarStore store{root};

    void install(const QString& calendar, const QStringList& fixtures) const
    {
        // Each sample keeps its file name inside calendars/<calendar>/.
        for (const QString& name : fixtures)
            temp.write(QStringLiteral("calendars/%1/%2").arg(calendar, name), fixture(name));
    }
    QString write(const QString& relative, const QByteArray& bytes) const
    {
        return temp.write(QStringLiteral("calendars/") + relative, bytes);
    }
};

// Returns the first match as a pointer into events, valid only while that list lives; an event
// without an identifier never matches.
inline const CalendarEvent* find(const QList<CalendarEvent>& events, const QString& id)
{
    for (const CalendarEvent& e : events)
        if (e.identifier == id)
            return &e;
    return nullptr;
}

} // namespace vdir_test
