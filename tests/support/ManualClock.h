#pragma once

#include "platform/Clock.h"

// A clock that only moves when told to. Used by tests and benchmarks.
class ManualClock final : public platform::Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC))
        : now_(std::move(start))
    {
    }
    QDateTime now() const override { return now_; }
    void set(QDateTime t) { now_ = std::move(t); }
    void advance(double seconds) { now_ = now_.addMSecs(qint64(seconds * 1000.0)); }

private:
    QDateTime now_;
};
