#include "e2e/DesktopServices.h"
#include "shell/VelkFileDropHostingView.h"
#include "shell/VelkPanel.h"
#include "shell/VelkWindowController.h"
#include "store/VelkStore.h"
#include "support/BuildPaths.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"
#include "support/VelkProcess.h"
#include "support/XSession.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 10000;

// The store on fakes, but with this desktop's screens, pointer and window system and the
// real clock: the panel as the application builds it.
class PanelOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(XSession::current, nullptr);
        x().movePointer({756, 700});
        store = std::make_unique<VelkStore>(desktopServices(fakes));
    }

    static XSession& x() { return *XSession::current; }

    // Waits, running the event loop, until the X server has the window at `frame`.
    bool reaches(quint64 window, QRect frame)
    {
        return QTest::qWaitFor([&] { return x().geometry(window) == frame; }, kWaitMs);
    }

    TempFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path()};
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    std::unique_ptr<VelkStore> store;
};

} // namespace

TEST_F(PanelOnX11, ThePillOpensOnHoverClosesAwayAndItsTextFieldsTakeTheKeyboard)
{
    VelkWindowController controller(*store);
    VelkPanel& panel = controller.panel();
    const quint64 window = panel.winId();

    // The pill at the top centre, a dock on every desktop above the rest, no black corners.
    ASSERT_TRUE(reaches(window, QRect(636, 0, 240, 40))) << qPrintable(x().property(window, "_NET_WM_NAME"));
    EXPECT_EQ(x().property(window, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DOCK");
    const QString state = x().property(window, "_NET_WM_STATE");
    for (const char* s : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(state.contains(QLatin1String(s))) << qPrintable(state);
    EXPECT_EQ(x().property(window, "_NET_WM_DESKTOP"), "_NET_WM_DESKTOP(CARDINAL) = 4294967295");
    EXPECT_TRUE(panel.masked()); // Xvfb alone composites nothing
    EXPECT_FALSE(panel.isActiveWindow());

    // Resting at the notch opens the preview.
    ASSERT_TRUE(x().movePointer({756, 10}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->preview(); }, kWaitMs));
    EXPECT_TRUE(reaches(window, QRect(346, 0, 820, 165)));
    EXPECT_FALSE(panel.isActiveWindow()); // opening takes no focus

    // Moving away closes it once the close delay has passed, not before.
    ASSERT_TRUE(x().movePointer({756, 700}));
    EXPECT_TRUE(store->preview());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->preview(); }, kWaitMs));
    EXPECT_TRUE(reaches(window, QRect(636, 0, 240, 40)));

    // A text field in the open panel takes the keyboard when clicked.
    store->setPinned(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return x().geometry(window) == QRect(346, 0, 820, 165); }, kWaitMs));
    auto* field = new QLineEdit(&controller.hosting());
    field->setGeometry(40, 60, 240, 30);
    field->show();
    field->raise();
    ASSERT_TRUE(x().movePointer({346 + 100, 75}));
    ASSERT_TRUE(x().click());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isActiveWindow() && field->hasFocus(); }, kWaitMs));
    ASSERT_TRUE(x().type(QStringLiteral("velk")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == QLatin1String("velk"); }, kWaitMs))
        << qPrintable(field->text());
}

// The application itself: started on this desktop, it shows the pill.
TEST(VelkOnX11, ShowsThePillAtTheTopCentre)
{
    TempFolder home;
    VelkProcess velk(VELK_EXECUTABLE, home.path(), XSession::current->environment());
    ASSERT_TRUE(velk.running());
    QList<quint64> windows;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            windows = XSession::current->visibleWindows(QStringLiteral("velk"));
            return !windows.isEmpty() && XSession::current->geometry(windows.first()) == QRect(636, 0, 240, 40);
        },
        20000))
        << windows.size() << " windows; " << qPrintable(velk.process().readAllStandardError());
}
