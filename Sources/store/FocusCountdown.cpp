/*
 * Derives the whole seconds left from a stored end time.
 */
#include "store/FocusCountdown.h"

#include <algorithm>
#include <limits>

int FocusCountdown::secondsUntil(const QDateTime& now, const QDateTime& end)
{
    const qint64 ms = now.msecsTo(end);
    if (ms <= 0)
        return 0;
    // Rounded up: 1001 ms gives 2 and 1000 ms gives 1, clamped to the int range.
    return int(std::min<qint64>((ms + 999) / 1000, std::numeric_limits<int>::max()));
}

std::optional<int> FocusCountdown::secondsLeft(const QDateTime& now) const
{
    if (!timerEnd_)
        return std::nullopt;
    return secondsUntil(now, *timerEnd_);
}
