#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QString>

// A private D-Bus session bus for one test: a dbus-daemon of its own, named in
// DBUS_SESSION_BUS_ADDRESS while it lives, stopped by its pid at the end.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return pid_ > 0 && !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // A new connection to this bus under a name unique in the process.
    QDBusConnection connect(const QString& purpose) const;

private:
    QString address_;
    qint64 pid_ = 0;
    QByteArray previousAddress_;
    bool hadPreviousAddress_ = false;
};
