/*
 * Checks how the window controller places and sizes the panel: the notch size it derives from a
 * screen's top areas, the frame it centres on the work area's top edge, the animations between
 * compact, preview and expanded frames, and the mask or blur it applies. Each PanelPlacement test
 * calls start(), optionally with a list of screens, before it touches controller or store. frame()
 * reads the panel's current geometry, while pollAt, settle and fakes.screens->set drive hover
 * polls, animations and screen changes. Most expected x values are the centre minus half the frame
 * width, e.g. 756 - 120 = 636 for the compact 240-wide frame on the 1512-wide screen.
 */
#include "shell/PanelFixture.h"

#include "controls/VelkPanelMotion.h"
#include "shell/VelkFileDropHostingView.h"

#include <QMouseEvent>
#include <QTest>
#include <QWindow>

namespace {

// One row of the notch table: a label printed on failure, the screen passed in (empty for no
// screen) and the size expected back, which is empty where no notch should be found.
struct NotchCase {
    const char* name;
    std::optional<platform::Screen> screen;
    std::optional<QSizeF> notch;
};

// Builds a 1512 by 982 screen whose top inset is split into a left area ending at leftEnd and a
// right area starting at rightStart, so the gap between them is rightStart - leftEnd;
// withAreas(700, 780) leaves a gap of exactly 80.
platform::Screen withAreas(double leftEnd, double rightStart, double inset = 37.5, double width = 1512)
{
    platform::Screen s = FakeScreens::plain({}, QSizeF(width, 982));
    s.topInset = inset;
    s.auxiliaryTopLeftArea = QRectF(0, 0, leftEnd, inset);
    s.auxiliaryTopRightArea = QRectF(rightStart, 0, width - rightStart, inset);
    return s;
}

} // namespace

// The gap must be wider than 80 and narrower than 0.6 of the screen width, and the inset must be
// above zero. Width and height are rounded, so a 186.5 gap over a 30.5 inset gives 187 by 31, and
// a 37.5 inset gives 38.
TEST(NativeNotchSize, FromTheGapBetweenTheTopAreasAndTheInset)
{
    platform::Screen noRightArea = FakeScreens::notched();
    noRightArea.auxiliaryTopRightArea.reset();
    const QList<NotchCase> cases = {
        {"the notched screen", FakeScreens::notched(), QSizeF(186, 38)},
        {"gap exactly 80", withAreas(700, 780), std::nullopt},
        {"gap just over 80", withAreas(700, 780.5), QSizeF(81, 38)},
        {"gap exactly 0.6 of the width", withAreas(300, 1200, 37.5, 1500), std::nullopt},
        {"gap just under 0.6 of the width", withAreas(300, 1199, 37.5, 1500), QSizeF(899, 38)},
        {"halves round away from zero", withAreas(600, 786.5, 30.5), QSizeF(187, 31)},
        {"no top inset", withAreas(663, 849, 0), std::nullopt},
        {"a top area missing", noRightArea, std::nullopt},
        {"a plain screen", FakeScreens::plain(), std::nullopt},
        {"no screen", std::nullopt, std::nullopt},
    };
    for (const NotchCase& c : cases)
        EXPECT_EQ(VelkWindowController::nativeNotchSize(c.screen), c.notch) << c.name;
}

using PanelPlacement = PanelFixture;

// The panel's native window is prepared once, while it is still hidden, and then shown. Its flags
// and attributes keep it frameless, above other windows and shown without taking activation.
TEST_F(PanelPlacement, ThePanelIsPreparedBeforeItShows)
{
    start();
    const VelkPanel& panel = controller->panel();
    ASSERT_EQ(fakes.windowSystem->prepared.size(), 1);
    EXPECT_EQ(fakes.windowSystem->prepared[0].window, panel.windowHandle());
    EXPECT_FALSE(fakes.windowSystem->prepared[0].wasVisible);
    EXPECT_TRUE(panel.isVisible());
    const Qt::WindowFlags flags = panel.windowFlags();
    EXPECT_TRUE(flags.testFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowDoesNotAcceptFocus)); // text fields take focus on click
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(controller->hosting().acceptDrops());
    EXPECT_EQ(controller->hosting().parentWidget(), &panel);

    // The hover poll runs every 65 ms.
    EXPECT_EQ(controller->hoverTimer().interval(), 65);
}

TEST_F(PanelPlacement, ThePillHangsFromTheTopCentreOfTheFullFrame)
{
    // On the notched screen the compact pill takes the notch size, 186 by 38, at x = 756 - 93 =
    // 663, and is placed without an animation.
    start({FakeScreens::notched()});
    EXPECT_EQ(store->nativeNotchSize(), QSizeF(186, 38));
    EXPECT_EQ(frame(), QRect(663, 0, 186, 38));
    EXPECT_FALSE(controller->frameAnimation().state() == QAbstractAnimation::Running);

    // Wings make it 374 wide; the poll follows the new size.
    addActivity();
    pollAt(away);
    settle();
    // 374 wide gives x = 756 - 187 = 569.
    EXPECT_EQ(frame(), QRect(569, 0, 374, 38));
}

TEST_F(PanelPlacement, XRoundsHalvesAwayFromZero)
{
    start();
    EXPECT_EQ(frame(), QRect(636, 0, 240, 40));
    store->setCompactWidth(373); // 756 - 186.5 = 569.5
    pollAt(away);
    settle();
    // 569.5 rounds to 570, not 569.
    EXPECT_EQ(frame(), QRect(570, 0, 373, 40));
}

// Every target frame keeps top 0 and the same centre x, so the panel grows downwards from the top
// centre. Preview is 820 by 165 at 756 - 410 = 346, and expanded is 684 by 435 at 756 - 342 = 414.
// Opening and resizing take 280 ms, while closing back to 240 by 40 takes 340 ms.
TEST_F(PanelPlacement, OpeningGrowsDownwardsIn028sAndClosingTakes034s)
{
    start();
    QPropertyAnimation& animation = controller->frameAnimation();
    controller->setPreview();
    ASSERT_EQ(animation.state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation.duration(), 280);
    EXPECT_EQ(animation.easingCurve(), VelkPanelMotion::timingFunction());
    EXPECT_EQ(animation.endValue().toRect(), QRect(346, 0, 820, 165));
    // Sampled across the 280 ms: the top never leaves 0 and the centre stays within 1 px of 756.
    for (int t : {0, 40, 140, 280}) {
        animation.setCurrentTime(t);
        EXPECT_EQ(frame().top(), 0) << t;
        EXPECT_NEAR(frame().center().x(), 756, 1) << t;
    }
    EXPECT_EQ(frame(), QRect(346, 0, 820, 165));

    controller->setExpanded(true);
    EXPECT_EQ(animation.duration(), 280);
    EXPECT_EQ(animation.endValue().toRect(), QRect(414, 0, 684, 435));
    controller->toggle();
    EXPECT_EQ(animation.duration(), 340);
    EXPECT_EQ(animation.endValue().toRect(), QRect(636, 0, 240, 40));
}

// updateFrame(true) towards the frame already being animated leaves the animation running at its
// current time. updateFrame(false) stops it and sets the frame at once, and it sets the frame
// again even after the panel has been moved off it.
TEST_F(PanelPlacement, AnAnimationTowardsTheSameFrameIsNotRestartedButASetIsRepeated)
{
    start();
    QPropertyAnimation& animation = controller->frameAnimation();
    controller->setPreview();
    animation.setCurrentTime(100);
    controller->updateFrame(true);
    EXPECT_EQ(animation.state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation.currentTime(), 100);

    controller->updateFrame(false);
    EXPECT_NE(animation.state(), QAbstractAnimation::Running);
    EXPECT_EQ(frame(), QRect(346, 0, 820, 165));
    controller->panel().move(5, 5);
    controller->updateFrame(false);
    EXPECT_EQ(frame(), QRect(346, 0, 820, 165));
}

// A screen change stops a running animation and sets the new frame directly. With the 2560-wide
// plain screen listed first, the panel centres at 1512 + 1280 and no notch is found; with the
// notched screen alone again, the 186 by 38 notch and its frame return.
TEST_F(PanelPlacement, AScreenChangeMovesAtOnceAndFindsTheNotchAgain)
{
    start({FakeScreens::notched()});
    controller->setPreview();
    controller->frameAnimation().setCurrentTime(50);

    fakes.screens->set({FakeScreens::plain(QPointF(1512, 0), QSizeF(2560, 1440)), FakeScreens::notched()});
    EXPECT_NE(controller->frameAnimation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(frame(), QRect(1512 + 1280 - 410, 0, 820, 165));
    EXPECT_FALSE(store->nativeNotchSize());

    store->dismissPanel();
    pollAt(away);
    settle();
    EXPECT_EQ(frame(), QRect(1512 + 1280 - 120, 0, 240, 40));
    fakes.screens->set({FakeScreens::notched()});
    EXPECT_EQ(store->nativeNotchSize(), QSizeF(186, 38));
    EXPECT_EQ(frame(), QRect(663, 0, 186, 38));
}

// showSettings leaves preview, selects the settings tab and expands, so after settling the frame
// is the expanded 684 by 435.
TEST_F(PanelPlacement, ShowSettingsOpensTheSettingsTabExpanded)
{
    start();
    controller->showSettings();
    EXPECT_TRUE(store->expanded());
    EXPECT_FALSE(store->preview());
    EXPECT_EQ(store->selectedTab(), VelkTab::settings);
    settle();
    EXPECT_EQ(frame(), QRect(414, 0, 684, 435));
    EXPECT_TRUE(controller->panel().isVisible());
}

// Window managers may leave a panel unfocused when it is clicked, while Qt takes it for
// active: a press on a text field asks for the keyboard each time; other presses never do.
TEST_F(PanelPlacement, APressOnATextFieldAsksForTheKeyboardEvenWhereQtTakesThePanelForActive)
{
    start();
    store->showTab(VelkTab::notes);
    controller->setExpanded(true);
    settle();
    VelkPanel& panel = controller->panel();
    QWidget* field = nullptr;
    // Waits for a visible child that takes input-method text and click focus; qWaitFor keeps the
    // event loop running while the tab builds its widgets.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : panel.findChildren<QWidget*>())
            if (w->isVisible() && w->testAttribute(Qt::WA_InputMethodEnabled) && (w->focusPolicy() & Qt::ClickFocus))
                field = w;
        return field != nullptr;
    })) << "no text field on the Notes tab";
    // Presses are sent to the panel's QWindow, the path a real click takes, rather than to the
    // child widget.
    const auto press = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseButtonPress, at, panel.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(panel.windowHandle(), &e);
    };
    // The panel is made active first, so Qt already counts it as active when the presses arrive.
    panel.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isActiveWindow(); }));

    const QPoint onField = field->mapTo(&panel, field->rect().center());
    press(onField);
    press(QPoint(4, 4)); // the panel's own background
    press(onField);
    // Two presses on the field and one on the background give two activation requests, the first
    // of them for the panel's window.
    ASSERT_EQ(fakes.windowSystem->activated.size(), 2);
    EXPECT_EQ(fakes.windowSystem->activated[0], panel.windowHandle());
}

// Without compositing the panel gets a shape mask. The 240 by 40 compact frame keeps its square
// top corners and loses its rounded bottom ones, and the mask is rebuilt for the 820 by 165
// preview frame.
TEST_F(PanelPlacement, WithoutCompositionThePanelIsCutToItsOutline)
{
    fakes.windowSystem->compositing = false;
    start();
    const VelkPanel& panel = controller->panel();
    ASSERT_TRUE(panel.masked());
    const QRegion mask = panel.mask();
    EXPECT_TRUE(mask.contains(QPoint(120, 20)));
    EXPECT_TRUE(mask.contains(QPoint(0, 0)));   // the top corners are square
    EXPECT_FALSE(mask.contains(QPoint(0, 39))); // the bottom ones are rounded
    EXPECT_FALSE(mask.contains(QPoint(239, 39)));

    // The cut follows the frame as it grows.
    controller->setPreview();
    settle();
    EXPECT_TRUE(panel.mask().contains(QPoint(810, 100)));
    EXPECT_FALSE(panel.mask().contains(QPoint(819, 164)));
    EXPECT_TRUE(fakes.windowSystem->blurRegion.isEmpty()); // nothing behind it to blur
}

// With compositing no mask is set. The blur region is rebuilt for each frame and is given in
// device pixels, so logical points are scaled by the panel's device pixel ratio before the check.
TEST_F(PanelPlacement, WithCompositionNothingIsCutAndTheOutlineIsBlurredBehind)
{
    start();
    EXPECT_FALSE(controller->panel().masked());
    EXPECT_TRUE(controller->panel().mask().isEmpty());

    // The blur follows the outline as the frame grows: inside the rounded corners only.
    controller->setPreview();
    settle();
    const QRegion blur = fakes.windowSystem->blurRegion;
    const qreal dpr = controller->panel().devicePixelRatioF();
    EXPECT_TRUE(blur.contains(QPointF(810 * dpr, 100 * dpr).toPoint()));
    EXPECT_TRUE(blur.contains(QPoint(0, 0)));
    EXPECT_FALSE(blur.contains(QPointF(819 * dpr, 164 * dpr).toPoint()));
}

namespace {

// A 32-high top bar, and a 100-wide side panel on the left.
platform::Screen underTopBar(double left = 0)
{
    // The work area starts 32 below the screen's top and at x = left; the panel centres on it and
    // hangs from its top edge.
    platform::Screen s = FakeScreens::plain();
    s.workArea = QRectF(left, 32, 1512 - left, 982 - 32);
    return s;
}

} // namespace

// Here the frame's top is the work area's top, 32. With a 100-wide left panel the centre is 100 +
// 1412 / 2 = 806, so the 820-wide frame sits at 806 - 410 = 396.
TEST_F(PanelPlacement, UnderATopBarThePanelHangsFromTheWorkAreaAndFollowsItsChanges)
{
    start({underTopBar()});
    EXPECT_EQ(frame(), QRect(636, 32, 240, 40));
    controller->setPreview();
    settle();
    EXPECT_EQ(frame(), QRect(346, 32, 820, 165));

    // The bar goes away: at once, without animation, back to the screen's top edge.
    fakes.screens->set({FakeScreens::plain()});
    EXPECT_NE(controller->frameAnimation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(frame(), QRect(346, 0, 820, 165));

    // Centred on the work area, not on the screen.
    fakes.screens->set({underTopBar(100)});
    EXPECT_EQ(frame(), QRect(396, 32, 820, 165));
}

// The hot zone is 49 deep from the top of the work area and overshoots 8 above it, over
// the bar's lower edge.
TEST_F(PanelPlacement, UnderATopBarTheHotZoneIsMeasuredFromTheWorkArea)
{
    // With the work area starting at 32, the zone runs from y = 24 to y = 81 inclusive; y = 10
    // lies on the bar above it.
    const struct {
        QPointF at;
        bool opens;
    } cases[] = {
        {{756, 24}, true}, {{756, 23}, false}, {{756, 81}, true}, {{756, 82}, false}, {{756, 10}, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh controller and store, so an opening in one case cannot
        // carry into the next. The last of three polls at the point is expected to be 1 where the
        // zone opens the panel.
        controller.reset();
        store.reset();
        start({underTopBar()});
        EXPECT_EQ(pollsAt(c.at, 3).last(), c.opens ? 1 : 0) << c.at.y();
    }
}
