#pragma once

#include "support/PrivateBus.h"
#include "support/XTools.h"

#include <QByteArray>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class QProcess;

// A desktop of its own for end-to-end tests: an X server (Xvfb on a display number it
// picks itself, so parallel runs never collide), a private session bus and a real window
// manager (openbox). While it lives, DISPLAY, DBUS_SESSION_BUS_ADDRESS and
// XDG_RUNTIME_DIR name it in this process; its children die with the test process
// however it ends. Input comes from outside, as a person's would (xdotool, through XTest).
class XSession {
public:
    struct Options {
        QSize screen{1512, 982};
        bool windowManager = true;
    };
    XSession() : XSession(Options{}) {}
    explicit XSession(Options options);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool isRunning() const { return !display_.isEmpty(); }
    // Why it is not running.
    const QString& error() const { return error_; }
    const QString& display() const { return display_; }
    // The environment a program started on this desktop gets.
    QProcessEnvironment environment() const;

    // The two ways a Linux desktop hosts tray icons.
    enum class Tray {
        xembed,         // icons are windows embedded in the tray's (trayer)
        statusNotifier, // icons are D-Bus objects a watcher lists and a host draws
    };
    // Starts a tray host on this desktop along its bottom edge, for as long as the session
    // lives: trayer, or a standalone StatusNotifierItem host with its own watcher.
    bool startTrayHost(Tray tray = Tray::xembed);

    bool movePointer(QPoint to);
    bool click(int button = 1);
    bool type(const QString& text);

    // A window's frame as the X server has it (root coordinates, without decorations).
    std::optional<QRect> geometry(quint64 window);
    // The windows mapped with this WM_CLASS, oldest first.
    QList<quint64> visibleWindows(const QString& windowClass);
    // A window property as xprop prints it ("_NET_WM_DESKTOP(CARDINAL) = 4294967295").
    QString property(quint64 window, const QString& name);

    // The session the end-to-end tests run on (set by their main).
    static inline XSession* current = nullptr;

    // Runs a program on this desktop; its standard output, or nothing when it fails.
    std::optional<QByteArray> run(const QString& program, const QStringList& arguments);

private:
    bool startServer(QSize screen);
    bool startWindowManager();
    std::unique_ptr<QProcess> startChild(const QString& program, const QStringList& arguments);

    QString error_;
    QString display_;
    QTemporaryDir runtime_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> windowManager_;
    std::unique_ptr<QProcess> trayHost_;
    std::unique_ptr<PrivateBus> bus_;
    XTools tools_{[this] { return environment(); }};
    QByteArray previousDisplay_;
    QByteArray previousRuntime_;
};
