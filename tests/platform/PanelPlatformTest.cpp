#include "platform/linux/CursorPointer.h"
#include "platform/linux/DesktopScreens.h"
#include "platform/linux/X11WindowSystem.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using platform::Pointer;
using platform::linux_::CursorPointer;

namespace {

void send(QObject* to, QEvent::Type type)
{
    if (type == QEvent::Enter) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(to, &e);
    } else if (type == QEvent::Resize) {
        QResizeEvent e(QSize(820, 165), QSize(240, 40));
        QCoreApplication::sendEvent(to, &e);
    } else if (type == QEvent::Move) {
        QMoveEvent e(QPoint(346, 32), QPoint(636, 32));
        QCoreApplication::sendEvent(to, &e);
    } else if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton;
        QMouseEvent e(type, QPointF(2, 2), QPointF(2, 2), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &e);
    } else {
        QEvent e(type);
        QCoreApplication::sendEvent(to, &e);
    }
}

} // namespace

// The server's answer is steered; the windows' events and whether the answer changed
// decide whether it is believed.
TEST(CursorPointer, UnderXWaylandAPointerThatLeftOurWindowsIsFarAway)
{
    QPoint reported(700, 10);
    CursorPointer pointer(true, [&] { return reported; });
    QWindow window;
    QWidget widget;
    // At the start the server answers with wherever it last saw the pointer.
    EXPECT_EQ(pointer.location(), Pointer::farAway);
    send(&window, QEvent::MouseMove);
    EXPECT_EQ(pointer.location(), QPointF(700, 10));

    send(&window, QEvent::Leave);
    EXPECT_EQ(pointer.location(), Pointer::farAway); // the server still says 700, 10
    // A window of ours appearing or going away has the server send an entering at the
    // old place: no proof.
    send(&window, QEvent::Enter);
    EXPECT_EQ(pointer.location(), Pointer::farAway);
    // The server saw it move: it is over one of our windows again.
    reported = QPoint(710, 12);
    EXPECT_EQ(pointer.location(), QPointF(710, 12));
    reported = QPoint(700, 10);
    EXPECT_EQ(pointer.location(), QPointF(700, 10));

    // A widget's leave inside a window is a move between children, not out of the window.
    send(&widget, QEvent::Leave);
    EXPECT_EQ(pointer.location(), QPointF(700, 10));

    send(&window, QEvent::DragLeave);
    EXPECT_EQ(pointer.location(), Pointer::farAway);
    send(&window, QEvent::MouseMove);
    EXPECT_EQ(pointer.location(), QPointF(700, 10));
}

// A window that grows or moves under a pointer at rest may be reported left by XWayland
// though the pointer stayed: only a leaving that follows the window's own change with no
// motion between is doubted.
TEST(CursorPointer, UnderXWaylandAWindowLeftRightAfterItChangedUnderAPointerAtRestKeepsThePointer)
{
    struct Case {
        const char* what;
        QEvent::Type change;
        bool otherWindowChanged;
        bool movedSince;
        bool kept;
    };
    const Case cases[] = {
        {"grew under it", QEvent::Resize, false, false, true},
        {"moved under it", QEvent::Move, false, false, true},
        {"another window grew", QEvent::Resize, true, false, false},
        {"the pointer moved after the change", QEvent::Resize, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CursorPointer pointer(true, [] { return QPoint(700, 10); });
        QWindow window;
        QWindow other;
        send(&window, QEvent::MouseMove);
        send(c.otherWindowChanged ? &other : &window, c.change);
        if (c.movedSince)
            send(&window, QEvent::MouseMove);
        send(&window, QEvent::Leave);
        EXPECT_EQ(pointer.location(), c.kept ? QPointF(700, 10) : Pointer::farAway);
    }
}

// A menu mapped under the resting pointer takes it from the panel: the panel is left and
// the menu entered at the same place at once. The pointer stays known then, and only then.
TEST(CursorPointer, UnderXWaylandThePointerPassingFromOneOfOurWindowsToAnotherStaysKnown)
{
    struct Case {
        const char* what;
        bool knownBefore;
        bool sameWindow;
        bool elsewhere;
        bool late;
        bool kept;
    };
    const Case cases[] = {
        {"a click on the panel, then the menu over it", true, false, false, false, true},
        {"already gone before the panel was left", false, false, false, false, false},
        {"the same window entered again", true, true, false, false, false},
        {"the server places it elsewhere", true, false, true, false, false},
        {"entered long after", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPoint reported(700, 10);
        CursorPointer pointer(true, [&] { return reported; });
        QWindow panel;
        QWindow menu;
        if (c.knownBefore)
            send(&panel, QEvent::MouseButtonPress);
        send(&panel, QEvent::Leave);
        if (c.late)
            QTest::qWait(CursorPointer::crossingSettleMs + 50);
        if (c.elsewhere)
            reported = QPoint(300, 400);
        send(c.sameWindow ? &panel : &menu, QEvent::Enter);
        if (c.elsewhere)
            reported = QPoint(700, 10);
        EXPECT_EQ(pointer.location(), c.kept ? QPointF(700, 10) : Pointer::farAway);
    }
}

// A menu is placed as it appears under the pointer; a leaving of it right after is real.
TEST(CursorPointer, UnderXWaylandAPopUpLeftRightAfterItsPlacementLosesThePointer)
{
    CursorPointer pointer(true, [] { return QPoint(700, 10); });
    QWindow menu;
    menu.setFlags(Qt::Popup);
    send(&menu, QEvent::MouseMove);
    send(&menu, QEvent::Move);
    send(&menu, QEvent::Resize);
    send(&menu, QEvent::Leave);
    EXPECT_EQ(pointer.location(), Pointer::farAway);
}

TEST(CursorPointer, OnAnXServerOfItsOwnEveryReadIsBelieved)
{
    CursorPointer pointer(false, [] { return QPoint(5, 6); });
    QWindow window;
    send(&window, QEvent::Leave);
    EXPECT_EQ(pointer.location(), QPointF(5, 6));
}

TEST(DesktopScreens, ThePrimaryScreenFirstWithoutANotch)
{
    platform::linux_::DesktopScreens screens;
    const std::optional<platform::Screen> main = screens.mainScreen();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->frame, QRectF(QGuiApplication::primaryScreen()->geometry()));
    EXPECT_EQ(main->topInset, 0);
    EXPECT_FALSE(main->auxiliaryTopLeftArea);
    EXPECT_FALSE(main->auxiliaryTopRightArea);
    EXPECT_GT(main->refreshRate, 0);
    ASSERT_FALSE(screens.screens().isEmpty());
    EXPECT_EQ(screens.screens().first(), *main);
}

// Offscreen is no X server: the hints are skipped and composition is taken for granted.
TEST(X11WindowSystem, ElsewhereItDoesNothing)
{
    platform::linux_::X11WindowSystem system;
    QWindow window;
    window.create();
    system.preparePanel(window);
    EXPECT_TRUE(system.composites());
    EXPECT_FALSE(platform::linux_::X11WindowSystem::onX11());
}

// Wayland gives no placement and no global pointer: XWayland, unless the user chose.
TEST(PreferXWayland, OnlyUnderWaylandAndOnlyWhenNoPlatformWasChosen)
{
    struct Case {
        const char* wayland;
        const char* chosen;
        const char* result;
    };
    const QByteArray oldWayland = qgetenv("WAYLAND_DISPLAY"), oldPlatform = qgetenv("QT_QPA_PLATFORM");
    const auto set = [](const char* name, const char* value) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    };
    for (const Case& c : {Case{"wayland-0", nullptr, "xcb"}, Case{"wayland-0", "wayland", "wayland"},
                          Case{nullptr, nullptr, nullptr}}) {
        set("WAYLAND_DISPLAY", c.wayland);
        set("QT_QPA_PLATFORM", c.chosen);
        platform::linux_::preferXWaylandUnderWayland();
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), c.result != nullptr)
            << (c.wayland ? c.wayland : "no Wayland") << ", " << (c.chosen ? c.chosen : "no choice");
        if (c.result) {
            EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), c.result);
        }
    }
    set("WAYLAND_DISPLAY", oldWayland.isNull() ? nullptr : oldWayland.constData());
    set("QT_QPA_PLATFORM", oldPlatform.isNull() ? nullptr : oldPlatform.constData());
}
