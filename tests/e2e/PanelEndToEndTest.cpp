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
#include <QtGui/qguiapplication_platform.h>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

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

// Another program's panel along the top of the screen, reserving its strip through the
// window manager as desktop bars do (_NET_WM_STRUT_PARTIAL).
class TopBar {
public:
    explicit TopBar(int height, int screenWidth)
    {
        c_ = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        window_ = xcb_generate_id(c_);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, uint16_t(screenWidth),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                            &dock);
        const uint32_t partial[12] = {0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, uint32_t(screenWidth - 1), 0, 0};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                            12, partial);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                            partial);
        xcb_map_window(c_, window_);
        xcb_flush(c_);
    }
    ~TopBar() { remove(); }
    void remove()
    {
        if (window_ == XCB_NONE)
            return;
        xcb_destroy_window(c_, window_);
        xcb_flush(c_);
        window_ = XCB_NONE;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
};

} // namespace

TEST_F(PanelOnX11, UnderATopBarThePanelHangsBelowItAndTheRestingPollWakesOnEntering)
{
    VelkWindowController controller(*store);
    const quint64 window = controller.panel().winId();
    ASSERT_TRUE(reaches(window, QRect(636, 0, 240, 40)));

    auto bar = std::make_unique<TopBar>(32, 1512);
    ASSERT_TRUE(reaches(window, QRect(636, 32, 240, 40)));

    // Away from the notch, nothing polls; the X server tells of the pointer entering the
    // hot zone beside the pill (14 to its left, 9 below it).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.hoverTimer().isActive(); }, kWaitMs));
    ASSERT_TRUE(x().movePointer({630, 78}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->preview(); }, kWaitMs));
    EXPECT_TRUE(reaches(window, QRect(346, 32, 820, 165)));

    ASSERT_TRUE(x().movePointer({756, 700}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->preview(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.hoverTimer().isActive(); }, kWaitMs));

    // The bar goes: back to the top edge at once.
    bar->remove();
    EXPECT_TRUE(reaches(window, QRect(636, 0, 240, 40)));
}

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
