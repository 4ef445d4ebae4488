#include "e2e/DesktopServices.h"
#include "shell/VelkAppDelegate.h"
#include "shell/VelkPanel.h"
#include "shell/VelkWindowController.h"
#include "store/VelkStore.h"
#include "support/BuildPaths.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"
#include "support/VelkProcess.h"
#include "support/XSession.h"

#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

constexpr int kWaitMs = 10000;

XSession& x() { return *XSession::current; }

// The application's delegate on this desktop's screens, pointer and window system, with
// the rest of the store on fakes.
class StartupOnX11 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(XSession::current, nullptr); }

    void launch()
    {
        delegate = std::make_unique<VelkAppDelegate>(VelkAppDelegate::Factories{
            [this] { return std::make_shared<VelkStore>(desktopServices(fakes)); },
            [] { return nullptr; },
        });
        delegate->applicationDidFinishLaunching();
    }

    TempFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path()};
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    std::unique_ptr<VelkAppDelegate> delegate;
};

} // namespace

TEST_F(StartupOnX11, WithoutATrayThePillOpensTheMenuAndTheIconAppearsWithALateTray)
{
    ASSERT_TRUE(x().movePointer({756, 700}));
    launch();
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    ASSERT_NE(delegate->windowController(), nullptr);

    // A right-click on the pill, as a person would.
    const quint64 panel = delegate->windowController()->panel().winId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return x().geometry(panel) == QRect(636, 0, 240, 40); }, kWaitMs));
    ASSERT_TRUE(x().movePointer({756, 20}));
    ASSERT_TRUE(x().click(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->statusMenu()->isVisible(); }, kWaitMs));
    EXPECT_FALSE(delegate->store()->preview());
    delegate->statusMenu()->hide();

    // A tray host that starts later gets the icon.
    ASSERT_TRUE(x().startTrayHost());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QSystemTrayIcon::isSystemTrayAvailable() && delegate->statusItem() &&
                   delegate->statusItem()->geometry().width() > 0;
        },
        kWaitMs));
}

// Where the X server sees no clicks outside its windows (XWayland), the menu cannot rely on
// its grab: it takes the keyboard through the panel, and goes on Escape and when the desktop
// focuses anything else, which the X server shows as the focus leaving for no window.
class MenuOnX11 : public StartupOnX11 {
protected:
    void openMenuOnThePill()
    {
        ASSERT_TRUE(x().movePointer({756, 700}));
        launch();
        const VelkPanel& panel = delegate->windowController()->panel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return x().geometry(panel.winId()) == QRect(636, 0, 240, 40); }, kWaitMs));
        ASSERT_TRUE(x().movePointer({756, 20}));
        ASSERT_TRUE(x().click(3));
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->statusMenu()->isVisible(); }, kWaitMs));
    }
};

TEST_F(MenuOnX11, TheMenuClosesWhenTheDesktopFocusesSomethingElse)
{
    openMenuOnThePill();
    xcb_connection_t* other = xcb_connect(qPrintable(x().display()), nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    xcb_set_input_focus(other, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
    xcb_flush(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate->statusMenu()->isVisible(); }, kWaitMs))
        << "the menu stayed after the focus went elsewhere";
    xcb_disconnect(other);
}

TEST_F(MenuOnX11, EscapeClosesTheMenu)
{
    openMenuOnThePill();
    ASSERT_TRUE(x().run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}).has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate->statusMenu()->isVisible(); }, kWaitMs));
}

// The application itself on a desktop with a tray: the pill comes first, then the icon.
TEST(VelkOnX11WithATray, ShowsThePillFirstThenItsTrayIcon)
{
    ASSERT_TRUE(x().startTrayHost());
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kWaitMs));
    TempFolder home;
    VelkProcess velk(VELK_EXECUTABLE, home.path(), x().environment());
    ASSERT_TRUE(velk.running());

    // Two windows: the icon inside the tray and the pill at the top centre.
    const QRect pillFrame(636, 0, 240, 40);
    QList<quint64> windows;
    const bool both = QTest::qWaitFor(
        [&] {
            windows = x().visibleWindows(QStringLiteral("velk"));
            // One client's window ids grow in the order it makes them.
            std::sort(windows.begin(), windows.end());
            return windows.size() == 2 && x().geometry(windows.first()) == pillFrame;
        },
        20000);
    EXPECT_TRUE(both) << windows.size() << " windows; " << qPrintable(velk.process().readAllStandardError());
    if (both) {
        const std::optional<QRect> icon = x().geometry(windows.last());
        ASSERT_TRUE(icon.has_value());
        EXPECT_GT(icon->top(), 900) << "not in the tray at the bottom edge";
        EXPECT_LE(icon->width(), 64);
    }
}
