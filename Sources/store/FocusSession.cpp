/*
 * Runs the focus timer and its request for the desktop's Do Not Disturb. Operations hold the
 * shared ChangeBatch while they write several properties. Each property goes through a setter that
 * publishes it and, where needed, runs follow-up work such as storing the switch or asking for
 * Focus again. FocusCountdown keeps the end time: step() reads the seconds left from it and
 * finishes the session, and msUntilNextStep() says when that reading next changes. Requests to
 * VelkFocusShortcuts carry a generation shared by enable and disable, so only the newest request's
 * answer is shown.
 */
#include "store/FocusSession.h"

#include "platform/AlertSound.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "store/ChangeBatch.h"
#include "store/FocusCountdown.h"
#include "store/Published.h"
#include "store/VelkFocusShortcuts.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
const QString kDoNotDisturbKey = QStringLiteral("velk.useSystemDoNotDisturb");
} // namespace

FocusSession::FocusSession(const platform::Services& services, ChangeBatch& batch, QObject* parent)
    : QObject(parent), services_(services), batch_(batch), countdown_(std::make_unique<FocusCountdown>())
{
    // Uses the stored switch, which is on when nothing has been stored yet.
    setUseSystemDoNotDisturb(services_.defaults->objectAsBool(kDoNotDisturbKey).value_or(true));
}

FocusSession::~FocusSession() = default;

VelkFocusShortcuts& FocusSession::focusShortcuts()
{
    if (focusShortcuts_)
        return *focusShortcuts_;
    // Created on first use, through the shortcuts tool when the services have one and otherwise
    // through the process launcher and workspace.
    focusShortcuts_ =
        services_.shortcutsTool
            ? std::make_shared<VelkFocusShortcuts>(services_.shortcutsTool, VelkFocusShortcuts::Configuration{})
            : std::make_shared<VelkFocusShortcuts>(services_.processLauncher, services_.workspace);
    // Ending the process (quit, a termination signal) must not leave the desktop silenced.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [runner = focusShortcuts_] {
            // The lambda holds its own shared pointer, so the runner still exists when the
            // application quits.
            runner->disableBeforeExit(VelkFocusShortcuts::Configuration{}.runTimeout);
        });
    return *focusShortcuts_;
}

// --- operations ---

void FocusSession::startPauseTimer()
{
    // Computed values are published once, after the last change below.
    const ChangeBatch::Hold hold(batch_);
    setTimerFinished(false);
    if (isTimerRunning_) {
        // Pausing stores the seconds left at this moment, so a later start resumes from them.
        if (const std::optional<int> left = countdown_->secondsLeft(services_.clock->now()))
            setSecondsRemaining(*left);
        setIsTimerRunning(false);
        countdown_->stop();
        disableSystemFocus();
        return;
    }
    // A spent session stays spent until a preset or a reset gives it time again.
    if (secondsRemaining_ <= 0)
        return;
    setIsTimerRunning(true);
    // The new end is now plus the seconds remaining, so a pause at 90 s left followed by a later
    // start runs 90 more seconds.
    countdown_->start(services_.clock->now(), secondsRemaining_);
    // The end is known only now: the routine wakes for the next second from here.
    emit nextStepChanged();
    enableSystemFocusForRemainingTime();
}

void FocusSession::resetTimer()
{
    const ChangeBatch::Hold hold(batch_);
    countdown_->stop();
    setIsTimerRunning(false);
    // A 25-minute length gives 1500 seconds.
    setSecondsRemaining(sessionLength_ * 60);
    setTimerFinished(false);
    // Whatever the state and the switch: the runner itself knows whether it turned Focus on.
    disableSystemFocus();
}

void FocusSession::refreshSystemFocusSetup()
{
    // The flag drops repeated calls while one check is still out.
    if (systemFocusCheckingSetup_)
        return;
    setSystemFocusCheckingSetup(true);
    // The QPointer drops the answer if the session is gone by the time it arrives.
    focusShortcuts().checkSetup([self = QPointer<FocusSession>(this)](VelkFocusShortcuts::SetupStatus status) {
        if (!self)
            return;
        self->setSystemFocusCheckingSetup(false);
        self->setSystemFocusSetupChecked(true);
        self->setSystemFocusOnAvailable(status.hasOn);
        self->setSystemFocusOffAvailable(status.hasOff);
        self->setSystemFocusSetupError(status.error);
        // A setup that is not ready clears the connection and shows why. A ready setup with no
        // session running only reports that the shortcuts were found.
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

void FocusSession::openSystemFocusSetup()
{
    // Never silent: a folder that could not be shown says why, where the user looks.
    if (const std::optional<QString> failure = focusShortcuts().openShortcutsApp()) {
        // The failure is kept as the setup error as well as shown as the message.
        setSystemFocusSetupError(failure);
        setSystemFocusMessage(*failure);
    }
}

void FocusSession::step()
{
    if (!isTimerRunning_ || !countdown_->isCounting())
        return;
    // Nothing comes back only when the countdown is stopped, which the check above already
    // excludes.
    const std::optional<int> left = countdown_->secondsLeft(services_.clock->now());
    if (!left)
        return;
    setSecondsRemaining(*left);
    if (secondsRemaining_ > 0)
        return;
    // The finishing order is: stop counting, mark the session finished, release Do Not Disturb,
    // then beep when a sound service exists.
    setIsTimerRunning(false);
    countdown_->stop();
    setTimerFinished(true);
    disableSystemFocus();
    if (services_.alertSound)
        services_.alertSound->beep();
}

std::optional<qint64> FocusSession::msUntilNextStep(const QDateTime& now) const
{
    const std::optional<QDateTime>& end = countdown_->timerEnd();
    if (!isTimerRunning_ || !end)
        return std::nullopt;
    // The seconds left are rounded up: they change as the time left passes a whole second.
    const qint64 left = now.msecsTo(*end);
    // Gives the milliseconds until the rounded-up count drops. 2500 ms left gives 500 and 2000 ms
    // gives 1000, so the next step lands on the whole second; an end already reached asks for an
    // immediate step.
    return left <= 0 ? 0 : (left - 1) % 1000 + 1;
}

void FocusSession::enableSystemFocusForRemainingTime()
{
    const std::optional<QDateTime>& end = countdown_->timerEnd();
    // Only acts with the switch on and a session running, because the request is for the session's
    // end time.
    if (!useSystemDoNotDisturb_ || !isTimerRunning_ || !end)
        return;
    // The counter is shared with disableSystemFocus(), so a disable after this call silences this
    // answer too.
    const qint64 generation = ++systemFocusGeneration_;
    setSystemFocusMessage(QStringLiteral("Activating Do Not Disturb\u2026"));
    focusShortcuts().enable(*end, [self = QPointer<FocusSession>(this), generation](std::optional<QString> message) {
        // Only the newest request may speak: an older answer arriving late is dropped.
        if (!self || generation != self->systemFocusGeneration_)
            return;
        // No message means the shortcut ran, and the connection is then shown as on.
        self->setSystemFocusIsConnected(!message);
        self->setSystemFocusMessage(message.value_or(
            QStringLiteral("Shortcut completed. Check the macOS Focus indicator to confirm Do Not Disturb.")));
    });
}

void FocusSession::disableSystemFocus()
{
    // Bumped before the call, so the answer of a pending enable is dropped.
    const qint64 generation = ++systemFocusGeneration_;
    focusShortcuts().disable(
        [self = QPointer<FocusSession>(this), generation](std::optional<QString> message, bool ran) {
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

// --- setters ---

void FocusSession::setIsTimerRunning(bool value)
{
    // A change of running state changes the answer of msUntilNextStep(), hence nextStepChanged.
    publishHandled(this, isTimerRunning_, std::move(value), &FocusSession::isTimerRunningChanged,
                   [this] { emit nextStepChanged(); });
}
void FocusSession::setSecondsRemaining(int value)
{
    publish(this, secondsRemaining_, std::move(value), &FocusSession::secondsRemainingChanged);
}
void FocusSession::setSessionLength(int value)
{
    publishHandled(this, sessionLength_, std::move(value), &FocusSession::sessionLengthChanged, [this] {
        // A running session keeps its end time; a new length applies from the next start.
        if (!isTimerRunning_)
            setSecondsRemaining(sessionLength_ * 60);
    });
}
void FocusSession::setTimerFinished(bool value)
{
    publish(this, timerFinished_, std::move(value), &FocusSession::timerFinishedChanged);
}
void FocusSession::setUseSystemDoNotDisturb(bool value)
{
    publishHandled(this, useSystemDoNotDisturb_, std::move(value), &FocusSession::useSystemDoNotDisturbChanged, [this] {
        // The switch is stored. During a session, turning it on asks for Focus for the remaining
        // time, and turning it off releases Focus.
        services_.defaults->setBool(kDoNotDisturbKey, useSystemDoNotDisturb_);
        if (!isTimerRunning_)
            return;
        if (useSystemDoNotDisturb_)
            enableSystemFocusForRemainingTime();
        else
            disableSystemFocus();
    });
}
void FocusSession::setSystemFocusMessage(QString value)
{
    publish(this, systemFocusMessage_, std::move(value), &FocusSession::systemFocusMessageChanged);
}
void FocusSession::setSystemFocusIsConnected(bool value)
{
    publish(this, systemFocusIsConnected_, std::move(value), &FocusSession::systemFocusIsConnectedChanged);
}
void FocusSession::setSystemFocusCheckingSetup(bool value)
{
    publish(this, systemFocusCheckingSetup_, std::move(value), &FocusSession::systemFocusCheckingSetupChanged);
}
void FocusSession::setSystemFocusSetupChecked(bool value)
{
    publish(this, systemFocusSetupChecked_, std::move(value), &FocusSession::systemFocusSetupCheckedChanged);
}
void FocusSession::setSystemFocusOnAvailable(bool value)
{
    publish(this, systemFocusOnAvailable_, std::move(value), &FocusSession::systemFocusOnAvailableChanged);
}
void FocusSession::setSystemFocusOffAvailable(bool value)
{
    publish(this, systemFocusOffAvailable_, std::move(value), &FocusSession::systemFocusOffAvailableChanged);
}
void FocusSession::setSystemFocusSetupError(std::optional<QString> value)
{
    publish(this, systemFocusSetupError_, std::move(value), &FocusSession::systemFocusSetupErrorChanged);
}
