#include "store/VelkStore.h"

#include "platform/AlertSound.h"
#include "platform/Clock.h"
#include "store/VelkFocusShortcuts.h"

#include <limits>

namespace {

// Whole seconds from `now` until `end`, rounded up, never below zero: the countdown
// shows 0 only once the end time has come.
int secondsUntil(const QDateTime& now, const QDateTime& end)
{
    const qint64 ms = now.msecsTo(end);
    if (ms <= 0)
        return 0;
    return int(std::min<qint64>((ms + 999) / 1000, std::numeric_limits<int>::max()));
}

} // namespace

VelkFocusShortcuts& VelkStore::focusShortcuts()
{
    if (!focusShortcuts_)
        focusShortcuts_ = std::make_shared<VelkFocusShortcuts>(services_.processLauncher, services_.workspace);
    return *focusShortcuts_;
}

void VelkStore::startPauseTimer()
{
    setTimerFinished(false);
    if (isTimerRunning_) {
        if (timerEnd_)
            setSecondsRemaining(secondsUntil(services_.clock->now(), *timerEnd_));
        setIsTimerRunning(false);
        timerEnd_.reset();
        disableSystemFocus();
        return;
    }
    // A spent session stays spent until a preset or a reset gives it time again.
    if (secondsRemaining_ <= 0)
        return;
    setIsTimerRunning(true);
    timerEnd_ = services_.clock->now().addSecs(secondsRemaining_);
    enableSystemFocusForRemainingTime();
}

void VelkStore::resetTimer()
{
    timerEnd_.reset();
    setIsTimerRunning(false);
    setSecondsRemaining(sessionLength_ * 60);
    setTimerFinished(false);
    // Whatever the state and the switch: the runner itself knows whether it turned Focus on.
    disableSystemFocus();
}

void VelkStore::refreshSystemFocusSetup()
{
    if (systemFocusCheckingSetup_)
        return;
    setSystemFocusCheckingSetup(true);
    focusShortcuts().checkSetup([self = QPointer<VelkStore>(this)](VelkFocusShortcuts::SetupStatus status) {
        if (!self)
            return;
        self->setSystemFocusCheckingSetup(false);
        self->setSystemFocusSetupChecked(true);
        self->setSystemFocusOnAvailable(status.hasOn);
        self->setSystemFocusOffAvailable(status.hasOff);
        self->setSystemFocusSetupError(status.error);
        if (!status.isReady()) {
            self->setSystemFocusIsConnected(false);
            self->setSystemFocusMessage(status.description());
        } else if (!self->isTimerRunning_) {
            self->setSystemFocusMessage(QStringLiteral("Shortcuts found. Start Focus to request Do Not Disturb."));
        } else if (self->useSystemDoNotDisturb_ && !self->systemFocusIsConnected_) {
            // The shortcuts are there now: ask again for the time that is left.
            self->enableSystemFocusForRemainingTime();
        }
    });
}

void VelkStore::openSystemFocusSetup()
{
    focusShortcuts().openShortcutsApp();
}

void VelkStore::focusCountdownStep()
{
    if (!isTimerRunning_ || !timerEnd_)
        return;
    // Derived from the end time on every tick, so late or skipped ticks cost nothing.
    setSecondsRemaining(secondsUntil(services_.clock->now(), *timerEnd_));
    if (secondsRemaining_ > 0)
        return;
    setIsTimerRunning(false);
    timerEnd_.reset();
    setTimerFinished(true);
    disableSystemFocus();
    if (services_.alertSound)
        services_.alertSound->beep();
}

void VelkStore::enableSystemFocusForRemainingTime()
{
    if (!useSystemDoNotDisturb_ || !isTimerRunning_ || !timerEnd_)
        return;
    const qint64 generation = ++systemFocusGeneration_;
    setSystemFocusMessage(QStringLiteral("Activating Do Not Disturb\u2026"));
    focusShortcuts().enable(*timerEnd_, [self = QPointer<VelkStore>(this), generation](std::optional<QString> message) {
        // Only the newest request may speak: an older answer arriving late is dropped.
        if (!self || generation != self->systemFocusGeneration_)
            return;
        self->setSystemFocusIsConnected(!message);
        self->setSystemFocusMessage(
            message.value_or(QStringLiteral("Shortcut completed. Check the macOS Focus indicator to confirm Do Not Disturb.")));
    });
}

void VelkStore::disableSystemFocus()
{
    const qint64 generation = ++systemFocusGeneration_;
    focusShortcuts().disable([self = QPointer<VelkStore>(this), generation](std::optional<QString> message) {
        if (!self || generation != self->systemFocusGeneration_)
            return;
        self->setSystemFocusIsConnected(false);
        self->setSystemFocusMessage(message.value_or(QStringLiteral("VELK has finished its Focus request.")));
    });
}
