#include "store/VelkStore.h"

#include "platform/AlertSound.h"
#include "platform/Clock.h"
#include "store/FocusCountdown.h"
#include "store/VelkFocusShortcuts.h"

#include <QCoreApplication>

VelkFocusShortcuts& VelkStore::focusShortcuts()
{
    if (focusShortcuts_)
        return *focusShortcuts_;
    focusShortcuts_ =
        services_.shortcutsTool
            ? std::make_shared<VelkFocusShortcuts>(services_.shortcutsTool, VelkFocusShortcuts::Configuration{})
            : std::make_shared<VelkFocusShortcuts>(services_.processLauncher, services_.workspace);
    // Ending the process (quit, a termination signal) must not leave the desktop silenced.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [runner = focusShortcuts_] {
            runner->disableBeforeExit(VelkFocusShortcuts::Configuration{}.runTimeout);
        });
    return *focusShortcuts_;
}

void VelkStore::startPauseTimer()
{
    const ComputedValuesHold hold(*this);
    setTimerFinished(false);
    if (isTimerRunning_) {
        if (const std::optional<int> left = focusCountdown_->secondsLeft(services_.clock->now()))
            setSecondsRemaining(*left);
        setIsTimerRunning(false);
        focusCountdown_->stop();
        disableSystemFocus();
        return;
    }
    // A spent session stays spent until a preset or a reset gives it time again.
    if (secondsRemaining_ <= 0)
        return;
    setIsTimerRunning(true);
    focusCountdown_->start(services_.clock->now(), secondsRemaining_);
    // The end is known only now: the routine wakes for the next second from here.
    scheduleTick();
    enableSystemFocusForRemainingTime();
}

void VelkStore::resetTimer()
{
    const ComputedValuesHold hold(*this);
    focusCountdown_->stop();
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
    // Never silent: a folder that could not be shown says why, where the user looks.
    if (const std::optional<QString> failure = focusShortcuts().openShortcutsApp()) {
        setSystemFocusSetupError(failure);
        setSystemFocusMessage(*failure);
    }
}

void VelkStore::focusCountdownStep()
{
    const std::optional<int> left = focusCountdown_->secondsLeft(services_.clock->now());
    if (!isTimerRunning_ || !left)
        return;
    setSecondsRemaining(*left);
    if (secondsRemaining_ > 0)
        return;
    setIsTimerRunning(false);
    focusCountdown_->stop();
    setTimerFinished(true);
    disableSystemFocus();
    if (services_.alertSound)
        services_.alertSound->beep();
}

void VelkStore::enableSystemFocusForRemainingTime()
{
    const std::optional<QDateTime>& end = focusCountdown_->timerEnd();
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
    focusShortcuts().disable([self = QPointer<VelkStore>(this), generation](std::optional<QString> message, bool ran) {
        if (!self || generation != self->systemFocusGeneration_)
            return;
        self->setSystemFocusIsConnected(false);
        // Only a run of the off-shortcut finishes anything; when nothing was switched
        // on, the reason stays in view.
        if (message)
            self->setSystemFocusMessage(*message);
        else if (ran)
            self->setSystemFocusMessage(QStringLiteral("VELK has finished its Focus request."));
    });
}
