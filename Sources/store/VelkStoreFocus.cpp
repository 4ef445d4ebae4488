#include "store/VelkStore.h"

#include "platform/AlertSound.h"
#include "platform/Clock.h"
#include "store/VelkFocusShortcuts.h"

VelkFocusShortcuts& VelkStore::focusShortcuts()
{
    if (!focusShortcuts_)
        focusShortcuts_ = std::make_shared<VelkFocusShortcuts>(services_.processLauncher, services_.workspace);
    return *focusShortcuts_;
}

void VelkStore::startPauseTimer()
{
    const ComputedValuesHold hold(*this);
    setTimerFinished(false);
    if (isTimerRunning_) {
        if (const std::optional<int> left = focusCountdown_.secondsLeft(services_.clock->now()))
            setSecondsRemaining(*left);
        setIsTimerRunning(false);
        focusCountdown_.stop();
        disableSystemFocus();
        return;
    }
    // A spent session stays spent until a preset or a reset gives it time again.
    if (secondsRemaining_ <= 0)
        return;
    setIsTimerRunning(true);
    focusCountdown_.start(services_.clock->now(), secondsRemaining_);
    enableSystemFocusForRemainingTime();
}

void VelkStore::resetTimer()
{
    const ComputedValuesHold hold(*this);
    focusCountdown_.stop();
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

void VelkStore::openSystemFocusSetup() { focusShortcuts().openShortcutsApp(); }

void VelkStore::focusCountdownStep()
{
    const std::optional<int> left = focusCountdown_.secondsLeft(services_.clock->now());
    if (!isTimerRunning_ || !left)
        return;
    setSecondsRemaining(*left);
    if (secondsRemaining_ > 0)
        return;
    setIsTimerRunning(false);
    focusCountdown_.stop();
    setTimerFinished(true);
    disableSystemFocus();
    if (services_.alertSound)
        services_.alertSound->beep();
}

void VelkStore::enableSystemFocusForRemainingTime()
{
    const std::optional<QDateTime>& end = focusCountdown_.timerEnd();
    if (!useSystemDoNotDisturb_ || !isTimerRunning_ || !end)
        return;
    const qint64 generation = ++systemFocusGeneration_;
    setSystemFocusMessage(QStringLiteral("Activating Do Not Disturb\u2026"));
    focusShortcuts().enable(*end, [self = QPointer<VelkStore>(this), generation](std::optional<QString> message) {
        // Only the newest request may speak: an older answer arriving late is dropped.
        if (!self || generation != self->systemFocusGeneration_)
            return;
        self->setSystemFocusIsConnected(!message);
        self->setSystemFocusMessage(message.value_or(
            QStringLiteral("Shortcut completed. Check the macOS Focus indicator to confirm Do Not Disturb.")));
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
