/*
 * Runs DesktopAppearance against a fake desktop portal on a private D-Bus. It checks that the
 * effective scheme follows the portal's color-scheme setting, gives way to a forced scheme, tracks
 * SettingChanged signals and still yields a scheme when no portal exists. The fixture serves the
 * portal from its own thread on one connection and gives DesktopAppearance a second, client
 * connection. The static palette and panelScheme functions are tested without a bus.
 */
#include "platform/linux/DesktopAppearance.h"
#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using platform::linux_::DesktopAppearance;
using Scheme = platform::Appearance::Scheme;

namespace {

// The desktop portal's Settings interface, answering the colour scheme it is given.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Atomic because Read runs on the portal thread while the tests set the value from the main
    // thread.
    std::atomic<uint> colorScheme{0};

public slots:
    // The value is returned as a QDBusVariant inside the reply's QDBusVariant. Any other group or
    // key gets an empty string, wrapped the same way.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(colorScheme.load()))));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(QString()))));
    }
};

class DesktopAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a running private daemon, every test in this fixture is skipped rather than
        // failed.
        if (!bus.isRunning())
            GTEST_SKIP() << "dbus-daemon did not start";
        service = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("portal")));
        ASSERT_TRUE(service->isConnected());
        // Served from its own thread, so the blocking read on the main thread is answered.
        portal.moveToThread(&portalThread);
        portalThread.start();
        // ExportAllSlots exposes Read at the portal's object path, and registerService claims the
        // portal's well-known name on the service connection.
        ASSERT_TRUE(service->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        client = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("client")));
    }
    void TearDown() override
    {
        // The portal thread stops before the connections are dropped. The application palette is
        // reset because DesktopAppearance sets it during the tests.
        portalThread.quit();
        portalThread.wait();
        if (service)
            QDBusConnection::disconnectFromBus(service->name());
        if (client)
            QDBusConnection::disconnectFromBus(client->name());
        QGuiApplication::setPalette(QPalette());
    }
    // Emits SettingChanged from the service connection. DesktopAppearance receives it through the
    // event loop, so callers wait for the result.
    void announce(uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        service->send(signal);
    }

    PrivateBus bus;
    FakePortal portal;
    QThread portalThread;
    std::unique_ptr<QDBusConnection> service;
    std::unique_ptr<QDBusConnection> client;
};

} // namespace

TEST_F(DesktopAppearanceTest, FollowsThePortalPreferenceUnlessForced)
{
    // Here 1 is expected to give dark and 2 light.
    portal.colorScheme = 1;
    DesktopAppearance appearance(*client);
    EXPECT_EQ(appearance.effective(), Scheme::dark);
    // Lightness below 128 shows that the applied palette, not only the reported scheme, turned
    // dark.
    EXPECT_LT(QGuiApplication::palette().color(QPalette::Window).lightness(), 128);

    appearance.setForced(Scheme::light);
    EXPECT_EQ(appearance.effective(), Scheme::light);
    EXPECT_GE(QGuiApplication::palette().color(QPalette::Window).lightness(), 128);

    appearance.setForced(std::nullopt);
    EXPECT_EQ(appearance.effective(), Scheme::dark);

    announce(2);
    // qWaitFor runs the event loop for up to five seconds until the signal has been handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return appearance.effective() == Scheme::light; }, 5000));
}

TEST_F(DesktopAppearanceTest, AnnouncesEachChangeOfTheDesktopPreference)
{
    portal.colorScheme = 1;
    DesktopAppearance appearance(*client);
    QObject observer;
    int announced = 0;
    appearance.observeSchemeChanges(&observer, [&] { ++announced; });

    announce(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.effective() == Scheme::light; }, 5000));
    EXPECT_EQ(announced, 1);
    announce(2); // no change; the signals arrive in order, so it is handled before the next
    announce(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.effective() == Scheme::dark; }, 5000));
    // Two calls from three signals shows that an announcement that leaves the scheme unchanged
    // does not reach the observer.
    EXPECT_EQ(announced, 2);
}

TEST_F(DesktopAppearanceTest, WithoutAPreferenceTheThemePaletteDecides)
{
    portal.colorScheme = 0;
    // A dark palette is installed first, so a light result shows that the constructor replaced it
    // rather than reading it back.
    QGuiApplication::setPalette(DesktopAppearance::palette(Scheme::dark));
    DesktopAppearance appearance(*client);
    // Following the desktop gives the theme's own palette back; offscreen that is light.
    EXPECT_EQ(appearance.effective(), Scheme::light);
    appearance.setForced(Scheme::dark);
    EXPECT_EQ(appearance.effective(), Scheme::dark);
    appearance.setForced(std::nullopt);
    EXPECT_EQ(appearance.effective(), Scheme::light);
}

TEST(DesktopAppearance, NoPortalOnTheBusFallsBackQuickly)
{
    PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon did not start";
    // Nothing is registered on this fresh bus, so the portal read finds no service; effective must
    // still give some scheme.
    QDBusConnection client = bus.connect(QStringLiteral("empty"));
    DesktopAppearance appearance(client);
    EXPECT_TRUE(appearance.effective().has_value());
    QDBusConnection::disconnectFromBus(client.name());
}

#include "DesktopAppearanceTest.moc"

TEST(DesktopAppearancePalette, DisabledTextReadsApartFromEnabledText)
{
    for (const Scheme scheme : {Scheme::light, Scheme::dark}) {
        const QPalette p = DesktopAppearance::palette(scheme);
        // In both schemes, the disabled window, text and button text colours must differ from
        // their active ones.
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            EXPECT_NE(p.color(QPalette::Disabled, role), p.color(QPalette::Active, role))
                << int(scheme) << " " << int(role);
    }
}

// The tray icon's panel: GNOME Shell's top bar stays dark in its light style.
TEST(DesktopAppearancePanels, GnomeShellsBarIsDarkElsewhereThePreferenceDecides)
{
    // In these cases GNOME, alone or after ubuntu, gives dark whatever the preference. The
    // Flashback and Classic sessions, KDE, Cinnamon and an empty list all return the preference
    // unchanged, including no preference.
    const struct {
        const char* desktops;
        std::optional<Scheme> preference;
        std::optional<Scheme> panels;
    } cases[] = {
        {"GNOME", Scheme::light, Scheme::dark},
        {"ubuntu:GNOME", std::nullopt, Scheme::dark},
        {"GNOME-Flashback:GNOME", Scheme::light, Scheme::light},
        {"GNOME-Classic:GNOME", std::nullopt, std::nullopt},
        {"KDE", Scheme::light, Scheme::light},
        {"KDE", std::nullopt, std::nullopt},
        {"", Scheme::dark, Scheme::dark},
        {"X-Cinnamon", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopAppearance::panelScheme(QString::fromLatin1(c.desktops), c.preference), c.panels)
            << c.desktops;
}
