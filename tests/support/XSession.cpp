/*
 * Brings up a private X desktop for end-to-end tests. The constructor saves DISPLAY and
 * XDG_RUNTIME_DIR, points the runtime folder at an owner-only temporary folder, then starts Xvfb,
 * a PrivateBus and, if asked, openbox, in that order. A failure sets error_ and leaves display_
 * empty, which is what isRunning() reads. Every child is started through startChild with
 * environment() and is tied to this process's life. The X tools and input helpers go through
 * tools_, which asks for environment() at each run. The destructor stops the children, drops the
 * bus and restores both variables.
 */
#include "support/XSession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// How long Xvfb may take to print its display, openbox to appear and a tray host to start.
constexpr int kStartMs = 20000;

// A null value means the variable was unset, so it is removed rather than set to an empty string.
void restore(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

XSession::XSession(Options options)
{
    // Read only when set, so an unset variable is kept as a null array and restore() unsets it
    // again.
    previousDisplay_ = qEnvironmentVariableIsSet("DISPLAY") ? qgetenv("DISPLAY") : QByteArray();
    previousRuntime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") ? qgetenv("XDG_RUNTIME_DIR") : QByteArray();
    // Owner-only access (0700) for the runtime folder.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());

    // startServer has already set error_ and left display_ empty.
    if (!startServer(options.screen))
        return;
    bus_ = std::make_unique<PrivateBus>();
    if (!bus_->isRunning()) {
        error_ = QStringLiteral("no session bus");
        // Clearing display_ makes isRunning() false while Xvfb still runs; the destructor stops it
        // anyway.
        display_.clear();
        return;
    }
    if (options.windowManager && !startWindowManager())
        display_.clear();
}

XSession::~XSession()
{
    // Tray host and window manager go before the X server they are clients of; each gets SIGTERM,
    // then SIGKILL after 5 seconds.
    for (auto* child : {trayHost_.get(), windowManager_.get(), server_.get()}) {
        if (child && child->state() != QProcess::NotRunning) {
            child->terminate();
            if (!child->waitForFinished(5000)) {
                child->kill();
                child->waitForFinished(5000);
            }
        }
    }
    // The bus goes only after every child that used it has stopped.
    bus_.reset();
    restore("DISPLAY", previousDisplay_);
    restore("XDG_RUNTIME_DIR", previousRuntime_);
}

std::unique_ptr<QProcess> XSession::startChild(const QString& program, const QStringList& arguments)
{
    auto child = std::make_unique<QProcess>();
    child->setStandardErrorFile(QProcess::nullDevice());
    child->setProcessEnvironment(environment());
    // A child of this process, stopped by the kernel when this process goes.
    const pid_t parent = ::getpid();
    // Runs in the forked child before exec: the kernel sends it SIGTERM when its parent dies, and
    // if the parent died before prctl took effect the child exits at once.
    child->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
    });
    child->start(program, arguments);
    return child;
}

// Xvfb picks a free display number and writes it to the descriptor -displayfd names (its
// standard output here) once it takes clients.
bool XSession::startServer(QSize screen)
{
    // The default Options give "1512x982x24", 24 bits per pixel.
    const QString geometry = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
    server_ =
        startChild(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    geometry, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QDeadlineTimer deadline(kStartMs);
    // Waits until a whole line is there, Xvfb exits or the deadline passes, each wait bounded by
    // the time left.
    while (!server_->canReadLine() && server_->state() != QProcess::NotRunning && !deadline.hasExpired())
        server_->waitForReadyRead(int(deadline.remainingTime()));
    bool ok = false;
    // A line "99\n" gives 99 and display ":99"; no line, or a line that is not a number, leaves ok
    // false.
    const int number = server_->canReadLine() ? server_->readLine().trimmed().toInt(&ok) : -1;
    if (!ok) {
        error_ = QStringLiteral("Xvfb did not start: %1").arg(server_->errorString());
        return false;
    }
    display_ = QStringLiteral(":%1").arg(number);
    // Set in this process too, so Qt clients made by the test use this display.
    qputenv("DISPLAY", display_.toUtf8());
    return true;
}

// Ready once it has announced itself on the root window.
bool XSession::startWindowManager()
{
    windowManager_ = startChild(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QDeadlineTimer deadline(kStartMs);
    // Polls every 50 ms; xprop prints "window id" only once the window manager has set the root
    // property, and the loop stops early if openbox exits.
    while (!deadline.hasExpired() && windowManager_->state() != QProcess::NotRunning) {
        const std::optional<QByteArray> root =
            run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (root && root->contains("window id"))
            return true;
        QThread::msleep(50);
    }
    error_ = QStringLiteral("openbox did not start");
    return false;
}

bool XSession::startTrayHost(Tray tray)
{
    // One tray host per session; a second call starts nothing and returns false.
    if (trayHost_)
        return false;
    if (tray == Tray::statusNotifier) {
        trayHost_ = startChild(QStringLiteral("gtk-sni-tray-standalone"),
                               {QStringLiteral("--bottom"), QStringLiteral("--end"), QStringLiteral("--size"),
                                QStringLiteral("24"), QStringLiteral("--watcher")});
        // Only says the program launched, not that its tray is ready.
        return trayHost_->waitForStarted(kStartMs);
    }
    trayHost_ = startChild(QStringLiteral("trayer"),
                           {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                            QStringLiteral("--height"), QStringLiteral("24")});
    return trayHost_->waitForStarted(kStartMs);
}

QProcessEnvironment XSession::environment() const
{
    // Built at each call, so it follows display_ and the bus as they come up; WAYLAND_DISPLAY is
    // removed so programs use X.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The bus address is given only while the bus runs.
    if (bus_ && bus_->isRunning())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->address());
    return env;
}

std::optional<QByteArray> XSession::run(const QString& program, const QStringList& arguments)
{
    return tools_.run(program, arguments);
}

bool XSession::movePointer(QPoint to)
{
    // True when xdotool exited normally with code 0.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())})
        .has_value();
}

bool XSession::click(int button)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(button)}).has_value();
}

bool XSession::type(const QString& text)
{
    // 20 ms between keystrokes.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text})
        .has_value();
}

std::optional<QRect> XSession::geometry(quint64 window) { return tools_.geometry(window); }

QList<quint64> XSession::visibleWindows(const QString& windowClass) { return tools_.visibleWindows(windowClass); }

QString XSession::property(quint64 window, const QString& name) { return tools_.property(window, name); }
