#pragma once

#include <QDateTime>

namespace platform {

// Wall-clock time. Everything that compares or schedules against "now" asks this,
// so tests can move time by hand instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // Earlier than any time a clock tells: when something that never happened did.
    static QDateTime distantPast() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

} // namespace platform
