// The default Focus scripts against real notification servers and settings, each on a
// private session bus: GNOME's settings through dconf, dunst and Xfce's server on an X
// server of the test's own, mako in a headless Wayland compositor, and KDE Plasma's
// settings file with the signal that tells a running shell of a change.

#include "support/BuildPaths.h"
#include "support/PrivateBus.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedTimeZone.h"
#include "support/TempFolder.h"
#include "support/XSession.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The only argument to the Focus On script; the KDE test expects this UTC instant written back in
// local time.
const QString endTime = QStringLiteral("2027-01-15T08:30:05Z");

struct Outcome {
    int exitCode = -1;
    QString error;
};

// The build tree's copy, as the program beside it finds it.
Outcome runScript(const QString& name, const QStringList& arguments)
{
    QProcess p;
    // The scripts are run from the build tree's shortcuts folder.
    p.start(QStringLiteral(VELK_BUILD_DIR "/shortcuts/") + name, arguments);
    // A script that hangs for 30 s is killed, and the crash exit status then reports -1, so a hang
    // fails like any nonzero exit.
    if (!p.waitForFinished(30'000))
        p.kill();
    p.waitForFinished();
    // Standard error is trimmed so the tests can count newlines to check for a one-line message.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

Outcome focusOn() { return runScript(QStringLiteral("VELK - Focus On"), {endTime}); }
Outcome focusOff() { return runScript(QStringLiteral("VELK - Focus Off"), {}); }

std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, arguments);
    // Standard output is returned only for a clean exit with status 0 within 30 s; anything else
    // is nullopt.
    if (!p.waitForFinished(30'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput().trimmed();
}

QString output(const QString& program, const QStringList& arguments)
{
    // A failure reads as an empty string, so checks such as == "true" come out false rather than
    // erroring.
    return QString::fromUtf8(run(program, arguments).value_or(QByteArray()));
}

bool installed(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// A server of the test's own, stopped by the kernel if the test process dies first.
std::unique_ptr<QProcess> startDaemon(const QString& program, const QStringList& arguments,
                                      const QProcessEnvironment& environment)
{
    auto daemon = std::make_unique<QProcess>();
    daemon->setProcessEnvironment(environment);
    daemon->setStandardErrorFile(QProcess::nullDevice());
    daemon->setStandardOutputFile(QProcess::nullDevice());
    // Taken before the fork, so the child can compare it with its own parent.
    const pid_t parent = ::getpid();
    // Runs in the child before exec: the kernel sends SIGTERM when the parent dies. If the parent
    // died before prctl ran, getppid no longer matches and the child exits at once.
    daemon->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
    });
    daemon->start(program, arguments);
    return daemon;
}

void stop(std::unique_ptr<QProcess>& daemon)
{
    // Does nothing for a daemon that was never made or has already ended.
    if (!daemon || daemon->state() == QProcess::NotRunning)
        return;
    daemon->terminate();
    // SIGTERM first, then five seconds' grace before a kill.
    if (!daemon->waitForFinished(5'000))
        daemon->kill();
    daemon->waitForFinished();
}

bool notificationServerRuns()
{
    // Each call takes a fresh connection name, e.g. dnd-watch-1, then dnd-watch-2, so a name
    // released by an earlier call is never reused.
    static int connections = 0;
    const QString name = QStringLiteral("dnd-watch-%1").arg(++connections);
    bool owned = false;
    {
        // By address: the bus library keeps the first session bus address it read.
        QDBusConnection bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), name);
        // Polls for up to 20 s until some process owns org.freedesktop.Notifications; a server
        // that died shows up as this timeout.
        owned = QTest::qWaitFor(
            [&] {
                return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
            },
            20'000);
    }
    // Called after the connection object has left scope, which releases the named connection.
    QDBusConnection::disconnectFromBus(name);
    return owned;
}

// A home of its own: settings, state and the runtime folder in temporary folders.
class ScriptsHome {
public:
    ScriptsHome()
    {
        QDir().mkpath(home.file(QStringLiteral("run")));
        // The runtime folder is made owner-only, the mode a runtime folder is expected to have.
        QFile::setPermissions(home.file(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Declared before the ScopedEnvironment members, so the temporary folder exists when their
    // paths are taken, since members are built in declaration order.
    TempFolder home;
    ScopedEnvironment config{"XDG_CONFIG_HOME", home.file(QStringLiteral("config"))};
    ScopedEnvironment cache{"XDG_CACHE_HOME", home.file(QStringLiteral("cache"))};
    ScopedEnvironment state{"XDG_STATE_HOME", home.file(QStringLiteral("state"))};
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", home.file(QStringLiteral("run"))};
};

// One desktop's Do Not Disturb, running for one test. The scripts find it as they would
// on that desktop: by the notification server on the bus, else by XDG_CURRENT_DESKTOP.
class Desktop {
public:
    // Each desktop is used in this order: missing() to skip, start() once, then doNotDisturb,
    // setByUser and notify.
    virtual ~Desktop() = default;
    // Why it cannot run on this machine; empty when it can.
    virtual QString missing() const = 0;
    virtual QString start() = 0; // the error, empty once running
    // As the desktop itself reports it.
    virtual bool doNotDisturb() = 0;
    virtual void setByUser(bool on) = 0;
    // Whether a notification is on the screen now; nothing where the test cannot look.
    virtual std::optional<bool> showsNotification() { return std::nullopt; }
    // Any failure of notify-send is ignored; the later screen check is what tells.
    void notify(const QString& summary) { run(QStringLiteral("notify-send"), {summary}); }
};

class Gnome : public Desktop {
public:
    QString missing() const override
    {
        return installed(QStringLiteral("gsettings")) && QFile::exists(QStringLiteral("/usr/libexec/dconf-service"))
                   ? QString()
                   : QStringLiteral("gsettings and dconf-service");
    }
    QString start() override
    {
        // Set before the bus starts: the bus starts dconf-service with its own environment.
        bus = std::make_unique<PrivateBus>();
        return bus->isRunning() ? QString() : QStringLiteral("no session bus");
    }
    // On GNOME, Do Not Disturb is the show-banners key set to false, so "false" from gsettings
    // means on.
    bool doNotDisturb() override { return banners() == QStringLiteral("false"); }
    void setByUser(bool on) override
    {
        // Turning it on writes "false" to the key, the reverse of the flag.
        run(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, on ? "false" : "true"});
    }

private:
    QString banners() { return output(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key}); }
    const QString schema = QStringLiteral("org.gnome.desktop.notifications");
    const QString key = QStringLiteral("show-banners");
    // Set when the object is built, before start() brings up the bus.
    ScopedEnvironment backend{"GSETTINGS_BACKEND", QByteArray("dconf")};
    ScopedEnvironment desktop{"XDG_CURRENT_DESKTOP", QByteArray("ubuntu:GNOME")};
    std::unique_ptr<PrivateBus> bus;
};

// Found by its server alone.
class ServerOnX : public Desktop {
public:
    // The server is stopped in the body, while the X session it draws on still exists; session is
    // destroyed afterwards with the members.
    ~ServerOnX() override { stop(server); }
    QString start() override
    {
        session = std::make_unique<XSession>(XSession::Options{QSize(800, 600), false});
        if (!session->isRunning())
            return session->error();
        server = startDaemon(program(), {}, session->environment());
        // Only ownership of the bus name is checked; a daemon that exits early shows up as the 20
        // s timeout.
        return notificationServerRuns() ? QString() : program() + QStringLiteral(" did not take the bus name");
    }

protected:
    virtual QString program() const = 0;
    std::unique_ptr<XSession> session;

private:
    // An empty XDG_CURRENT_DESKTOP leaves the scripts only the server on the bus to go by.
    ScopedEnvironment desktop{"XDG_CURRENT_DESKTOP", QByteArray()};
    std::unique_ptr<QProcess> server;
};

class Dunst : public ServerOnX {
public:
    QString missing() const override { return installed(program()) ? QString() : program(); }
    bool doNotDisturb() override { return output(QStringLiteral("dunstctl"), {QStringLiteral("is-paused")}) == "true"; }
    void setByUser(bool on) override
    {
        run(QStringLiteral("dunstctl"), {QStringLiteral("set-paused"), on ? "true" : "false"});
    }
    std::optional<bool> showsNotification() override
    {
        // An empty or failed count gives toInt() 0, which reads as nothing shown.
        return output(QStringLiteral("dunstctl"), {QStringLiteral("count"), QStringLiteral("displayed")}).toInt() > 0;
    }

protected:
    QString program() const override { return QStringLiteral("dunst"); }
};

class Xfce : public ServerOnX {
public:
    QString missing() const override
    {
        return installed(QStringLiteral("xfconf-query")) && QFileInfo(program()).isExecutable()
                   ? QString()
                   : QStringLiteral("xfconf and xfce4-notifyd");
    }
    bool doNotDisturb() override { return output(QStringLiteral("xfconf-query"), setting) == QStringLiteral("true"); }
    void setByUser(bool on) override
    {
        // -n creates the property when it does not yet exist, and -t gives it its bool type.
        run(QStringLiteral("xfconf-query"),
            setting + QStringList{QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("bool"),
                                  QStringLiteral("-s"), on ? QStringLiteral("true") : QStringLiteral("false")});
    }
    std::optional<bool> showsNotification() override
    {
        // Any visible window named xfce4-notifyd counts as a notification on the screen.
        return !session->visibleWindows(QStringLiteral("xfce4-notifyd")).isEmpty();
    }

protected:
    // Not on the PATH: where the bus would start it from.
    QString program() const override
    {
        QFile service(QStringLiteral("/usr/share/dbus-1/services/org.xfce.xfce4-notifyd.Notifications.service"));
        // The first Exec= line of the bus's service file wins; if the file is missing or has no
        // such line, the bare name is used.
        if (service.open(QIODevice::ReadOnly))
            for (const QByteArray& line : service.readAll().split('\n'))
                if (line.startsWith("Exec="))
                    return QString::fromUtf8(line.mid(5).trimmed());
        return QStringLiteral("xfce4-notifyd");
    }

private:
    const QStringList setting{QStringLiteral("-c"), QStringLiteral("xfce4-notifyd"), QStringLiteral("-p"),
                              QStringLiteral("/do-not-disturb")};
};

// mako draws on a wlroots compositor's layer shell: sway without screens of its own, and
// a screenshot of its output, against one taken before any notification, tells whether a
// notification is drawn. sway refuses to run as root, so there it runs as nobody, in a
// runtime folder nobody owns.
class Mako : public Desktop {
public:
    // Started with this config (-c), or with none given when it is empty.
    explicit Mako(QByteArray config = "default-timeout=0\n[mode=do-not-disturb]\ninvisible=1\n")
        : config_(std::move(config))
    {
    }
    ~Mako() override
    {
        // mako goes first because it draws on sway's display.
        stop(mako);
        stop(sway);
    }
    QString missing() const override
    {
        // Reports the first program not found on the PATH.
        for (const char* program : {"mako", "makoctl", "busctl", "sway", "grim", "setpriv"})
            if (!installed(QString::fromLatin1(program)))
                return QString::fromLatin1(program);
        return {};
    }
    QString start() override
    {
        bus = std::make_unique<PrivateBus>();
        if (!bus->isRunning())
            return QStringLiteral("no session bus");
        environment = QProcessEnvironment::systemEnvironment();
        // Opened for writing only to create an empty file, and sway is started with that empty
        // config.
        QFile config(waylandFolder.filePath(QStringLiteral("sway.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return config.errorString();
        config.close();
        QStringList command{QStringLiteral("sway"), QStringLiteral("-c"), config.fileName()};
        // As root, the folder and config are given to nobody, and the command is prefixed with
        // setpriv so sway runs as that user.
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::chown(qPrintable(waylandFolder.path()), nobody->pw_uid, nobody->pw_gid) != 0 ||
                ::chown(qPrintable(config.fileName()), nobody->pw_uid, nobody->pw_gid) != 0)
                return QStringLiteral("cannot hand the compositor's folder to nobody");
            // The death signal is set again after the change of user, which clears it.
            command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"),
                                  QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                                  QStringLiteral("--pdeathsig=TERM")} +
                      command;
        }
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), waylandFolder.path());
        e.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        e.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        e.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        // takeFirst splits off the program, e.g. "setpriv" or "sway", and the rest of the list
        // becomes its arguments.
        sway = startDaemon(command.takeFirst(), command, e);
        QString socket;
        const bool settled = QTest::qWaitFor(
            [&] {
                const QStringList found =
                    QDir(waylandFolder.path()).entryList({QStringLiteral("wayland-*")}, QDir::System);
                for (const QString& name : found)
                    if (!name.endsWith(QStringLiteral(".lock")))
                        socket = waylandFolder.filePath(name);
                // Stops early once sway has exited, rather than waiting out the 20 s.
                return !socket.isEmpty() || sway->state() == QProcess::NotRunning;
            },
            20'000);
        // A settled wait with no socket means sway exited without creating one.
        if (!settled || socket.isEmpty())
            return QStringLiteral("sway did not start");
        // The socket's full path is put in this environment, which mako and grim share.
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);

        QStringList arguments;
        // An empty config passes no -c, so mako reads its own default location; the test below
        // expects that to be config/mako/config under XDG_CONFIG_HOME.
        if (!config_.isEmpty())
            arguments << QStringLiteral("-c") << home.write(QStringLiteral("mako.conf"), config_);
        mako = startDaemon(QStringLiteral("mako"), arguments, environment);
        if (!notificationServerRuns())
            return QStringLiteral("mako did not take the bus name");
        // The compositor may still be bringing its screen up.
        const bool shot = QTest::qWaitFor(
            [&] {
                // The first screenshot that succeeds becomes the baseline, taken before any
                // notification.
                emptyScreen = screen();
                return !emptyScreen.isNull();
            },
            10'000);
        return !shot ? QStringLiteral("grim took no screenshot") : QString();
    }
    bool doNotDisturb() override
    {
        // makoctl mode prints the active modes one per line, so the mode must appear as a whole
        // line.
        return output(QStringLiteral("makoctl"), {QStringLiteral("mode")})
            .split(QLatin1Char('\n'))
            .contains(QStringLiteral("do-not-disturb"));
    }
    void setByUser(bool on) override
    {
        // -a adds the mode and -r removes it.
        run(QStringLiteral("makoctl"), {QStringLiteral("mode"), on ? QStringLiteral("-a") : QStringLiteral("-r"),
                                        QStringLiteral("do-not-disturb")});
    }
    // Anything drawn on the screen is a notification.
    std::optional<bool> showsNotification() override
    {
        const QImage now = screen();
        // Without both images there is nothing to compare, so the caller skips its visual checks.
        if (now.isNull() || emptyScreen.isNull())
            return std::nullopt;
        return now != emptyScreen;
    }

private:
    QImage screen()
    {
        // grim writes a PPM image to standard output; a failed run gives an empty array and so a
        // null image.
        return QImage::fromData(
            run(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")}, environment)
                .value_or(QByteArray()));
    }

    QByteArray config_;
    ScopedEnvironment desktop{"XDG_CURRENT_DESKTOP", QByteArray()};
    TempFolder home;
    QImage emptyScreen;
    QTemporaryDir waylandFolder; // in the shared temporary folder, which nobody may enter
    QProcessEnvironment environment;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<QProcess> sway;
    std::unique_ptr<QProcess> mako;
};

// Plasma's notification server needs the whole Plasma shell, so it does not run here: the
// test holds the settings file and the signal the shell reloads it on.
class Kde : public Desktop {
public:
    QString missing() const override
    {
        return installed(QStringLiteral("kwriteconfig5")) ? QString() : QStringLiteral("kwriteconfig5");
    }
    QString start() override
    {
        bus = std::make_unique<PrivateBus>();
        return bus->isRunning() ? QString() : QStringLiteral("no session bus");
    }
    bool doNotDisturb() override
    {
        // "year,month,day,hour,minute,second", local time; the seconds may have a fraction.
        const QStringList until = output(QStringLiteral("kreadconfig5"), where).split(QLatin1Char(','));
        // Any other field count, including an empty or absent key, counts as off.
        if (until.size() != 6)
            return false;
        const QDateTime end(QDate(until[0].toInt(), until[1].toInt(), until[2].toInt()),
                            QTime(until[3].toInt(), until[4].toInt(), int(until[5].toDouble())));
        return end > QDateTime::currentDateTime();
    }
    void setByUser(bool on) override
    {
        if (on)
            run(QStringLiteral("kwriteconfig5"), where + QStringList{QStringLiteral("2030,1,1,0,0,0.25")});
        else
            run(QStringLiteral("kwriteconfig5"), where + QStringList{QStringLiteral("--delete")});
    }
    // Public so the KDE test can open its own connection on this bus.
    std::unique_ptr<PrivateBus> bus;

private:
    ScopedEnvironment desktop{"XDG_CURRENT_DESKTOP", QByteArray("KDE")};
    const QStringList where{QStringLiteral("--file"),       QStringLiteral("plasmanotifyrc"), QStringLiteral("--group"),
                            QStringLiteral("DoNotDisturb"), QStringLiteral("--key"),          QStringLiteral("Until")};
};

struct DesktopCase {
    const char* name;
    std::function<std::unique_ptr<Desktop>()> make;
};

// Its name in test lists, rather than its bytes.
void PrintTo(const DesktopCase& c, std::ostream* os) { *os << c.name; }

class DoNotDisturbDesktops : public ::testing::TestWithParam<DesktopCase> {
protected:
    // A desktop whose programs are missing is skipped; one that fails to start fails the test.
    void SetUp() override
    {
        desktop = GetParam().make();
        if (const QString missing = desktop->missing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << ": installed by scripts/bootstrap.sh";
        const QString error = desktop->start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // What is held is not drawn: a short wait for a window that must not come.
    std::optional<bool> showsAfterAWhile()
    {
        // Seven hundred milliseconds gives a held notification time to appear wrongly before the
        // screen is checked.
        QTest::qWait(700);
        return desktop->showsNotification();
    }

    ScriptsHome home; // before the desktop: its daemons take this environment
    std::unique_ptr<Desktop> desktop;
};

TEST_P(DoNotDisturbDesktops, ASessionHoldsNotificationsAndGivesThemBack)
{
    // Every case starts from a desktop with Do Not Disturb off.
    ASSERT_FALSE(desktop->doNotDisturb());
    const Outcome on = focusOn();
    EXPECT_EQ(on.exitCode, 0) << on.error.toStdString();
    EXPECT_TRUE(desktop->doNotDisturb());
    // Asked again within the same session (the switch turned twice): still Velk's doing.
    EXPECT_EQ(focusOn().exitCode, 0);
    // Notifications are only sent where the desktop can check its screen.
    const bool looks = desktop->showsNotification().has_value();
    if (looks) {
        desktop->notify(QStringLiteral("Held"));
        EXPECT_EQ(showsAfterAWhile(), false);
    }

    const Outcome off = focusOff();
    EXPECT_EQ(off.exitCode, 0) << off.error.toStdString();
    EXPECT_FALSE(desktop->doNotDisturb());
    if (looks) {
        desktop->notify(QStringLiteral("Shown"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return desktop->showsNotification() == true; }, 10'000));
    }
}

TEST_P(DoNotDisturbDesktops, WhatTheUserHadOnStaysOnAndTheNextSessionIsVelksAgain)
{
    // The user turns it on first; ending the session must leave it on.
    desktop->setByUser(true);
    ASSERT_TRUE(desktop->doNotDisturb());
    EXPECT_EQ(focusOn().exitCode, 0);
    const Outcome off = focusOff();
    EXPECT_EQ(off.exitCode, 0) << off.error.toStdString();
    EXPECT_TRUE(desktop->doNotDisturb());

    // Once the user has turned it off, the next session is the script's to start and end.
    desktop->setByUser(false);
    ASSERT_FALSE(desktop->doNotDisturb());
    EXPECT_EQ(focusOn().exitCode, 0);
    EXPECT_TRUE(desktop->doNotDisturb());
    EXPECT_EQ(focusOff().exitCode, 0);
    EXPECT_FALSE(desktop->doNotDisturb());
}

// Each case is named after its DesktopCase name, e.g.
// DoNotDisturbDesktops/ASessionHoldsNotificationsAndGivesThemBack/Mako.
INSTANTIATE_TEST_SUITE_P(, DoNotDisturbDesktops,
                         ::testing::Values(DesktopCase{"Gnome", [] { return std::unique_ptr<Desktop>(new Gnome); }},
                                           DesktopCase{"Dunst", [] { return std::unique_ptr<Desktop>(new Dunst); }},
                                           DesktopCase{"Xfce", [] { return std::unique_ptr<Desktop>(new Xfce); }},
                                           DesktopCase{"Mako", [] { return std::unique_ptr<Desktop>(new Mako); }},
                                           DesktopCase{"Kde", [] { return std::unique_ptr<Desktop>(new Kde); }}),
                         [](const ::testing::TestParamInfo<DesktopCase>& c) { return std::string(c.param.name); });

// Its own config, or none: either way the mode would hide nothing.
TEST(MakoDoNotDisturb, AModeThatHidesNothingIsNotSwitchedOnAndTheUserIsToldWhatToAdd)
{
    ScriptsHome home;
    const struct {
        QByteArray config;
        QString named;
    } cases[] = {
        {"default-timeout=0\n[urgency=high]\nborder-color=#ff0000\n", QStringLiteral("/mako.conf")},
        {QByteArray(), home.home.file(QStringLiteral("config/mako/config"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        Mako mako(c.config);
        if (const QString missing = mako.missing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << ": installed by scripts/bootstrap.sh";
        const QString error = mako.start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();

        const Outcome on = focusOn();
        // The request must fail with one line that names the section and key to add, and ends with
        // the file and the reload command.
        EXPECT_NE(on.exitCode, 0);
        EXPECT_EQ(on.error.count(QLatin1Char('\n')), 0) << on.error.toStdString();
        EXPECT_TRUE(on.error.contains(QStringLiteral("[mode=do-not-disturb]"))) << on.error.toStdString();
        EXPECT_TRUE(on.error.contains(QStringLiteral("invisible=1"))) << on.error.toStdString();
        EXPECT_TRUE(on.error.endsWith(c.named + QStringLiteral(" and run makoctl reload"))) << on.error.toStdString();
        EXPECT_FALSE(mako.doNotDisturb());
        EXPECT_EQ(focusOff().exitCode, 0); // Pause after the failed request
        EXPECT_FALSE(mako.doNotDisturb());
    }
}

// What the running shell hears: ConfigChanged on /plasmanotifyrc naming the changed keys.
class ConfigChangedListener : public QObject {
    Q_OBJECT
public:
    QMap<QString, QByteArrayList> last;
    int count = 0;
public slots:
    void configChanged(const QDBusMessage& message)
    {
        ++count;
        // Each signal replaces the decoded map of group to changed keys.
        last.clear();
        message.arguments().value(0).value<QDBusArgument>() >> last;
    }
};

TEST(KdeDoNotDisturb, TheSessionsEndIsWrittenInLocalTimeAndTheShellIsTold)
{
    if (!installed(QStringLiteral("kwriteconfig5")))
        GTEST_SKIP() << "kwriteconfig5: installed by scripts/bootstrap.sh";
    ScriptsHome home;
    // Berlin is ahead of UTC, so the 08:30:05Z end is written as hour 9.
    ScopedTimeZone zone("Europe/Berlin");
    Kde kde;
    ASSERT_TRUE(kde.start().isEmpty());
    // Registered so the signal's argument can be decoded into this map type.
    qDBusRegisterMetaType<QMap<QString, QByteArrayList>>();
    ConfigChangedListener listener;
    QDBusConnection bus = kde.bus->connect(QStringLiteral("kconfig-watch"));
    ASSERT_TRUE(bus.connect(QString(), QStringLiteral("/plasmanotifyrc"), QStringLiteral("org.kde.kconfig.notify"),
                            QStringLiteral("ConfigChanged"), &listener, SLOT(configChanged(QDBusMessage))));
    const QMap<QString, QByteArrayList> untilChanged{{QStringLiteral("DoNotDisturb"), {QByteArray("Until")}}};
    const QString settings = home.home.file(QStringLiteral("config/plasmanotifyrc"));

    const Outcome on = focusOn();
    ASSERT_EQ(on.exitCode, 0) << on.error.toStdString();
    // Exactly one signal per change: Focus On gives one and Focus Off a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.count == 1; }, 10'000));
    EXPECT_EQ(listener.last, untilChanged);
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().trimmed(), QByteArray("[DoNotDisturb]\nUntil=2027,1,15,9,30,5"));
    file.close();

    const Outcome off = focusOff();
    ASSERT_EQ(off.exitCode, 0) << off.error.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.count == 2; }, 10'000));
    EXPECT_EQ(listener.last, untilChanged);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Focus Off deletes the key rather than writing a past time.
    EXPECT_FALSE(file.readAll().contains("Until"));
}

TEST(DoNotDisturbScripts, AnUnknownDesktopGetsOneLineNamingTheDesktopsAndTheFolder)
{
    ScriptsHome home;
    PrivateBus bus; // nobody owns the notifications name
    ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", QByteArray("Unheard-of"));
    // Both scripts must fail with one line that lists the supported desktops and the shortcuts
    // folder under the test's config home.
    for (const Outcome& o : {focusOn(), focusOff()}) {
        EXPECT_NE(o.exitCode, 0);
        EXPECT_EQ(o.error.count(QLatin1Char('\n')), 0) << o.error.toStdString();
        for (const char* part : {"GNOME", "KDE Plasma", "Xfce", "dunst", "mako", "/config/velk/shortcuts"})
            EXPECT_TRUE(o.error.contains(QString::fromLatin1(part))) << part << ": " << o.error.toStdString();
    }
}

} // namespace

#include "DoNotDisturbScriptsTest.moc"
