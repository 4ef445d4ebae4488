#include "support/BuildPaths.h"
#include "support/TempFolder.h"
#include "support/VelkProcess.h"
#include "support/XSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSystemTrayIcon>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr int kStartMs = 20000;
constexpr int kWaitMs = 10000;
const QRect kPill(636, 0, 240, 40);

XSession& x() { return *XSession::current; }

// The real application on a desktop with a tray: the pill comes up, and so does the icon.
class TrayOnX11 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(XSession::current, nullptr); }
    void TearDown() override
    {
        if (HasFailure() && velk)
            std::fprintf(stderr, "velk said: %s\n", velk->process().readAllStandardError().constData());
    }

    void startVelk()
    {
        home.write(".config/velk/defaults.json", "{\n    \"velk.hover\": true\n}\n");
        velk = std::make_unique<VelkProcess>(VELK_EXECUTABLE, home.path(), x().environment());
        ASSERT_TRUE(velk->running());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (quint64 w : x().visibleWindows(QStringLiteral("velk")))
                    if (x().geometry(w) == kPill)
                        return true;
                return false;
            },
            kStartMs));
    }

    // A velk window that was not there `before`, taller than the pill: the menu.
    std::optional<QRect> newMenu(const QList<quint64>& before)
    {
        std::optional<QRect> menu;
        (void)QTest::qWaitFor(
            [&] {
                menu.reset();
                for (quint64 w : x().visibleWindows(QStringLiteral("velk")))
                    if (const auto f = x().geometry(w); !before.contains(w) && f && f->height() > 40)
                        menu = f;
                return menu.has_value();
            },
            kWaitMs);
        return menu;
    }
    // Past the close delay with the pointer still on the icon, the menu is still up: it
    // sits above the tray's bar, off the pointer.
    bool menuStaysOpen(const QList<quint64>& before)
    {
        QTest::qWait(1500);
        for (quint64 w : x().visibleWindows(QStringLiteral("velk")))
            if (const auto f = x().geometry(w); !before.contains(w) && f && f->height() > 40)
                return true;
        return false;
    }
    bool menuGone(const QList<quint64>& before)
    {
        return QTest::qWaitFor(
            [&] {
                for (quint64 w : x().visibleWindows(QStringLiteral("velk")))
                    if (!before.contains(w))
                        return false;
                return true;
            },
            kWaitMs);
    }

    static bool key(const QString& keys)
    {
        return x().run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).has_value();
    }

    TempFolder home;
    std::unique_ptr<VelkProcess> velk;
};

} // namespace

// In an XEmbed tray (trayer) a left click on the icon opens the menu as the right one does.
TEST_F(TrayOnX11, InAnXEmbedTrayALeftClickOnTheIconOpensTheMenu)
{
    ASSERT_TRUE(x().startTrayHost());
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kWaitMs));
    startVelk();
    std::optional<QRect> icon;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (quint64 w : x().visibleWindows(QStringLiteral("velk")))
                if (const auto f = x().geometry(w); f && f->top() > 900)
                    icon = f;
            return icon.has_value();
        },
        kWaitMs))
        << "no icon in the tray";
    const QList<quint64> before = x().visibleWindows(QStringLiteral("velk"));
    for (const int button : {1, 3}) {
        ASSERT_TRUE(x().movePointer(icon->center()));
        ASSERT_TRUE(x().click(button));
        EXPECT_TRUE(newMenu(before).has_value()) << "button " << button << " opened no menu";
        EXPECT_TRUE(menuStaysOpen(before)) << "button " << button << ": the menu closed under the resting pointer";
        ASSERT_TRUE(key(QStringLiteral("Escape")));
        EXPECT_TRUE(menuGone(before)) << "button " << button;
    }
}

// A StatusNotifierItem tray (a watcher and a host on the session bus): the icon is Velk's
// D-Bus item, the host lists it and draws it; its menu goes over D-Bus too. A left click
// on the icon opens Velk's menu.
TEST_F(TrayOnX11, InAStatusNotifierTrayTheIconRegistersAndALeftClickOnItOpensTheMenu)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(x().startTrayHost(XSession::Tray::statusNotifier));
    const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.interface()->isServiceRegistered(watcherName).value(); }, kWaitMs));
    QDBusInterface watcher(watcherName, QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    // Velk tells the two trays apart when it starts: the watcher must be there first, with
    // the host that draws the icons registered at it (a loaded machine takes a while).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QDBusMessage reply =
                watcher.call(QStringLiteral("Get"), watcherName, QStringLiteral("IsStatusNotifierHostRegistered"));
            return !reply.arguments().isEmpty() && reply.arguments().first().value<QDBusVariant>().variant().toBool();
        },
        kWaitMs))
        << "the tray's host never registered";
    startVelk();

    QStringList items;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QDBusMessage reply =
                watcher.call(QStringLiteral("Get"), watcherName, QStringLiteral("RegisteredStatusNotifierItems"));
            items = reply.arguments().isEmpty()
                        ? QStringList()
                        : reply.arguments().first().value<QDBusVariant>().variant().toStringList();
            return !items.isEmpty();
        },
        kWaitMs))
        << "Velk's icon never registered";
    EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                            [&](const QString& item) {
                                return bus.interface()->servicePid(item.section(QLatin1Char('/'), 0, 0)).value() ==
                                       quint64(velk->pid());
                            }))
        << "registered: " << qPrintable(items.join(QLatin1Char(' ')));

    // The host's bar along the bottom edge, its one icon at the end.
    std::optional<QRect> bar;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (quint64 w : x().visibleWindows(QStringLiteral("gtk-sni-tray-standalone")))
                if (const auto f = x().geometry(w); f && f->top() > 900)
                    bar = f;
            return bar.has_value();
        },
        kWaitMs))
        << "no tray bar";
    const QList<quint64> before = x().visibleWindows(QStringLiteral("velk"));
    ASSERT_TRUE(x().movePointer({bar->right() - bar->height() / 2, bar->center().y()}));
    ASSERT_TRUE(x().click(1));
    EXPECT_TRUE(newMenu(before).has_value()) << "a left click on the icon opened no menu";
    EXPECT_TRUE(menuStaysOpen(before)) << "the menu closed under the resting pointer";
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(menuGone(before));

    // A right click gets the host's own drawing of Velk's exported menu; its last row quits.
    const QList<quint64> hostBefore = x().visibleWindows(QStringLiteral("gtk-sni-tray-standalone"));
    ASSERT_TRUE(x().click(3));
    std::optional<QRect> hostMenu;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (quint64 w : x().visibleWindows(QStringLiteral("gtk-sni-tray-standalone")))
                if (const auto f = x().geometry(w); !hostBefore.contains(w) && f && f->height() > 40)
                    hostMenu = f;
            return hostMenu.has_value();
        },
        kWaitMs))
        << "a right click on the icon showed no menu";
    ASSERT_TRUE(x().movePointer({hostMenu->center().x(), hostMenu->bottom() - 12}));
    QTest::qWait(300);
    ASSERT_TRUE(x().click(1));
    EXPECT_TRUE(velk->process().waitForFinished(kWaitMs)) << "the menu's Quit did not end Velk";
    EXPECT_EQ(velk->process().exitCode(), 0);
}
