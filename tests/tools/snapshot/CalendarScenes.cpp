// The Calendar tab in its states, as the expanded panel shows it.
//
//   velk_snapshot tab:calendar --set state=week|empty|form|access
//     week:   a week with events, the current day selected (--set rows=N for N more)
//     empty:  a free day, with events on other days of the week
//     form:   the event form, typed into (--set message=1 with the store's refusal)
//     access: no calendar access (--set status=denied for the denied card)

#include "tools/snapshot/Snapshot.h"

#include "controls/VelkLiquidBackdrop.h"
#include "controls/VelkPalette.h"
#include "controls/VelkTopAttachedShape.h"
#include "store/CalendarFeed.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "tabs/VelkCalendarView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <ctime>

namespace {

QDateTime at(const QDate& day, int hour, int minute = 0) { return QDateTime(day, QTime(hour, minute), Qt::LocalTime); }

platform::CalendarEvent event(const QString& id, const QString& title, const QDateTime& start, int minutes,
                              const QString& location = {}, bool allDay = false)
{
    return {id,     title,
            start,  start.addSecs(qint64(minutes) * 60),
            allDay, location.isEmpty() ? std::nullopt : std::optional<QString>(location)};
}

} // namespace

VELK_SNAPSHOT_SCENE("tab:calendar",
                    "the Calendar tab (--set state=week|empty|form|access, rows=N, message=1, status=denied)")
{
    // A fixed zone and moment, so every run draws the same week: Monday 10 June 2024, 14:35.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const QDate today(2024, 6, 10);
    context.fakes.clock->set(at(today, 14, 35).toUTC());
    const QString state = context.option(QStringLiteral("state"), QStringLiteral("week"));

    FakeCalendarStore& calendar = *context.fakes.calendarStore;
    calendar.status = platform::CalendarAuthorization::fullAccess;
    calendar.stored = {
        event("standup", "Team stand-up", at(today.addDays(1), 9, 30), 15, "Room 4B"),
        event("dentist", "Dentist", at(today.addDays(3), 16), 45, "Rue de la Paix 12"),
        event("trip", "Weekend in the mountains", today.addDays(5).startOfDay(), 2 * 24 * 60, {}, true),
    };
    if (state != QLatin1String("empty")) {
        calendar.stored += {
            event("offsite", "Company offsite", today.startOfDay(), 24 * 60, {}, true),
            event("review", "Design review of the new onboarding flow with the product and research teams",
                  at(today, 10), 60, "Meeting room Atlas, third floor, east wing of the main building"),
            event("lunch", "Lunch with Sam", at(today, 12, 30), 60, "Café Lindgren"),
            event("call", "Call with the bank", at(today, 17, 15), 30),
        };
        for (int i = 0; i < context.number(QStringLiteral("rows"), 0); ++i)
            calendar.stored.append(event(QStringLiteral("extra-%1").arg(i), QStringLiteral("Extra event %1").arg(i + 1),
                                         at(today, 18).addSecs(i * 60), 30));
    }
    if (state == QLatin1String("access"))
        calendar.status = context.option(QStringLiteral("status")) == QLatin1String("denied")
                              ? platform::CalendarAuthorization::denied
                              : platform::CalendarAuthorization::notDetermined;
    context.store.calendar().setCalendarVisibleStart(at(today, 0));

    // The band of the expanded panel the tab view sits in: 22 in from the sides, 14 from
    // the top and 10 from the bottom, over the panel's backdrop.
    auto* window = new QWidget;
    window->resize(684, 14 + 263 + 10);
    window->setLayoutDirection(VelkLanguage::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    window->setLocale(VelkLanguage::currentLocale());
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, VelkPalette::lightMode() ? QColor(200, 205, 214) : QColor(38, 44, 58));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* backdrop = new VelkLiquidBackdrop(VelkTopAttachedShape(28), VelkPalette::lightMode(), window);
    backdrop->setGeometry(window->rect());

    auto* view = new VelkCalendarView(context.store, window);
    view->setGeometry(22, 14, 640, 263);
    window->show();
    QApplication::processEvents();

    if (state == QLatin1String("form")) {
        view->beginEvent();
        QApplication::processEvents();
        if (auto* title = view->findChild<QLineEdit*>(QStringLiteral("eventTitle")))
            QTest::keyClicks(title, QStringLiteral("Dinner at Marlowe's"));
        if (context.flag(QStringLiteral("message")))
            context.store.calendar().setCalendarMessage(
                QStringLiteral("Couldn't save the event: “/home/sam/.local/share/velk/calendars/"
                               "default/6F1C….ics” could not be created: Permission denied"));
        QApplication::processEvents();
    }
    return window;
}
