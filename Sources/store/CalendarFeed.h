#pragma once

#include "store/VelkRecords.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

namespace platform {
class CalendarStore;
struct Services;
} // namespace platform

class CalendarWeek;
class ChangeBatch;

// The Calendar tab's state: the events of the visible week as read from the calendar
// database, whether it may be read, and what the tab tells the user. Owned by the
// store, which drives its rescans from its routine. Main thread only; every setter
// stores the value, runs the property's change handler and emits its signal, on every call.
class CalendarFeed : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<VelkEvent> calendarEvents READ calendarEvents WRITE setCalendarEvents NOTIFY calendarEventsChanged)
    Q_PROPERTY(QDateTime calendarVisibleStart READ calendarVisibleStart WRITE setCalendarVisibleStart NOTIFY
                   calendarVisibleStartChanged)
    Q_PROPERTY(
        bool calendarPermission READ calendarPermission WRITE setCalendarPermission NOTIFY calendarPermissionChanged)
    Q_PROPERTY(QString calendarMessage READ calendarMessage WRITE setCalendarMessage NOTIFY calendarMessageChanged)

public:
    // `services` and `batch` belong to the owner and outlive the feed. Nothing is read
    // before the first refreshCalendar().
    CalendarFeed(const platform::Services& services, ChangeBatch& batch, QObject* parent = nullptr);
    ~CalendarFeed() override;

    const QList<VelkEvent>& calendarEvents() const { return calendarEvents_; }
    void setCalendarEvents(QList<VelkEvent> value);
    const QDateTime& calendarVisibleStart() const { return calendarVisibleStart_; }
    // Shows the week from the start of the date's day, and reads it.
    void setCalendarVisibleStart(const QDateTime& date);
    bool calendarPermission() const { return calendarPermission_; }
    void setCalendarPermission(bool value);
    const QString& calendarMessage() const { return calendarMessage_; }
    void setCalendarMessage(QString value);

    void refreshCalendar();
    void requestCalendar();
    void showCalendarPermissions();
    bool createCalendarEvent(const QString& title, const QDateTime& date, qint64 durationMinutes = 60);

    platform::CalendarStore& eventStore() const;
    // The user has refused the calendar access: the Calendar tab says so.
    bool calendarAccessDenied() const;

    // The timed events starting within the hour from `now`.
    int startingWithinTheHour(const QDateTime& now) const;
    // A rescan when the calendar cannot tell of its changes and the last read is old,
    // or when the day has changed.
    void step();
    // How long until step() or the count within the hour has something to do, in ms
    // (the day's change aside); nothing when neither ever does.
    std::optional<qint64> msUntilNextStep(const QDateTime& now) const;
    // A read is under way on the database's worker.
    bool isReading() const { return reading_; }

signals:
    void calendarEventsChanged();
    void calendarVisibleStartChanged();
    void calendarPermissionChanged();
    void calendarMessageChanged();
    // A read, a watch or the events changed: msUntilNextStep() has a new answer.
    void nextStepChanged();

private:
    void watchCalendar();

    const platform::Services& services_;
    ChangeBatch& batch_;
    std::unique_ptr<CalendarWeek> week_;

    QList<VelkEvent> calendarEvents_;
    QDateTime calendarVisibleStart_;
    bool calendarPermission_ = false;
    QString calendarMessage_ = QStringLiteral("Allow calendar access to see your upcoming events.");

    QDateTime lastScan_;
    QDate day_;
    // Makes the timed rescans unneeded; null while the calendar cannot be watched.
    QPointer<QObject> watch_;
    // The newest read; an older read's result arriving late is dropped.
    quint64 readGeneration_ = 0;
    bool reading_ = false;
};
