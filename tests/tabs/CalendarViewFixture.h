#pragma once

#include "platform/linux/IcuDateFormatter.h"
#include "platform/linux/VdirCalendarStore.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/ScopedTimeZone.h"
#include "support/TempFolder.h"
#include "tabs/VelkCalendarView.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The Calendar view on a store whose calendar is a real vdir folder the test writes
// events into, in Berlin time, at a moment the test sets on the manual clock.
class CalendarViewFixture : public ::testing::Test {
protected:
    static QDateTime local(int y, int m, int d, int h = 0, int min = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
    }

    // One event file in a calendar folder; times as iCalendar writes them ("20240610T100000").
    void writeEvent(const QString& calendar, const QString& uid, const QByteArray& start, const QByteArray& end,
                    const QString& summary, const QString& location = {}) const
    {
        QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid.toUtf8() +
                         "\r\nDTSTAMP:20240101T000000Z\r\n";
        const auto time = [](const QByteArray& t) {
            return t.size() == 8 ? ";VALUE=DATE:" + t : ";TZID=Europe/Berlin:" + t;
        };
        ics += "DTSTART" + time(start) + "\r\nDTEND" + time(end) + "\r\nSUMMARY:" + summary.toUtf8() + "\r\n";
        if (!location.isEmpty())
            ics += "LOCATION:" + location.toUtf8() + "\r\n";
        ics += "END:VEVENT\r\nEND:VCALENDAR\r\n";
        folder.write(QStringLiteral("calendars/%1/%2.ics").arg(calendar, uid), ics);
    }

    // The store (its visible week starting at the clock's day) and the view, shown at the
    // tab's size.
    VelkCalendarView& open(const QDateTime& now)
    {
        view.reset();
        fakes.clock->set(now.toUTC());
        platform::Services services = fakes.services();
        services.dateFormatter = dates;
        if (!useFakeCalendar)
            services.calendarStore = vdir;
        store = std::make_unique<VelkStore>(services);
        view = std::make_unique<VelkCalendarView>(*store);
        view->resize(640, 263);
        view->show();
        settle();
        return *view;
    }

    // Lets the calendar read on its worker finish and the coalesced refresh run.
    void settle()
    {
        if (store)
            (void)QTest::qWaitFor([&] { return !store->isReading(); }, 10000);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The child with this name and type; fails the test when there is none or several.
    template <typename T = QWidget>
    T& child(const QString& name) const
    {
        const QList<T*> found = view->findChildren<T*>(name);
        if (found.size() != 1)
            throw std::runtime_error("expected one " + name.toStdString() + ", found " + std::to_string(found.size()));
        return *found.first();
    }

    template <typename T = QWidget>
    QList<T*> visibleChildren(const QString& name) const
    {
        QList<T*> shown;
        for (T* c : view->findChildren<T*>(name))
            if (c->isVisibleTo(view.get()))
                shown.append(c);
        return shown;
    }

    ScopedTimeZone zone{"Europe/Berlin"};
    TempFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path()};
    TempFolder folder;
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    std::shared_ptr<platform::linux_::VdirCalendarStore> vdir =
        std::make_shared<platform::linux_::VdirCalendarStore>(folder.file(QStringLiteral("calendars")));
    // Dates and times as ICU writes them for a system set to US English.
    std::shared_ptr<platform::DateFormatter> dates =
        std::make_shared<platform::linux_::IcuDateFormatter>(QStringLiteral("en_US"));
    bool useFakeCalendar = false;
    std::unique_ptr<VelkStore> store;
    std::unique_ptr<VelkCalendarView> view;
};
