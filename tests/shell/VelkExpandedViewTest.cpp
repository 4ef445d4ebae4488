/*
 * Tests the expanded panel surface as shown by the root view. The tests cover the geometry of its
 * bands, the tab bar's order, selection and accessible state, the tab views made and dropped as
 * the selection moves, and the camera given back when leaving the mirror tab. They also cover the
 * pin and minimise buttons and the footer's status as playback, saving and language change. Each
 * test calls open(), which selects a tab in the store before showing the root, and then finds
 * widgets by their object paths. The fixture installs a fake camera factory for each test and
 * clears it only after the root is gone.
 */
#include "shell/RootViewFixture.h"

#include "controls/VelkDateText.h"
#include "controls/VelkIconButton.h"
#include "platform/Camera.h"
#include "shell/VelkExpandedBands.h"
#include "shell/VelkExpandedView.h"
#include "shell/VelkTabBar.h"
#include "store/VelkLanguage.h"
#include "support/FakeCamera.h"
#include "tabs/VelkDownloadsView.h"
#include "tabs/VelkFocusView.h"
#include "tabs/VelkMirrorView.h"
#include "tabs/VelkSettingsView.h"
#include "tabs/VelkTasksView.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

namespace {

class ExpandedViewTest : public RootViewFixture {
protected:
    void SetUp() override
    {
        RootViewFixture::SetUp();
        // The factory hands out the fixture's one shared FakeCamera, so whatever the mirror view
        // opens is the object whose live sessions the tests count.
        platform::setDefaultCameraFactory([camera = camera] { return camera; });
    }
    void TearDown() override
    {
        // The root goes first, while the fake factory is still installed, so its views let go of
        // the camera before the factory is cleared.
        root.reset();
        platform::setDefaultCameraFactory({});
    }

    // The tab is chosen in the store before the root is shown, so the surface comes up already on
    // that tab rather than switching after showing.
    VelkExpandedView& open(VelkTab tab = VelkTab::media)
    {
        store->showTab(tab);
        showRoot();
        return find<VelkExpandedView>(QStringLiteral("expandedSurface"));
    }
    // Looked up afresh on each call because the view under the surface is replaced whenever the
    // selected tab changes.
    QWidget* tabView() { return find<VelkExpandedView>(QStringLiteral("expandedSurface")).tabView(); }
    void click(const QString& path) { QTest::mouseClick(&find(path), Qt::LeftButton); }
    QString footerText() { return text(QStringLiteral("footer/status")); }
    QString footerSymbol() { return find<VelkSymbolImage>(QStringLiteral("footer/statusSymbol")).symbol(); }

    std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
};

TEST_F(ExpandedViewTest, TheBandsFillTheirBudgetInsideTheFixedSurface)
{
    VelkExpandedView& panel = open();
    // The bands stack within 435: header 0 to 70, tab bar 70 to 108, divider at 115, tab host 130
    // to 393 (130 + 263), footer 403 to 435. The inner bands are 640 wide, which is 684 less 22 on
    // each side.
    EXPECT_EQ(panel.size(), QSize(684, 435));
    EXPECT_EQ(find(QStringLiteral("header")).geometry(), QRect(0, 0, 684, 70));
    EXPECT_EQ(find(QStringLiteral("tabBar")).geometry(), QRect(0, 70, 684, 38));
    EXPECT_EQ(find(QStringLiteral("divider")).geometry(), QRect(22, 115, 640, 1));
    EXPECT_EQ(find(QStringLiteral("tabHost")).geometry(), QRect(22, 130, 640, 263));
    EXPECT_EQ(find(QStringLiteral("footer")).geometry(), QRect(0, 403, 684, 32));
}

TEST_F(ExpandedViewTest, TheTabBarHoldsTheTenTabsInOrderAndFollowsTheSelection)
{
    VelkExpandedView& panel = open();
    const QList<VelkTabButton*> buttons = panel.tabBar()->buttons();
    ASSERT_EQ(buttons.size(), 10);
    for (int i = 0; i < 10; ++i) {
        const VelkTab tab = VelkTab::allCases()[i];
        EXPECT_EQ(buttons[i]->tab(), tab);
        // The tooltip is the tab's raw value, untranslated, whatever the title shows.
        EXPECT_EQ(buttons[i]->toolTip(), tab.rawValue()) << "the English title, as it is";
        EXPECT_EQ(buttons[i]->selected(), tab == VelkTab::media);
    }
    // In the row, in order from the leading edge.
    for (int i = 1; i < 10; ++i)
        EXPECT_GT(buttons[i]->x(), buttons[i - 1]->x());
    // Wider than the panel: the row scrolls in its band, with no bar to show for it.
    EXPECT_GT(find(QStringLiteral("navigation")).width(), 684);
    EXPECT_FALSE(panel.tabBar()->horizontalScrollBar()->isVisible());

    // The path names the button by its English title; To-dos is the tasks tab, fifth in allCases,
    // so buttons[4].
    click(QStringLiteral("tab.To-dos"));
    settle();
    EXPECT_EQ(store->selectedTab(), VelkTab::tasks);
    EXPECT_TRUE(buttons[4]->selected());
    EXPECT_FALSE(buttons[0]->selected());
    EXPECT_TRUE(store->expanded()) << "choosing a tab keeps the panel open";
}

TEST_F(ExpandedViewTest, AScreenReaderIsToldEachTabsTitleAndWhichOneIsSelected)
{
    VelkExpandedView& panel = open(VelkTab::notes);
    // Checks every button's role, name and selectable state on each call and gathers the names of
    // those marked selected, so exactly one name means exactly one selected tab.
    const auto selectedTabs = [&] {
        QStringList selected;
        for (VelkTabButton* button : panel.tabBar()->buttons()) {
            QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(button);
            EXPECT_EQ(tab->role(), QAccessible::PageTab);
            EXPECT_EQ(tab->text(QAccessible::Name), button->title());
            EXPECT_TRUE(tab->state().selectable);
            if (tab->state().selected)
                selected << tab->text(QAccessible::Name);
        }
        return selected;
    };
    EXPECT_EQ(selectedTabs(), QStringList{QStringLiteral("Notes")});
    click(QStringLiteral("tab.Calendar"));
    settle();
    EXPECT_EQ(selectedTabs(), QStringList{QStringLiteral("Calendar")});
}

TEST_F(ExpandedViewTest, EachTabsViewIsMadeWhenSelectedAndGoesWhenItLeaves)
{
    open(VelkTab::media);
    // Each tab paired with the class name its view must have.
    const struct {
        VelkTab tab;
        const char* view;
    } cases[] = {
        {VelkTab::media, "VelkMusicView"},         {VelkTab::shelf, "VelkShelfView"},
        {VelkTab::clipboard, "VelkClipboardView"}, {VelkTab::notes, "VelkNotesView"},
        {VelkTab::tasks, "VelkTasksView"},         {VelkTab::focus, "VelkFocusView"},
        {VelkTab::calendar, "VelkCalendarView"},   {VelkTab::downloads, "VelkDownloadsView"},
        {VelkTab::mirror, "VelkMirrorView"},       {VelkTab::settings, "VelkSettingsView"},
    };
    // A QPointer turns null once its widget is deleted, so the check below fails only if the last
    // tab's view is still alive beside the new one.
    QPointer<QWidget> previous;
    for (const auto& c : cases) {
        store->setSelectedTab(c.tab);
        settle();
        QWidget* view = tabView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->property("tab").toString(), c.tab.rawValue());
        EXPECT_STREQ(view->metaObject()->className(), c.view);
        EXPECT_EQ(view->size(), QSize(640, 263));
        if (previous && previous != view)
            ADD_FAILURE() << "the view of the tab before is still there";
        previous = view;
    }
    // The same tab again keeps its view as it is.
    store->setSelectedTab(VelkTab::settings);
    settle();
    EXPECT_EQ(tabView(), previous.data());
}

TEST_F(ExpandedViewTest, LeavingTheMirrorTabGivesTheCameraBack)
{
    open(VelkTab::mirror);
    // The session may start after the view is shown, so the test waits up to 10 s for it, and as
    // long again for it to end after the switch to Music.
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->liveSessions() > 0; }, 10'000));
    click(QStringLiteral("tab.Music"));
    settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return camera->liveSessions() == 0; }, 10'000));
}

TEST_F(ExpandedViewTest, PinTogglesThePinOnlyAndMinimiseUnpinsAndCloses)
{
    open();
    auto& pin = find<VelkIconButton>(QStringLiteral("header/pin"));
    EXPECT_EQ(pin.symbol(), "pin");
    EXPECT_EQ(pin.toolTip(), VelkLanguage::text(QStringLiteral("Keep VELK open")));
    QTest::mouseClick(&pin, Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->pinned());
    EXPECT_TRUE(store->expanded());
    EXPECT_EQ(pin.symbol(), "pin.fill");
    EXPECT_TRUE(pin.active());

    click(QStringLiteral("header/minimize"));
    settle();
    EXPECT_FALSE(store->pinned()) << "the next hover opens and closes as usual";
    EXPECT_FALSE(store->expanded());
    EXPECT_FALSE(store->preview());
}

// Before any playback the footer reads Ready with a dotted circle; starting a track changes both
// on the next settle, with no delay in between.
TEST_F(ExpandedViewTest, TheFooterSwitchesAtOnceWhenPlaybackStarts)
{
    open();
    EXPECT_EQ(footerText(), "Ready");
    EXPECT_EQ(footerSymbol(), "circle.dotted");
    EXPECT_EQ(text(QStringLiteral("footer/maker")), "SOFTWARE BY TAVRHOLM");
    playTrack(QStringLiteral("So What"));
    settle();
    EXPECT_EQ(footerText(), "Music playing");
    EXPECT_EQ(footerSymbol(), "waveform");
    EXPECT_TRUE(shown(QStringLiteral("footer/dot")));
}

TEST_F(ExpandedViewTest, TheFooterSaysWhileSettingsCannotBeSaved)
{
    using Save = VelkStore::SettingsSave;
    open();
    playTrack(QStringLiteral("So What"));
    // A read-only save state takes the footer even while music plays; the texts below show it
    // keeps following the language and gives way to the playback status once saving works again.
    fakes.defaults->setSaveState(Save::readOnly);
    settle();
    EXPECT_EQ(footerText(), "Not saved: Folder is read-only") << "outranks the playback status";
    EXPECT_EQ(footerSymbol(), "info.circle");
    store->setLanguageSelection(QStringLiteral("fr"));
    settle();
    EXPECT_EQ(footerText(), "Non enregistré : Dossier en lecture seule");
    fakes.defaults->setSaveState(Save::ok);
    settle();
    EXPECT_EQ(footerText(), "Musique en cours");
    EXPECT_EQ(footerSymbol(), "waveform");
}

TEST_F(ExpandedViewTest, TextsFollowTheLanguageAndAnUnknownOneReadsEnglish)
{
    // Each case is the language chosen, the code the header date is expected to use, and the Music
    // title and Ready text in that language; the unknown xx resolves to en.
    const struct {
        const char* choice;
        const char* code;
        const char* music;
        const char* ready;
    } cases[] = {
        {"fr", "fr", "Musique", "Prêt"},
        {"ar", "ar", "الموسيقى", "جاهز"},
        {"xx", "en", "Music", "Ready"},
    };
    open();
    for (const auto& c : cases) {
        store->setLanguageSelection(QString::fromLatin1(c.choice));
        settle();
        auto& music = find<VelkTabButton>(QStringLiteral("tab.Music"));
        EXPECT_EQ(music.title(), QString::fromUtf8(c.music)) << c.choice;
        // The tooltip stays the English raw value in every language.
        EXPECT_EQ(music.toolTip(), "Music") << c.choice;
        EXPECT_EQ(footerText(), QString::fromUtf8(c.ready)) << c.choice;
        EXPECT_EQ(text(QStringLiteral("header/date")),
                  VelkDateText::headerDate(store->dateFormatter(), fakes.clock->now(), QString::fromLatin1(c.code)))
            << c.choice;
    }
}

// Where the selected tab stands in the row's band: fully in sight, and the row at its
// start whenever the tab fits there.
TEST_F(ExpandedViewTest, TheSelectedTabIsInSightOnOpeningAndAfterALanguageChange)
{
    // Maps the selected button into the viewport and requires it wholly within 0 and the viewport
    // width. If its far edge, counted from the row's start plus 22 of padding, fits in the
    // viewport, the row must not be scrolled at all. For example, a button ending at 300 gives
    // 322, which fits a 640 viewport, so the scroll value must be 0.
    const auto expectInSight = [&](const char* when) {
        VelkTabBar& bar = *find<VelkExpandedView>(QStringLiteral("expandedSurface")).tabBar();
        const VelkTab selected = store->selectedTab();
        // Buttons are in allCases order, so the tab's case index is its button's index.
        VelkTabButton* button = bar.buttons().at(int(VelkTab::Case(selected)));
        const QRect seen(button->mapTo(bar.viewport(), QPoint()), button->size());
        const int sight = bar.viewport()->width();
        const bool mirrored = bar.layoutDirection() == Qt::RightToLeft;
        EXPECT_GE(seen.left(), 0) << when << " " << qPrintable(selected.rawValue());
        EXPECT_LE(seen.right(), sight - 1) << when << " " << qPrintable(selected.rawValue());
        // Measured from the row's start: would the tab (and its padding) fit unscrolled?
        const int fromStart = mirrored ? bar.widget()->width() - button->x() : button->x() + button->width();
        if (fromStart + 22 <= sight) {
            EXPECT_EQ(bar.horizontalScrollBar()->value(), 0)
                << when << " " << qPrintable(selected.rawValue()) << ": the row's start";
        }
    };
    // Opens on tabs spread along the row, then changes language to bn, to ar, which lays out right
    // to left, and back to en, checking after each change.
    for (const VelkTab tab : {VelkTab::media, VelkTab::shelf, VelkTab::notes, VelkTab::calendar, VelkTab::settings}) {
        open(tab);
        expectInSight("opened");
    }
    for (const char* language : {"bn", "ar", "en"}) {
        store->setLanguageSelection(QString::fromLatin1(language));
        settle();
        expectInSight(language);
    }
}

} // namespace
