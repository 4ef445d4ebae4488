#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

// A private D-Bus session bus for one test: a dbus-daemon of its own, named in
// DBUS_SESSION_BUS_ADDRESS while it lives. The daemon is this process's child and is
// stopped when the bus goes, and also when the test process dies without cleaning up
// (a crash, a time-out kill), so no daemon outlives the test run. The connections made
// by connect() are closed before the daemon stops.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // Stops and resumes the daemon: a bus that takes connections and calls but never answers.
    void pause();
    void resume();
    // A new connection to this bus under a name unique in the process.
    QDBusConnection connect(const QString& purpose);

private:
    std::unique_ptr<QProcess> daemon_;
    QString address_;
    QStringList connections_;
    QByteArray previousAddress_;
    bool hadPreviousAddress_ = false;
};
