// The default Focus scripts against real notification settings: GNOME's through dconf
// on a private session bus, dunst running on an X server of the test's own.

#include "support/BuildPaths.h"
#include "support/PrivateBus.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "support/XSession.h"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString endTime = QStringLiteral("2027-01-15T08:30:05Z");

struct Outcome {
    int exitCode = -1;
    QString error;
};

// The build tree's copy, as the program beside it finds it.
Outcome runScript(const QString& name, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(VELK_BUILD_DIR "/shortcuts/") + name, arguments);
    if (!p.waitForFinished(30'000))
        p.kill();
    p.waitForFinished();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

QString output(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30'000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

Outcome focusOn(const QProcessEnvironment& e) { return runScript(QStringLiteral("VELK - Focus On"), {endTime}, e); }
Outcome focusOff(const QProcessEnvironment& e) { return runScript(QStringLiteral("VELK - Focus Off"), {}, e); }

// A home of its own: settings, state and the runtime folder in temporary folders.
class ScriptsHome {
public:
    ScriptsHome()
    {
        QDir().mkpath(home.file(QStringLiteral("run")));
        QFile::setPermissions(home.file(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    TempFolder home;
    ScopedEnvironment config{"XDG_CONFIG_HOME", home.file(QStringLiteral("config"))};
    ScopedEnvironment state{"XDG_STATE_HOME", home.file(QStringLiteral("state"))};
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", home.file(QStringLiteral("run"))};
};

class GnomeDoNotDisturb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty() ||
            !QFile::exists(QStringLiteral("/usr/libexec/dconf-service")))
            GTEST_SKIP() << "gsettings and dconf-service are installed by scripts/bootstrap.sh";
        // Set before the bus starts: the bus starts dconf-service with its own environment.
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->isRunning());
    }
    QString banners()
    {
        return output(
            QStringLiteral("gsettings"),
            {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners")});
    }
    void setBanners(const char* value)
    {
        output(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.notifications"),
                                             QStringLiteral("show-banners"), QString::fromLatin1(value)});
        ASSERT_EQ(banners(), QString::fromLatin1(value));
    }
    QProcessEnvironment environment() const { return QProcessEnvironment::systemEnvironment(); }

    ScriptsHome home;
    ScopedEnvironment backend{"GSETTINGS_BACKEND", QByteArray("dconf")};
    ScopedEnvironment desktop{"XDG_CURRENT_DESKTOP", QByteArray("ubuntu:GNOME")};
    std::unique_ptr<PrivateBus> bus;
};

TEST_F(GnomeDoNotDisturb, BannersFollowTheSessionAndWhatWasOffBeforeStaysOff)
{
    ASSERT_EQ(banners(), QStringLiteral("true"));
    const Outcome on = focusOn(environment());
    EXPECT_EQ(on.exitCode, 0) << on.error.toStdString();
    EXPECT_EQ(banners(), QStringLiteral("false"));
    // Asked again within the same session (the switch turned twice): still Velk's doing.
    EXPECT_EQ(focusOn(environment()).exitCode, 0);
    const Outcome off = focusOff(environment());
    EXPECT_EQ(off.exitCode, 0) << off.error.toStdString();
    EXPECT_EQ(banners(), QStringLiteral("true"));

    // Already silenced by the user: the session leaves it so.
    setBanners("false");
    EXPECT_EQ(focusOn(environment()).exitCode, 0);
    EXPECT_EQ(focusOff(environment()).exitCode, 0);
    EXPECT_EQ(banners(), QStringLiteral("false"));

    // And the next session, on a desktop that shows banners again, is Velk's once more.
    setBanners("true");
    EXPECT_EQ(focusOn(environment()).exitCode, 0);
    EXPECT_EQ(banners(), QStringLiteral("false"));
    EXPECT_EQ(focusOff(environment()).exitCode, 0);
    EXPECT_EQ(banners(), QStringLiteral("true"));
}

TEST(DoNotDisturbScripts, AnUnknownDesktopGetsOneLineNamingTheDesktopsAndTheFolder)
{
    ScriptsHome home;
    PrivateBus bus; // nobody owns the notifications name
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("Unheard-of"));
    for (const Outcome& o : {focusOn(e), focusOff(e)}) {
        EXPECT_NE(o.exitCode, 0);
        EXPECT_EQ(o.error.count(QLatin1Char('\n')), 0) << o.error.toStdString();
        for (const char* part : {"GNOME", "KDE Plasma", "Xfce", "dunst", "mako", "/config/velk/shortcuts"})
            EXPECT_TRUE(o.error.contains(QString::fromLatin1(part))) << part << ": " << o.error.toStdString();
    }
}

TEST(DunstDoNotDisturb, PausedFollowsTheSession)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dunst")).isEmpty())
        GTEST_SKIP() << "dunst is installed by scripts/bootstrap.sh";
    ScriptsHome home;
    XSession session(XSession::Options{QSize(800, 600), false});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();

    QProcess dunst;
    dunst.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    dunst.start(QStringLiteral("dunst"), {});
    ASSERT_TRUE(dunst.waitForStarted());
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dunst-watch"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value(); },
        20'000));

    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    const auto paused = [] { return output(QStringLiteral("dunstctl"), {QStringLiteral("is-paused")}); };
    EXPECT_EQ(paused(), QStringLiteral("false"));
    const Outcome on = focusOn(e);
    EXPECT_EQ(on.exitCode, 0) << on.error.toStdString();
    EXPECT_EQ(paused(), QStringLiteral("true"));
    const Outcome off = focusOff(e);
    EXPECT_EQ(off.exitCode, 0) << off.error.toStdString();
    EXPECT_EQ(paused(), QStringLiteral("false"));

    QDBusConnection::disconnectFromBus(QStringLiteral("dunst-watch"));
    dunst.terminate();
    if (!dunst.waitForFinished(5'000))
        dunst.kill();
    dunst.waitForFinished();
}

} // namespace
