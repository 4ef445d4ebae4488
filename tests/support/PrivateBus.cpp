#include "PrivateBus.h"

#include <QProcess>
#include <QUuid>
#include <signal.h>

PrivateBus::PrivateBus()
{
    hadPreviousAddress_ = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    previousAddress_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--print-address=1"),
                                                 QStringLiteral("--print-pid=1"), QStringLiteral("--fork")});
    if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0)
        return;
    const QStringList lines = QString::fromUtf8(daemon.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return;
    address_ = lines[0].trimmed();
    pid_ = lines[1].trimmed().toLongLong();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
}

PrivateBus::~PrivateBus()
{
    if (pid_ > 0)
        ::kill(pid_t(pid_), SIGTERM);
    if (hadPreviousAddress_)
        qputenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

QDBusConnection PrivateBus::connect(const QString& purpose) const
{
    return QDBusConnection::connectToBus(address_, purpose + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128));
}
