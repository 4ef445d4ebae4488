#include "shell/PanelFixture.h"
#include "shell/VelkFileDropHostingView.h"

#include "tabs/VelkFileDragOut.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QRegion>
#include <QSignalSpy>

#include <functional>
#include <ostream>

namespace {

using Act = std::function<void(VelkStore&, VelkWindowController&)>;

// A stretch of polls with the pointer in one place, and the presentation expected after
// each of them: "0" pill, "1" preview, "2" expanded.
struct Stretch {
    QPointF at;
    QString expected;
    Act before = {}; // runs once before the stretch
};

QString times(int n, char c) { return QString(n, QLatin1Char(c)); }

struct PollCase {
    const char* name;
    Act setUp;
    QList<Stretch> stretches;
};

// Inside the preview's frame (820 × 165 from x 346), and just inside and outside its zone
// (18 below the frame).
constexpr QPointF inPreview{400, 100};
constexpr QPointF previewZoneEdge{756, 182};
constexpr QPointF belowPreviewZone{756, 183};
// On the menu bar, left of every zone.
constexpr QPointF menuBar{100, 5};

void PrintTo(const PollCase& c, std::ostream* os) { *os << c.name; }

const QList<PollCase>& pollCases()
{
    static const QList<PollCase> cases = {
        {"the preview opens on the third poll at the notch", {}, {{notch, "00111"}}},
        {"a crossing in one poll never opens", {}, {{away, "0"}, {notch, "0"}, {away, "000"}}},
        {"leaving the hot zone for one poll restarts the dwell", {}, {{notch, "00"}, {away, "0"}, {notch, "001"}}},
        {"the preview closes on the eighth poll outside", {}, {{notch, "001"}, {away, "11111110"}}},
        {"one poll back in a zone restarts the close delay",
         {},
         {{notch, "001"}, {away, "11111"}, {notch, "1"}, {away, "11111110"}}},
        {"the preview's own frame keeps it open",
         {},
         {{notch, "001"},
          {inPreview, times(20, '1')},
          {previewZoneEdge, times(20, '1')},
          {belowPreviewZone, "11111110"}}},
        {"a close delay of 2.0 s closes on the 32nd poll",
         [](VelkStore& s, VelkWindowController&) { s.setSecondsSinceHover(2.0); },
         {{notch, "001"}, {away, times(31, '1') + "0"}}},
        {"nothing closes within 0.65 s of showSettings",
         [](VelkStore&, VelkWindowController& c) { c.showSettings(); },
         {{away, times(17, '2') + "0"}}},
        {"the status menu's open closes after the grace and the delay while the pointer stays on the menu bar",
         [](VelkStore&, VelkWindowController& c) { c.toggle(); },
         {{menuBar, times(17, '2') + "0"}}},
        {"a preview card's tab opening starts the grace when the poll sees it",
         {},
         {{notch, "001"},
          {away, times(17, '2') + "0", [](VelkStore& s, VelkWindowController&) { s.showTab(VelkTab::shelf); }}}},
        {"a drag out of the panel keeps it open until its end, then the delay counts from there",
         [](VelkStore&, VelkWindowController& c) { c.toggle(); },
         {{away, times(30, '2'), [](VelkStore&, VelkWindowController&) { VelkFileDragOut::instance().begin(); }},
          {away, "22222220", [](VelkStore&, VelkWindowController&) { VelkFileDragOut::instance().end(); }}}},
        {"pinned keeps the preview open anywhere",
         {},
         {{notch, "001"}, {away, times(30, '1'), [](VelkStore& s, VelkWindowController&) { s.setPinned(true); }}}},
        {"pinned with nothing open brings the preview back at the next poll",
         [](VelkStore& s, VelkWindowController&) { s.setPinned(true); },
         {{away, "111"}, {away, "111", [](VelkStore& s, VelkWindowController&) { s.dismissPanel(); }}}},
        {"unpinned and dismissed, the pill stays",
         [](VelkStore& s, VelkWindowController&) { s.setPinned(true); },
         {{away, "1"},
          {away, "000",
           [](VelkStore& s, VelkWindowController&) {
               s.setPinned(false);
               s.dismissPanel();
           }}}},
        {"hover opening off: resting at the notch opens nothing, a tap does, and away closes it",
         [](VelkStore& s, VelkWindowController&) { s.setOpenOnHover(false); },
         {{notch, "00000"},
          {notch, times(12, '1'), [](VelkStore& s, VelkWindowController&) { s.showPreview(); }},
          {away, "11111110"}}},
        {"hover opening off: the hot zone alone keeps nothing open",
         [](VelkStore& s, VelkWindowController&) {
             s.setOpenOnHover(false);
             s.setCompactWidth(1400);
         },
         // The pill is almost as wide as the screen, the preview much narrower: a point
         // in the hot zone beside the preview's zone.
         {{notch, "1", [](VelkStore& s, VelkWindowController&) { s.showPreview(); }}, {QPointF(120, 10), "11111110"}}},
    };
    return cases;
}

} // namespace

class HoverPoll : public PanelFixture, public ::testing::WithParamInterface<PollCase> {};

TEST_P(HoverPoll, PollByPoll)
{
    const PollCase& c = GetParam();
    start();
    if (c.setUp)
        c.setUp(*store, *controller);
    for (const Stretch& stretch : c.stretches) {
        if (stretch.before)
            stretch.before(*store, *controller);
        QString seen;
        for (int i = 0; i < stretch.expected.size(); ++i)
            seen += QString::number(pollAt(stretch.at));
        EXPECT_EQ(seen, stretch.expected) << "pointer at " << stretch.at.x() << "," << stretch.at.y();
    }
}

INSTANTIATE_TEST_SUITE_P(States, HoverPoll, ::testing::ValuesIn(pollCases()),
                         [](const auto& info) { return testName(info.param.name); });

namespace {

struct HotZoneCase {
    bool notched;
    bool activity;
    QPointF at;
    bool opens;
};

void PrintTo(const HotZoneCase& c, std::ostream* os)
{
    *os << (c.notched ? "notch" : "no notch") << (c.activity ? " with wings" : "") << " at " << c.at.x() << ","
        << c.at.y();
}

} // namespace

class HotZone : public PanelFixture, public ::testing::WithParamInterface<HotZoneCase> {};

// A notch of 186 × 38 with wings is a pill of 374 × 38: 187 + 28 either side of the centre,
// 47 down (38 + 9 is less than 47) and 8 up. Without a notch the default 240 × 40 pill
// gives 120 + 14 either side and 49 down.
TEST_P(HotZone, EdgesOfTheZone)
{
    const HotZoneCase& c = GetParam();
    start({c.notched ? FakeScreens::notched() : FakeScreens::plain()});
    if (c.activity)
        addActivity();
    EXPECT_EQ(pollsAt(c.at, 3).last(), c.opens ? 1 : 0) << c.at.x() << "," << c.at.y();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, HotZone,
    ::testing::Values(HotZoneCase{true, true, {756 + 215, 10}, true}, HotZoneCase{true, true, {756 + 216, 10}, false},
                      HotZoneCase{true, true, {756 - 215, 10}, true}, HotZoneCase{true, true, {756 - 216, 10}, false},
                      HotZoneCase{true, true, {756, 47}, true}, HotZoneCase{true, true, {756, 48}, false},
                      HotZoneCase{true, true, {756, -8}, true}, HotZoneCase{true, true, {756, -9}, false},
                      HotZoneCase{true, false, {756 + 121, 10}, true}, HotZoneCase{true, false, {756 + 122, 10}, false},
                      HotZoneCase{false, true, {756 + 134, 10}, true},
                      HotZoneCase{false, false, {756 + 135, 10}, false},
                      HotZoneCase{false, false, {756 - 134, 49}, true}, HotZoneCase{false, false, {756, 50}, false}));

// Bad input: the poll with no screen, a screen gone while open, a pointer far outside.
using HoverPollInput = PanelFixture;

TEST_F(HoverPollInput, WithoutAnyScreenThePollDoesNothing)
{
    start({});
    EXPECT_FALSE(store->nativeNotchSize());
    EXPECT_FALSE(controller->lastTargetFrame());
    EXPECT_EQ(pollsAt(notch, 5), QList<int>(5, 0));
    store->showPreview();
    EXPECT_EQ(pollsAt(away, 20), QList<int>(20, 1));
}

TEST_F(HoverPollInput, AScreenRemovedWhileOpenLeavesThePanelUntilOneComesBack)
{
    start({FakeScreens::notched()});
    pollsAt(notch, 3);
    ASSERT_EQ(controller->presentation(), VelkPresentation::preview);
    fakes.screens->set({});
    EXPECT_FALSE(store->nativeNotchSize());
    EXPECT_EQ(pollsAt(away, 20), QList<int>(20, 1));

    fakes.screens->set({FakeScreens::plain(QPointF(1512, 0), QSizeF(1920, 1080))});
    EXPECT_EQ(frame(), QRect(1512 + 960 - 410, 0, 820, 165));
    EXPECT_EQ(pollsAt(away, 8).last(), 0);
}

TEST_F(HoverPollInput, APointerFarOutsideEveryScreenClosesAndNeverOpens)
{
    start();
    EXPECT_EQ(pollsAt(platform::Pointer::farAway, 5), QList<int>(5, 0));
    EXPECT_EQ(pollsAt(QPointF(1e12, -1e12), 5), QList<int>(5, 0));
    pollsAt(notch, 3);
    EXPECT_EQ(pollsAt(QPointF(-1e12, 1e12), 8).last(), 0);
}

namespace {

QRegion covered(const QList<QRectF>& areas)
{
    QRegion region;
    for (const QRectF& area : areas)
        region += area.toRect();
    return region;
}

// Runs what the controller queued for itself.
void runQueued(QObject& object) { QCoreApplication::sendPostedEvents(&object, QEvent::MetaCall); }

} // namespace

using RestingPoll = PanelFixture;

// The default 240 × 40 pill: the hot zone reaches 14 beside it, 8 above and 9 below it,
// its edges included.
TEST_F(RestingPoll, WithThePillAloneAndThePointerAwayNothingPollsAndTheHotZoneIsWatched)
{
    start();
    EXPECT_FALSE(pollWasRunning);
    EXPECT_EQ(covered(fakes.pointer->watched), QRegion(622, -8, 269, 58) - QRegion(636, 0, 240, 40));

    // The pill's own window tells of the pointer on it.
    fakes.pointer->position = QPointF(641, 5);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(641, 5));
    QCoreApplication::sendEvent(&controller->panel(), &enter);
    EXPECT_TRUE(controller->hoverTimer().isActive());
}

TEST_F(RestingPoll, EnteringStartsThePollAndThePreviewOpens013sAfterEntering)
{
    start();
    fakes.pointer->moveTo({625, 45});
    ASSERT_TRUE(controller->hoverTimer().isActive());
    controller->hoverTimer().stop();
    EXPECT_TRUE(fakes.pointer->watched.isEmpty());
    fakes.clock->advance(0.065);
    EXPECT_EQ(pollsAt({625, 45}, 2), QList<int>({0, 1}));

    // Closed again after the close delay: the poll rests and the watch is back.
    EXPECT_EQ(pollsAt(away, 8).last(), 0);
    EXPECT_FALSE(fakes.pointer->watched.isEmpty());

    // A crossing: in, and out before the dwell is over.
    fakes.pointer->moveTo(notch);
    controller->hoverTimer().stop();
    fakes.clock->advance(0.065);
    EXPECT_EQ(pollsAt(away, 3), QList<int>({0, 0, 0}));
    EXPECT_FALSE(fakes.pointer->watched.isEmpty());
}

TEST_F(RestingPoll, ChangesOfTheStoreWakeTheRestingPoll)
{
    const struct {
        const char* name;
        std::function<void(VelkStore&)> change;
        bool polls;
    } cases[] = {
        {"a tap on the pill", [](VelkStore& s) { s.showPreview(); }, true},
        {"a pin", [](VelkStore& s) { s.setPinned(true); }, true},
        {"a file drag", [](VelkStore& s) { s.setIsReceivingFiles(true); }, true},
        {"hover opening off: nothing to watch", [](VelkStore& s) { s.setOpenOnHover(false); }, false},
    };
    // Wider wings, a wider watch.
    start();
    addActivity();
    runQueued(*controller);
    EXPECT_FALSE(controller->hoverTimer().isActive());
    EXPECT_EQ(covered(fakes.pointer->watched).boundingRect().width(), int(store->compactSize().width()) + 29);

    for (const auto& c : cases) {
        controller.reset();
        store.reset();
        start();
        c.change(*store);
        runQueued(*controller);
        EXPECT_EQ(controller->hoverTimer().isActive(), c.polls) << c.name;
        EXPECT_EQ(fakes.pointer->watched.isEmpty(), c.polls || !store->openOnHover()) << c.name;
    }
}

TEST_F(RestingPoll, APointerThatCannotTellOfEnteringIsPolledAllTheTime)
{
    fakes.pointer->reportsEntering = false;
    start();
    EXPECT_TRUE(pollWasRunning);
}

using PanelMenu = PanelFixture;

TEST_F(PanelMenu, ARightClickNoViewTookAsksForTheMenuOnThePreviewAndTheExpandedPanel)
{
    start();
    QSignalSpy asked(controller.get(), &VelkWindowController::menuRequested);
    for (const auto open :
         {+[](VelkWindowController& c) { c.setPreview(); }, +[](VelkWindowController& c) { c.setExpanded(true); }}) {
        open(*controller);
        settle();
        QWidget* inside = controller->hosting().childAt(QPoint(200, 120));
        if (!inside)
            inside = &controller->hosting();
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(555, 125));
        QApplication::sendEvent(inside, &click);
    }
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last().first().toPoint(), QPoint(555, 125));
}

// Shown, the menu holds the preview open; off it and off the panel for the close delay,
// it closes, and the preview's own close delay counts from that poll, the first outside.
TEST_F(PanelMenu, TheMenuHoldsThePanelOpenAndClosesOnceThePointerHasLeftItForTheDelay)
{
    start();
    controller->setPreview();
    settle();
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"));
    controller->popUpMenu(menu, QPoint(100, 300));
    ASSERT_TRUE(menu.isVisible());
    EXPECT_TRUE(VelkWindowController::popUpShown());

    const QPointF onMenu = QRectF(menu.geometry()).center();
    EXPECT_EQ(pollsAt(onMenu, 20), QList<int>(20, 1));
    EXPECT_TRUE(menu.isVisible());

    EXPECT_EQ(pollsAt(away, 7), QList<int>(7, 1));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(VelkWindowController::popUpShown());
    EXPECT_EQ(pollAt(away), 1);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(pollsAt(away, 7), QList<int>({1, 1, 1, 1, 1, 1, 0}));
}

// A tray in a bar: the menu sits beside the bar, off the icon it was asked from. The
// pointer resting on the icon keeps it; leaving the icon for elsewhere closes it.
TEST_F(PanelMenu, ThePointerWhereTheMenuWasAskedForKeepsItAsOnTheMenu)
{
    start();
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"));
    const QPoint icon(700, 600);
    controller->popUpMenu(menu, icon);
    menu.move(icon.x() - menu.width(), icon.y() - 12 - menu.height());
    ASSERT_TRUE(menu.isVisible());

    pollsAt(icon, 20);
    EXPECT_TRUE(menu.isVisible());
    pollsAt(away, 8);
    EXPECT_FALSE(menu.isVisible());
}
