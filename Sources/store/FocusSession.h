#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace platform {
struct Services;
} // namespace platform

class ChangeBatch;
class FocusCountdown;
class VelkFocusShortcuts;

// The Focus tab's state: the session's countdown and the desktop's Do Not Disturb
// requested for its length through the Focus shortcuts. Owned by the store, which
// drives its steps from its routine. Main thread only; every setter stores the value,
// runs the property's change handler and emits its signal, on every call.
class FocusSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isTimerRunning READ isTimerRunning WRITE setIsTimerRunning NOTIFY isTimerRunningChanged)
    Q_PROPERTY(int secondsRemaining READ secondsRemaining WRITE setSecondsRemaining NOTIFY secondsRemainingChanged)
    Q_PROPERTY(int sessionLength READ sessionLength WRITE setSessionLength NOTIFY sessionLengthChanged)
    Q_PROPERTY(bool timerFinished READ timerFinished WRITE setTimerFinished NOTIFY timerFinishedChanged)
    Q_PROPERTY(bool useSystemDoNotDisturb READ useSystemDoNotDisturb WRITE setUseSystemDoNotDisturb NOTIFY
                   useSystemDoNotDisturbChanged)
    Q_PROPERTY(
        QString systemFocusMessage READ systemFocusMessage WRITE setSystemFocusMessage NOTIFY systemFocusMessageChanged)
    Q_PROPERTY(bool systemFocusIsConnected READ systemFocusIsConnected WRITE setSystemFocusIsConnected NOTIFY
                   systemFocusIsConnectedChanged)
    Q_PROPERTY(bool systemFocusCheckingSetup READ systemFocusCheckingSetup WRITE setSystemFocusCheckingSetup NOTIFY
                   systemFocusCheckingSetupChanged)
    Q_PROPERTY(bool systemFocusSetupChecked READ systemFocusSetupChecked WRITE setSystemFocusSetupChecked NOTIFY
                   systemFocusSetupCheckedChanged)
    Q_PROPERTY(bool systemFocusOnAvailable READ systemFocusOnAvailable WRITE setSystemFocusOnAvailable NOTIFY
                   systemFocusOnAvailableChanged)
    Q_PROPERTY(bool systemFocusOffAvailable READ systemFocusOffAvailable WRITE setSystemFocusOffAvailable NOTIFY
                   systemFocusOffAvailableChanged)
    Q_PROPERTY(std::optional<QString> systemFocusSetupError READ systemFocusSetupError WRITE setSystemFocusSetupError
                   NOTIFY systemFocusSetupErrorChanged)

public:
    // `services` and `batch` belong to the owner and outlive the session. The switch's
    // stored value is read at once.
    FocusSession(const platform::Services& services, ChangeBatch& batch, QObject* parent = nullptr);
    ~FocusSession() override;

    bool isTimerRunning() const { return isTimerRunning_; }
    void setIsTimerRunning(bool value);
    int secondsRemaining() const { return secondsRemaining_; }
    void setSecondsRemaining(int value);
    int sessionLength() const { return sessionLength_; }
    void setSessionLength(int value);
    bool timerFinished() const { return timerFinished_; }
    void setTimerFinished(bool value);
    bool useSystemDoNotDisturb() const { return useSystemDoNotDisturb_; }
    void setUseSystemDoNotDisturb(bool value);
    const QString& systemFocusMessage() const { return systemFocusMessage_; }
    void setSystemFocusMessage(QString value);
    bool systemFocusIsConnected() const { return systemFocusIsConnected_; }
    void setSystemFocusIsConnected(bool value);
    bool systemFocusCheckingSetup() const { return systemFocusCheckingSetup_; }
    void setSystemFocusCheckingSetup(bool value);
    bool systemFocusSetupChecked() const { return systemFocusSetupChecked_; }
    void setSystemFocusSetupChecked(bool value);
    bool systemFocusOnAvailable() const { return systemFocusOnAvailable_; }
    void setSystemFocusOnAvailable(bool value);
    bool systemFocusOffAvailable() const { return systemFocusOffAvailable_; }
    void setSystemFocusOffAvailable(bool value);
    const std::optional<QString>& systemFocusSetupError() const { return systemFocusSetupError_; }
    void setSystemFocusSetupError(std::optional<QString> value);

    void startPauseTimer();
    void resetTimer();
    void refreshSystemFocusSetup();
    void openSystemFocusSetup();

    // The countdown's step at the clock's now: the seconds left, and the end of the session.
    void step();
    // How long until the seconds left change, in ms; nothing while no countdown runs.
    std::optional<qint64> msUntilNextStep(const QDateTime& now) const;

signals:
    void isTimerRunningChanged();
    void secondsRemainingChanged();
    void sessionLengthChanged();
    void timerFinishedChanged();
    void useSystemDoNotDisturbChanged();
    void systemFocusMessageChanged();
    void systemFocusIsConnectedChanged();
    void systemFocusCheckingSetupChanged();
    void systemFocusSetupCheckedChanged();
    void systemFocusOnAvailableChanged();
    void systemFocusOffAvailableChanged();
    void systemFocusSetupErrorChanged();
    // The countdown started or stopped: msUntilNextStep() has a new answer.
    void nextStepChanged();

private:
    void enableSystemFocusForRemainingTime();
    void disableSystemFocus();
    // The Focus shortcuts runner, built on first use from the services.
    VelkFocusShortcuts& focusShortcuts();

    const platform::Services& services_;
    ChangeBatch& batch_;
    std::unique_ptr<FocusCountdown> countdown_;
    std::shared_ptr<VelkFocusShortcuts> focusShortcuts_;

    bool isTimerRunning_ = false;
    int secondsRemaining_ = 1500;
    int sessionLength_ = 25;
    bool timerFinished_ = false;
    bool useSystemDoNotDisturb_ = true;
    QString systemFocusMessage_ = QStringLiteral("Check Apple Shortcuts setup to enable macOS Do Not Disturb.");
    bool systemFocusIsConnected_ = false;
    bool systemFocusCheckingSetup_ = false;
    bool systemFocusSetupChecked_ = false;
    bool systemFocusOnAvailable_ = false;
    bool systemFocusOffAvailable_ = false;
    std::optional<QString> systemFocusSetupError_;
    qint64 systemFocusGeneration_ = 0;
};
