#pragma once

#include "support/PrivateBus.h"
#include "support/XTools.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class QProcess;

// A real GNOME Shell for end-to-end tests: gnome-shell headless as a Wayland compositor on
// one virtual monitor (software rendering), with a private session bus and a private
// system bus, and the XWayland server it starts for X11 clients. While it lives,
// DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR name it in this process; its children die
// with the test process however it ends.
class GnomeSession {
public:
    explicit GnomeSession(QSize monitor = {1512, 982});
    ~GnomeSession();
    GnomeSession(const GnomeSession&) = delete;
    GnomeSession& operator=(const GnomeSession&) = delete;

    bool isRunning() const { return !display_.isEmpty(); }
    // Why it is not running, with what the shell said.
    const QString& error() const { return error_; }
    // The X display of its XWayland and the authority file the shell wrote for it.
    const QString& display() const { return display_; }
    const QString& xauthority() const { return xauthority_; }
    // The environment an X11 program started on this desktop gets.
    QProcessEnvironment environment() const;
    // A new connection to its session bus.
    QDBusConnection connect(const QString& purpose) { return bus_->connect(purpose); }

    // Runs a program on this desktop; its standard output, or nothing when it fails.
    std::optional<QByteArray> run(const QString& program, const QStringList& arguments);
    // A window's frame as the X server has it, and the windows mapped with a WM_CLASS.
    std::optional<QRect> geometry(quint64 window);
    QList<quint64> visibleWindows(const QString& windowClass);
    // The top of the work area as the window manager announces it (_NET_WORKAREA).
    std::optional<int> workAreaTop();
    // Turns on the shell's StatusNotifierItem host (the AppIndicator extension), which
    // then owns org.kde.StatusNotifierWatcher on the session bus.
    bool enableStatusNotifierHost();

private:
    bool startSystemBus();
    bool startShell(QSize monitor);
    bool installPlainDesktop();
    bool enableExtensions(const QStringList& uuids);

    QString error_;
    QString display_;
    QString xauthority_;
    QString waylandDisplay_;
    QTemporaryDir runtime_;
    QTemporaryDir home_;
    std::unique_ptr<QProcess> systemBus_;
    QString systemBusAddress_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<QProcess> shell_;
    QByteArray previousRuntime_;
    QProcessEnvironment shellEnvironment_;
    XTools tools_{[this] { return environment(); }};
};
