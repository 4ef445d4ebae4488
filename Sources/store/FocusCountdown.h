#pragma once

#include <QDateTime>
#include <optional>

// The focus session's clock: while it runs, an end time, from which the seconds left
// are derived afresh at every step, so late or skipped ticks cost nothing.
class FocusCountdown {
public:
    // Whole seconds from `now` until `end`, rounded up and never below zero: 0 only
    // once the end has come.
    static int secondsUntil(const QDateTime& now, const QDateTime& end);

    // Counts `seconds` down from `now`.
    void start(const QDateTime& now, int seconds) { timerEnd_ = now.addSecs(seconds); }
    void stop() { timerEnd_.reset(); }
    bool isCounting() const { return timerEnd_.has_value(); }
    const std::optional<QDateTime>& timerEnd() const { return timerEnd_; }
    // The seconds left at `now`, or nothing while stopped.
    std::optional<int> secondsLeft(const QDateTime& now) const;

private:
    std::optional<QDateTime> timerEnd_;
};
