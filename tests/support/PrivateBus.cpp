#include "support/PrivateBus.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QUuid>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

PrivateBus::PrivateBus()
{
    hadPreviousAddress_ = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    previousAddress_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");

    // Not --fork: a forked daemon is nobody's child and survives a test that crashes.
    // As a child it gets SIGTERM from the kernel when this process goes, however it goes.
    daemon_ = std::make_unique<QProcess>();
    // Its warnings are noise in test output, and an unread pipe could stall it.
    daemon_->setStandardErrorFile(QProcess::nullDevice());
    const pid_t parent = ::getpid();
    daemon_->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) // the parent died before the line above
            ::_exit(1);
    });
    daemon_->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QDeadlineTimer deadline(10000);
    while (!daemon_->canReadLine() && daemon_->state() != QProcess::NotRunning && !deadline.hasExpired())
        daemon_->waitForReadyRead(int(deadline.remainingTime()));
    if (daemon_->canReadLine())
        address_ = QString::fromUtf8(daemon_->readLine()).trimmed();
    if (address_.isEmpty()) {
        qWarning("dbus-daemon did not start: %s", qPrintable(daemon_->errorString()));
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
}

PrivateBus::~PrivateBus()
{
    // Closed before the daemon stops, so that none outlives its test; one still in use
    // elsewhere closes once its last user lets it go.
    for (const QString& name : std::as_const(connections_))
        QDBusConnection::disconnectFromBus(name);
    if (daemon_->state() != QProcess::NotRunning) {
        resume();
        daemon_->terminate();
        if (!daemon_->waitForFinished(5000)) {
            daemon_->kill();
            daemon_->waitForFinished(5000);
        }
    }
    if (!address_.isEmpty()) {
        if (hadPreviousAddress_)
            qputenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
}

void PrivateBus::pause()
{
    if (daemon_->processId() > 0)
        ::kill(pid_t(daemon_->processId()), SIGSTOP);
}

void PrivateBus::resume()
{
    if (daemon_->processId() > 0)
        ::kill(pid_t(daemon_->processId()), SIGCONT);
}

QDBusConnection PrivateBus::connect(const QString& purpose)
{
    const QString name = purpose + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128);
    connections_ << name;
    return QDBusConnection::connectToBus(address_, name);
}
