#include "GnomeSession.h"
#include "support/BuildPaths.h"
#include "support/ScopedEnvironment.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cstdio>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kStartMs = 60000;
constexpr int kToolMs = 20000;
const QString kPlainDesktop = QStringLiteral("plain-desktop@velk.tests");
// Debian's AppIndicator extension, which hosts StatusNotifierItems in the top bar.
const QString kStatusNotifierHost = QStringLiteral("ubuntu-appindicators@ubuntu.com");

std::unique_ptr<QProcess> startChild(const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& environment)
{
    auto child = std::make_unique<QProcess>();
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::MergedChannels);
    // A child of this process, stopped by the kernel when this process goes, leading a
    // process group of its own for what it starts.
    const pid_t parent = ::getpid();
    child->setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
    });
    child->start(program, arguments);
    return child;
}

void stop(QProcess* child)
{
    if (!child || child->state() == QProcess::NotRunning)
        return;
    const pid_t group = pid_t(child->processId());
    ::kill(-group, SIGTERM);
    if (!child->waitForFinished(10000)) {
        ::kill(-group, SIGKILL);
        child->waitForFinished(5000);
    }
    // What it forked and left behind goes too: a copy of the shell stuck before it could
    // start its program lives on, holding the shell's bus connection and its name.
    ::kill(-group, SIGKILL);
}

} // namespace

GnomeSession::GnomeSession(QSize monitor)
{
    previousRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    if (!startSystemBus())
        return;
    // Now and then the shell's start stalls (no "GNOME Shell started" within a minute, its
    // XWayland's clients left waiting) and the stalled shell keeps its name on the bus: a
    // second start on a fresh session bus then comes up.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        stop(shell_.get());
        bus_.reset();
        {
            // The bus starts the settings service on demand, which writes to the home it
            // finds: the session's, never the user's.
            const ScopedEnvironment home("HOME", home_.path());
            const ScopedEnvironment config("XDG_CONFIG_HOME", home_.filePath(QStringLiteral(".config")));
            bus_ = std::make_unique<PrivateBus>();
        }
        if (!bus_->isRunning()) {
            error_ = QStringLiteral("no session bus");
            return;
        }
        if (startShell(monitor))
            return;
        std::fprintf(stderr, "GNOME Shell, start %d: %s\n", attempt, qPrintable(error_));
    }
}

GnomeSession::~GnomeSession()
{
    stop(shell_.get());
    bus_.reset();
    stop(systemBus_.get());
    if (previousRuntime_.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previousRuntime_);
}

// A system bus of the session's own: the shell asks it for logind, accounts and the
// network, and must find nobody there rather than the machine's services.
bool GnomeSession::startSystemBus()
{
    const QString socket = runtime_.filePath(QStringLiteral("system_bus_socket"));
    QFile config(runtime_.filePath(QStringLiteral("system-bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write the system bus configuration");
        return false;
    }
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig><type>system</type><listen>unix:path=%1</listen>\n"
                                "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>\n"
                                "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n")
                     .arg(socket)
                     .toUtf8());
    config.close();
    systemBus_ = startChild(QStringLiteral("dbus-daemon"),
                            {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1")},
                            QProcessEnvironment::systemEnvironment());
    QDeadlineTimer deadline(10000);
    while (!systemBus_->canReadLine() && systemBus_->state() != QProcess::NotRunning && !deadline.hasExpired())
        systemBus_->waitForReadyRead(int(deadline.remainingTime()));
    systemBusAddress_ = systemBus_->canReadLine() ? QString::fromUtf8(systemBus_->readLine()).trimmed() : QString();
    if (systemBusAddress_.isEmpty()) {
        error_ = QStringLiteral("the private system bus did not start: ") + QString::fromUtf8(systemBus_->readAll());
        return false;
    }
    return true;
}

// The shell names its displays on its output ("Using public X11 display :N", "Using Wayland
// display name 'wayland-0'") and writes the authority file into XDG_RUNTIME_DIR; it is ready
// once the top bar's strut shows in the work area.
bool GnomeSession::startShell(QSize monitor)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                             "XDG_CACHE_HOME", "XDG_STATE_HOME", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->address());
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBusAddress_);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    shellEnvironment_ = env;
    if (!shell_ && !installPlainDesktop())
        return false;
    // A start that stalled leaves the authority file of its XWayland behind.
    for (const QString& file :
         QDir(runtime_.path()).entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden))
        QFile::remove(runtime_.filePath(file));
    error_.clear();
    display_.clear();
    xauthority_.clear();
    waylandDisplay_.clear();
    shell_ = startChild(QStringLiteral("gnome-shell"),
                        {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--virtual-monitor"),
                         QStringLiteral("%1x%2").arg(monitor.width()).arg(monitor.height())},
                        env);
    QByteArray said;
    QDeadlineTimer deadline(kStartMs);
    const QRegularExpression displayLine(QStringLiteral("Using public X11 display (:\\d+)"));
    const QRegularExpression waylandLine(QStringLiteral("Using Wayland display name '([^']+)'"));
    while (!deadline.hasExpired() && shell_->state() != QProcess::NotRunning) {
        shell_->waitForReadyRead(200);
        said += shell_->readAll();
        if (display_.isEmpty()) {
            const QRegularExpressionMatch m = displayLine.match(QString::fromUtf8(said));
            if (m.hasMatch())
                display_ = m.captured(1);
        }
        if (xauthority_.isEmpty()) {
            const QStringList files =
                QDir(runtime_.path()).entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
            if (!files.isEmpty())
                xauthority_ = runtime_.filePath(files.first());
        }
        if (waylandDisplay_.isEmpty()) {
            const QRegularExpressionMatch m = waylandLine.match(QString::fromUtf8(said));
            if (m.hasMatch())
                waylandDisplay_ = m.captured(1);
        }
        // No X client before the shell says it has started: one that connects while the
        // shell and its XWayland come up can be left waiting.
        if (said.contains("GNOME Shell started") && !display_.isEmpty() && !xauthority_.isEmpty() &&
            !waylandDisplay_.isEmpty() && workAreaTop().value_or(0) > 0) {
            return true;
        }
    }
    said += shell_->readAll();
    error_ = QStringLiteral("gnome-shell did not come up (%1): %2")
                 .arg(shell_->state() == QProcess::NotRunning ? QStringLiteral("it ended") : QStringLiteral("time-out"),
                      QString::fromUtf8(said.right(4000)));
    display_.clear();
    return false;
}

// One of the tests' own makes the shell come up on the bare desktop, as a person's session
// does after login, rather than in its start-up overview.
bool GnomeSession::installPlainDesktop()
{
    const QString installed = home_.filePath(QStringLiteral(".local/share/gnome-shell/extensions/") + kPlainDesktop);
    const QDir source(QStringLiteral(VELK_SOURCE_DIR "/tests/gnome/extensions/") + kPlainDesktop);
    QDir().mkpath(installed);
    for (const QString& file : source.entryList(QDir::Files)) {
        if (!QFile::copy(source.filePath(file), installed + QLatin1Char('/') + file)) {
            error_ = QStringLiteral("cannot install the extension file ") + source.filePath(file);
            return false;
        }
    }
    return enableExtensions({kPlainDesktop});
}

bool GnomeSession::enableStatusNotifierHost() { return enableExtensions({kPlainDesktop, kStatusNotifierHost}); }

bool GnomeSession::enableExtensions(const QStringList& uuids)
{
    QStringList quoted;
    for (const QString& uuid : uuids)
        quoted << QLatin1Char('\'') + uuid + QLatin1Char('\'');
    QProcess settings;
    settings.setProcessEnvironment(shellEnvironment_);
    settings.setProcessChannelMode(QProcess::MergedChannels);
    settings.start(QStringLiteral("gsettings"),
                   {QStringLiteral("set"), QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions"),
                    QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']')});
    if (!settings.waitForFinished(kToolMs) || settings.exitStatus() != QProcess::NormalExit ||
        settings.exitCode() != 0) {
        error_ = QStringLiteral("gsettings could not enable the extensions: ") + QString::fromUtf8(settings.readAll());
        return false;
    }
    return true;
}

QProcessEnvironment GnomeSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("XAUTHORITY"), xauthority_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // As the shell gives it to every program it starts: an X11 program learns from it that
    // its X server is XWayland, which sees the pointer only over X windows.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay_);
    if (bus_)
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->address());
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBusAddress_);
    return env;
}

std::optional<QByteArray> GnomeSession::run(const QString& program, const QStringList& arguments)
{
    return tools_.run(program, arguments);
}

std::optional<QRect> GnomeSession::geometry(quint64 window) { return tools_.geometry(window); }

QList<quint64> GnomeSession::visibleWindows(const QString& windowClass) { return tools_.visibleWindows(windowClass); }

std::optional<int> GnomeSession::workAreaTop()
{
    if (display_.isEmpty() || xauthority_.isEmpty())
        return std::nullopt;
    const QString out = tools_.property(std::nullopt, QStringLiteral("_NET_WORKAREA"));
    const QStringList values = out.mid(out.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(','));
    bool ok = false;
    const int top = values.size() >= 4 ? values[1].trimmed().toInt(&ok) : 0;
    return ok ? std::optional<int>(top) : std::nullopt;
}
