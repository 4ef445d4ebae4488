#include "e2e/UserRoads.h"

using namespace user_roads;

// The roads in other languages, at both screen sizes like every other road.
class LanguageRoads : public UserRoads {};

TEST_P(LanguageRoads, ArabicLaysThePanelOutRightToLeftAndSpeaksInTheTrayMenuAndTwoSecondsKeepThePreview)
{
    const QString ar = QStringLiteral("ar");
    startVelk();
    auto quit = openTrayMenu(says(QStringLiteral("Quit Tavrholm Velk")));
    ASSERT_TRUE(quit.has_value()) << "no English tray menu\n" << qPrintable(describe());
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(away());
    openPanel(VelkTab::settings);

    // Arabic, picked from the language list with the keyboard.
    const auto picker = languagePicker(QStringLiteral("en"));
    ASSERT_TRUE(picker.has_value()) << qPrintable(describe());
    ASSERT_TRUE(click(picker));
    const int arabicIndex = int(VelkLanguage::codes().indexOf(ar)) + 1; // after "Automatic"
    ASSERT_GT(arabicIndex, 0);
    for (int i = 0; i < arabicIndex; ++i)
        ASSERT_TRUE(key(QStringLiteral("Down")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(settingSays(VelkLanguage::defaultsKey, "ar")) << qPrintable(settingsText());

    // The tab row runs right to left now: the first tab is the rightmost. The row keeps the
    // selected Settings tab in sight, so the first one may lie past the row's right end.
    ASSERT_TRUE(waitFor([&] { return shows(Role::pageTab, says(QStringLiteral("Settings"), ar)); }))
        << qPrintable(describe());
    const auto settingsTab = inSight(
        [&](const Node& n) { return n.role == Role::pageTab && n.name == says(QStringLiteral("Settings"), ar); });
    EXPECT_TRUE(settingsTab.has_value()) << "the selected tab is out of sight\n" << qPrintable(describe());
    const auto first = find(Role::pageTab, says(QStringLiteral("Music"), ar));
    ASSERT_TRUE(first.has_value()) << qPrintable(describe());
    const auto second = find(Role::pageTab, says(QStringLiteral("Shelf"), ar));
    ASSERT_TRUE(second.has_value());
    EXPECT_GT(first->extents.left(), second->extents.right()) << qPrintable(describe());
    chooseTab(VelkTab::notes, ar);
    clickField(says(QStringLiteral("Note"), ar));
    ASSERT_TRUE(desktop->type(QStringLiteral("rtl")));
    EXPECT_TRUE(settingSays("velk.note", "rtl")) << qPrintable(settingsText());

    // The tray menu speaks Arabic.
    quit = openTrayMenu(says(QStringLiteral("Quit Tavrholm Velk"), ar));
    ASSERT_TRUE(quit.has_value()) << "no Arabic tray menu\n" << qPrintable(describe());
    const auto menu = a11y->announced([&](const Node& n) { return n.path == quit->parent; }, kWaitMs);
    ASSERT_TRUE(menu.has_value());
    EXPECT_TRUE(a11y->find(*menu, Role::menuItem, says(QStringLiteral("Open VELK"), ar), 0).has_value())
        << qPrintable(a11y->describe(*menu));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(away());
    ASSERT_TRUE(waitFor([&] { return pillShows(); })) << qPrintable(describe());

    // Close delay 2.0 s: the slider, scrolled into sight, clicked, then its end key.
    openPanel(VelkTab::settings, ar);
    const QString closeDelay = says(QStringLiteral("Close delay"), ar);
    press(Role::slider, closeDelay);
    ASSERT_TRUE(key(QStringLiteral("End")));
    ASSERT_TRUE(waitFor([&] {
        const auto slider = find(Role::slider, closeDelay, 0);
        return slider && a11y->value(*slider) == a11y->maximum(*slider) && a11y->maximum(*slider) > 0;
    })) << "the close delay is not at its end";

    // The preview, left, stays two seconds.
    ASSERT_TRUE(away());
    ASSERT_TRUE(waitFor([&] { return pillShows(); })) << qPrintable(describe());
    keptAfterLeaving(2000, ar);
}

// Each language picked from the Settings list with the pointer, as a person picks it:
// the list opens on the panel, its last entries included, resting on an entry past the
// close delay folds nothing away, and once chosen the panel speaks the language and
// stays open under the pointer.
TEST_P(LanguageRoads, EveryLanguageAtTheListsEndIsPickedWithThePointerAndThePanelStaysOpen)
{
    startVelk();
    openPanel(VelkTab::settings);
    // The same picker all along: only its texts change with the language.
    const auto found = languagePicker(QStringLiteral("en"));
    ASSERT_TRUE(found.has_value()) << qPrintable(describe());
    for (const QString code : {"bn", "ar", "ur", "id", "fr", "en"}) {
        // Where the picker is now: a right-to-left language moves it to the other side.
        const Node picker = a11y->refreshed(*found);
        ASSERT_TRUE(picker.has(State::showing)) << qPrintable(describe());
        ASSERT_TRUE(click(picker.centre()));
        const QString entry = VelkLanguage::displayNames().value(code);
        const auto item = listEntry(picker, entry);
        ASSERT_TRUE(item.has_value()) << qPrintable(entry) << " is not in the open list\n"
                                      << qPrintable(a11y->describe(picker));
        ASSERT_TRUE(desktop->movePointer(item->centre()));
        QTest::qWait(restMs);
        ASSERT_TRUE(a11y->showsNow(*item)) << "the list went while resting on " << qPrintable(entry) << "\n"
                                           << qPrintable(describe());
        ASSERT_TRUE(desktop->click());
        QElapsedTimer chosen;
        chosen.start();
        ASSERT_TRUE(settingSays(VelkLanguage::defaultsKey, code)) << qPrintable(settingsText());

        const QString title = tableSays(code, QStringLiteral("Settings"));
        ASSERT_FALSE(title.isEmpty()) << qPrintable(code);
        const auto tab = find(Role::pageTab, title);
        ASSERT_TRUE(tab.has_value()) << qPrintable(code) << ": no tab " << qPrintable(title) << "\n"
                                     << qPrintable(describe());
        // Past the close delay, counted from the list's going, the panel is still there.
        QTest::qWait(std::max(0, int(restMs - chosen.elapsed())));
        ASSERT_TRUE(a11y->showsNow(*tab)) << "the panel folded after choosing " << qPrintable(code) << "\n"
                                          << qPrintable(describe());
    }
}

// However late the signal comes while the user types, the settings file is whole and
// holds what was typed so far.

INSTANTIATE_TEST_SUITE_P(Screens, LanguageRoads, ::testing::Values(QSize(1512, 982), QSize(1920, 1080)), screenName);
