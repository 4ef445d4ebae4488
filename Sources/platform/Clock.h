#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace platform {

// Wall-clock time. Everything that compares or schedules against "now" asks this,
// so tests can move time by hand instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

// A clock that only moves when told to. Used by tests and benchmarks.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC))
        : now_(std::move(start)) {}
    QDateTime now() const override { return now_; }
    void set(QDateTime t) { now_ = std::move(t); }
    void advance(double seconds) { now_ = now_.addMSecs(qint64(seconds * 1000.0)); }

private:
    QDateTime now_;
};

} // namespace platform
