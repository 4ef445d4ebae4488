/*
 * Drives the settings tab inside a panel-sized window and checks its rows, controls, texts and
 * layout against a store built by the fixture. Each test opens the tab through openTab, acts on
 * named child widgets with clicks, key presses or direct calls, lets events settle, then reads
 * back the store, the settings file, fake platform services or widget geometry. Tests that replace
 * the store first drop the panel, because the view shows that store. Language tests change the
 * store's selection and check that texts, digits and layout direction follow.
 */
#include "tabs/VelkSettingsView.h"
#include "controls/VelkSectionHeading.h"
#include "controls/VelkSwitch.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "store/FocusSession.h"
#include "store/StoreFixture.h"
#include "store/VelkLanguage.h"
#include "tabs/TabTestHelpers.h"
#include "tabs/VelkSettingsRows.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The tab in a panel-sized window whose direction follows the language, as the
// panel's root does. The panel goes before the store it shows.
class SettingsViewTest : public StoreFixture {
protected:
    // Drops any earlier panel before building a new one, so an older view never outlives a store
    // the caller is about to replace; a store is made only when the test has not supplied one.
    VelkSettingsView& openTab()
    {
        panel.reset();
        if (!store)
            store = makeStore();
        VelkStore& s = *store;
        panel = std::make_unique<QWidget>();
        panel->resize(640, 263);
        // The panel is the connection's context, so the connection ends when the panel is reset;
        // calling direct once sets the starting direction before any change arrives.
        const auto direct = [this] {
            panel->setLayoutDirection(VelkLanguage::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        };
        QObject::connect(&s, &VelkStore::languageSelectionChanged, panel.get(), direct);
        direct();
        // The panel owns the view through parenting, so this pointer is valid only until the next
        // openTab or panel reset.
        view = new VelkSettingsView(s, panel.get());
        // The panel has no layout, so the view is sized to fill it by hand.
        view->setGeometry(panel->rect());
        panel->show();
        settleEvents();
        return *view;
    }

    static QString titleOf(const QWidget& row) { return child<QLabel>(row, "title").text(); }
    static QString detailOf(const QWidget& row) { return child<QLabel>(row, "detail").text(); }

    // Declared before panel so that, when the fixture is destroyed, the panel and its view go
    // first and never refer to a destroyed store.
    std::unique_ptr<VelkStore> store;
    std::unique_ptr<QWidget> panel;
    VelkSettingsView* view = nullptr;
};

} // namespace

TEST_F(SettingsViewTest, FourteenRowsInOrderWithTheirTextsAndControls)
{
    VelkSettingsView& tab = openTab();
    EXPECT_EQ(child<QLabel>(tab, "title").text(), QStringLiteral("Settings"));

    struct Row {
        const char* name; // null for a divider
        const char* title;
        const char* detail;
    };
    const Row rows[] = {
        {"appearanceRow", "Appearance", "Follow the desktop or choose a mode"},
        {nullptr, nullptr, nullptr},
        {"languageSelectionRow", "Language", "Automatic follows your desktop's language"},
        {nullptr, nullptr, nullptr},
        {"openOnHoverRow", "Open on hover", "Move your pointer to the top-center notch"},
        {"showNotchActivityRow", "Live preview in notch", "Show music, Focus and other active status before hovering"},
        {"useSystemDoNotDisturbRow", "Focus → Do Not Disturb",
         "Runs two scripts; works out of the box on GNOME, KDE Plasma, Xfce, dunst, mako. See Focus → Set up"},
        {"openSystemFocusSetupRow", "Focus scripts", "Configure VELK - Focus On / VELK - Focus Off"},
        {"clipboardEnabledRow", "Clipboard history", "Off by default. Stored in memory only"},
        {"startAtLoginRow", "Launch at login", "Start VELK when you log in to your desktop"},
        {"checkForUpdatesRow", "Software updates", "Configure the signed update feed to enable updates"},
        {nullptr, nullptr, nullptr},
        {"compactWidthRow", "Compact width", "For displays without a built-in notch"},
        {"secondsSinceHoverRow", "Close delay", "After the pointer leaves the panel"},
    };
    // Only visible items are collected, so the notch row, hidden when the store has no native
    // notch, drops out and the list matches the rows array one for one.
    const QLayout& card = *child<QWidget>(tab, "card").layout();
    QList<const QWidget*> shown;
    for (int i = 0; i < card.count(); ++i)
        if (const QWidget* w = card.itemAt(i)->widget(); w && w->isVisible())
            shown.append(w);
    // ASSERT stops the test on a count mismatch, since indexing shown by the rows array would
    // otherwise run past its end.
    ASSERT_EQ(shown.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i + 1);
        if (!rows[i].name) {
            EXPECT_EQ(shown[i]->objectName(), QStringLiteral("divider"));
            continue;
        }
        EXPECT_EQ(shown[i]->objectName(), QString::fromLatin1(rows[i].name));
        EXPECT_EQ(titleOf(*shown[i]), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(detailOf(*shown[i]), QString::fromUtf8(rows[i].detail));
    }

    const auto items = [](const QComboBox& picker) {
        QStringList texts;
        for (int i = 0; i < picker.count(); ++i)
            texts.append(picker.itemText(i));
        return texts;
    };
    auto& appearance = child<QComboBox>(tab, "appearance");
    auto& language = child<QComboBox>(tab, "languageSelection");
    EXPECT_EQ(items(appearance), (QStringList{"Automatic", "Light", "Dark"}));
    EXPECT_EQ(items(language), (QStringList{"Automatic", "English", "Dansk", "Español", "Français", "Português",
                                            "简体中文", "हिन्दी", "বাংলা", "العربية", "اردو", "Bahasa Indonesia"}));
    // The widths are checked exactly, so any change to the sizes the tab gives these controls must
    // update these numbers.
    EXPECT_EQ(appearance.width(), 135);
    EXPECT_EQ(language.width(), 155);
    EXPECT_EQ(child<QSlider>(tab, "compactWidth").width(), 120);
    EXPECT_EQ(child<QSlider>(tab, "secondsSinceHover").width(), 120);
    EXPECT_EQ(child<QPushButton>(tab, "openSystemFocusSetup").text(), QStringLiteral("Open Folder…"));
    EXPECT_EQ(child<QPushButton>(tab, "checkForUpdates").text(), QStringLiteral("Check for Updates…"));
    EXPECT_EQ(child<VelkSwitch>(tab, "startAtLogin").text(), QStringLiteral("Launch at login")); // its accessible name
}

// Each control writes its store property, and the stored ones reach the settings file.
TEST_F(SettingsViewTest, EveryControlWritesTheStoreAndTheSettingsFile)
{
    useDefaultsFile();
    VelkSettingsView& tab = openTab();
    // Selects by item data, not text, so it keeps working once item texts are translated; an
    // unknown value gives -1 from findData and clears the selection.
    const auto pick = [&](const char* name, const QString& value) {
        auto& picker = child<QComboBox>(tab, name);
        picker.setCurrentIndex(picker.findData(value));
    };
    const auto click = [&](const char* name) { QTest::mouseClick(&child<QAbstractButton>(tab, name), Qt::LeftButton); };
    const auto slide = [&](const char* name, int position) { child<QSlider>(tab, name).setValue(position); };
    using platform::DefaultsValue;

    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<DefaultsValue()> inStore;
        const char* key; // null: not stored
        DefaultsValue expected;
    };
    // The cases run in order on one tab, so each expected value is what one click gives from the
    // starting state; slider position 30 is 300 pt and 7 is 0.7 s, ten points or a tenth of a
    // second per step.
    const Case cases[] = {
        {"appearance", [&] { pick("appearance", "Dark"); }, [&] { return DefaultsValue(store->appearance()); },
         "velk.appearance", QStringLiteral("Dark")},
        {"language", [&] { pick("languageSelection", "fr"); },
         [&] { return DefaultsValue(store->languageSelection()); }, "velk.language", QStringLiteral("fr")},
        {"hover", [&] { click("openOnHover"); }, [&] { return DefaultsValue(store->openOnHover()); }, "velk.hover",
         false},
        {"wings", [&] { click("showNotchActivity"); }, [&] { return DefaultsValue(store->showNotchActivity()); },
         "velk.showNotchActivity", false},
        {"do not disturb", [&] { click("useSystemDoNotDisturb"); },
         [&] { return DefaultsValue(store->focus().useSystemDoNotDisturb()); }, "velk.useSystemDoNotDisturb", false},
        {"clipboard", [&] { click("clipboardEnabled"); }, [&] { return DefaultsValue(store->clipboardEnabled()); },
         "velk.clipboard", true},
        {"compact width", [&] { slide("compactWidth", 30); }, [&] { return DefaultsValue(store->compactWidth()); },
         "velk.compactWidth", qint64(300)},
        {"close delay", [&] { slide("secondsSinceHover", 7); },
         [&] { return DefaultsValue(store->secondsSinceHover()); }, nullptr, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        settleEvents();
        // The store is checked first; the settings file is read back only for cases with a key, so
        // the close delay, which has none, is checked in the store alone.
        EXPECT_EQ(c.inStore(), c.expected);
        if (c.key) {
            EXPECT_EQ(reopenDefaults().value(QString::fromLatin1(c.key)), c.expected);
        }
    }

    click("openSystemFocusSetup");
    EXPECT_EQ(fakes.workspace->applications.size(), 1); // the Shortcuts application
}

TEST_F(SettingsViewTest, LaunchAtLoginWritesAndRemovesTheAutostartEntry)
{
    // XDG_CONFIG_HOME points at a temporary folder before standardPath is read, so the autostart
    // entry is written there and not in the user's real configuration.
    TempFolder configHome;
    ScopedEnvironment xdgConfig{"XDG_CONFIG_HOME", configHome.path()};
    const QString entry = platform::linux_::XdgAutostartLoginItem::standardPath();
    // The store gets the real autostart login item in place of the fake one, so clicks reach an
    // actual file on disk.
    platform::Services services = fakes.services();
    services.loginItem = std::make_shared<platform::linux_::XdgAutostartLoginItem>(
        entry, QStringLiteral("/usr/bin/velk"), QStringLiteral("Velk"));
    store = std::make_unique<VelkStore>(services);
    VelkSettingsView& tab = openTab();
    auto& toggle = child<VelkSwitch>(tab, "startAtLogin");
    EXPECT_FALSE(toggle.isChecked());

    QTest::mouseClick(&toggle, Qt::LeftButton);
    // The store and the entry file are read right after the click, before events settle, so both
    // must change within the click; the switch's own state is read only after events settle.
    EXPECT_TRUE(store->startAtLogin());
    EXPECT_TRUE(QFile::exists(entry));
    settleEvents();
    EXPECT_TRUE(toggle.isChecked());

    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(store->startAtLogin());
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(SettingsViewTest, TheNotchRowShowsTheNotchOrTheCompactWidthSlider)
{
    store = makeStore();
    // 186.6 × 38.9 must show as 186 × 38, so fractions are cut, not rounded.
    store->setNativeNotchSize(QSizeF(186.6, 38.9));
    VelkSettingsView& tab = openTab();
    const auto& notchRow = child<QWidget>(tab, "nativeNotchSizeRow");
    const auto& compactRow = child<QWidget>(tab, "compactWidthRow");
    EXPECT_TRUE(notchRow.isVisible());
    EXPECT_FALSE(compactRow.isVisible());
    EXPECT_EQ(titleOf(notchRow), QStringLiteral("Built-in notch"));
    EXPECT_EQ(detailOf(notchRow), QStringLiteral("Automatically matches the screen's camera notch"));
    EXPECT_EQ(child<QLabel>(tab, "nativeNotchSize").text(), QStringLiteral("186 × 38 pt"));

    store->setNativeNotchSize(std::nullopt); // moved to a screen without a notch
    settleEvents();
    EXPECT_FALSE(notchRow.isVisible());
    // With no notch the compact width row takes the notch row's place and shows the stored width
    // of 240 pt.
    EXPECT_TRUE(compactRow.isVisible());
    EXPECT_EQ(child<QLabel>(tab, "compactWidthText").text(), QStringLiteral("240 pt"));
}

// Stored widths out of the slider's range are shown as they are; the slider stays
// within 200…340 in steps of 10 and writes whole numbers only when moved.
TEST_F(SettingsViewTest, TheCompactWidthSliderKeepsToItsRangeAndSteps)
{
    struct Case {
        qint64 stored;
        int shownAt;
        Qt::Key key;
        qint64 written;
    };
    // Positions are the width in tens, rounded and clamped to 20…34: 255 sits at 26 and PageDown
    // moves one step to 25, writing 250. Home on a width of 5 leaves the slider at 20, where it
    // already is, so nothing is written and 5 stays; End on 100000 likewise keeps 100000.
    const Case cases[] = {
        {240, 24, Qt::Key_PageUp, 250},    {5, 20, Qt::Key_Home, 5},        {5, 20, Qt::Key_End, 340},
        {100000, 34, Qt::Key_End, 100000}, {100000, 34, Qt::Key_Home, 200}, {255, 26, Qt::Key_PageDown, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written to the fake settings before the store is made, so the new store starts from this
        // width.
        fakes.defaults->setInteger(QStringLiteral("velk.compactWidth"), c.stored);
        // The panel goes before the store is replaced, since the old view refers to it.
        panel.reset();
        store = makeStore();
        VelkSettingsView& tab = openTab();
        auto& slider = child<QSlider>(tab, "compactWidth");
        EXPECT_EQ(slider.value(), c.shownAt);
        EXPECT_EQ(child<QLabel>(tab, "compactWidthText").text(), QStringLiteral("%1 pt").arg(c.stored));
        EXPECT_EQ(store->compactWidth(), c.stored); // showing writes nothing

        QTest::keyClick(&slider, c.key);
        settleEvents();
        EXPECT_EQ(store->compactWidth(), c.written);
        // The fake settings must hold the same whole number as the store.
        EXPECT_EQ(fakes.defaults->objectAsInteger(QStringLiteral("velk.compactWidth")), c.written);
        EXPECT_EQ(child<QLabel>(tab, "compactWidthText").text(), QStringLiteral("%1 pt").arg(c.written));
    }
}

TEST_F(SettingsViewTest, TheCloseDelayReadsOneDecimalAndMovesInTenths)
{
    VelkSettingsView& tab = openTab();
    auto& slider = child<QSlider>(tab, "secondsSinceHover");
    const auto& text = child<QLabel>(tab, "secondsSinceHoverText");
    EXPECT_EQ(text.text(), QStringLiteral("0.4 s")); // 0.42 at start
    EXPECT_EQ(slider.value(), 4);

    // Each key moves from the last position: PageUp goes from 4 to 5, Home to the lowest position
    // 2, End to the highest 20, and the store receives the position divided by ten.
    for (auto [key, seconds, shown] :
         {std::tuple{Qt::Key_PageUp, 0.5, "0.5 s"}, {Qt::Key_Home, 0.2, "0.2 s"}, {Qt::Key_End, 2.0, "2.0 s"}}) {
        QTest::keyClick(&slider, key);
        settleEvents();
        EXPECT_EQ(store->secondsSinceHover(), seconds);
        EXPECT_EQ(text.text(), QString::fromLatin1(shown));
    }
}

// The store changes under a slider the user is dragging: the slider stays under the
// pointer, the text follows the store, and letting go shows the store's value.
TEST_F(SettingsViewTest, ARefreshNeverMovesASliderBeingDragged)
{
    VelkSettingsView& tab = openTab();
    auto& slider = child<QSlider>(tab, "compactWidth");
    // setSliderDown marks the slider as being dragged without sending any mouse events.
    slider.setSliderDown(true);
    // Moving while down writes at once: position 30 becomes 300 in the store.
    slider.setValue(30);
    EXPECT_EQ(store->compactWidth(), 300);
    store->setCompactWidth(260);
    settleEvents();
    EXPECT_EQ(slider.value(), 30);
    EXPECT_EQ(child<QLabel>(tab, "compactWidthText").text(), QStringLiteral("260 pt"));

    slider.setSliderDown(false);
    settleEvents();
    // On release the slider moves to the store's 260, position 26, and the released position 30 is
    // not written back.
    EXPECT_EQ(slider.value(), 26);
    EXPECT_EQ(store->compactWidth(), 260);
}

TEST_F(SettingsViewTest, TheUpdatesButtonWorksOnlyWithAnUpdater)
{
    for (const bool hasUpdater : {false, true}) {
        SCOPED_TRACE(hasUpdater);
        // Each round drops the old panel before replacing the store it shows.
        panel.reset();
        store = makeStore();
        int checks = 0;
        store->setCanCheckForUpdates(hasUpdater);
        // The counter is connected before the tab opens, so only clicks count it; a disabled
        // button ignores the click, leaving it at zero.
        QObject::connect(store.get(), &VelkStore::updateCheckRequested, [&] { ++checks; });
        VelkSettingsView& tab = openTab();
        auto& button = child<QPushButton>(tab, "checkForUpdates");
        EXPECT_EQ(button.isEnabled(), hasUpdater);
        EXPECT_EQ(detailOf(child<QWidget>(tab, "checkForUpdatesRow")),
                  hasUpdater ? QStringLiteral("Check for new versions of Tavrholm Velk")
                             : QStringLiteral("Configure the signed update feed to enable updates"));
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(checks, hasUpdater ? 1 : 0);
    }
}

// Choosing Arabic redraws the whole tab in Arabic, right to left, and the status menu
// is rebuilt through the store's callback once the choice can be read.
TEST_F(SettingsViewTest, ChoosingArabicRedrawsTheTabRightToLeftAndRebuildsTheMenu)
{
    store = makeStore();
    QStringList menuBuiltIn;
    // Recording the current code inside the handler proves the signal fires once, and only after
    // the new choice can be read.
    QObject::connect(store.get(), &VelkStore::languageChanged,
                     [&] { menuBuiltIn.append(VelkLanguage::currentCode()); });
    VelkSettingsView& tab = openTab();
    auto& picker = child<QComboBox>(tab, "languageSelection");
    const auto& row = child<QWidget>(tab, "languageSelectionRow");
    const auto titleX = [&] { return child<QLabel>(row, "title").mapTo(&row, QPoint()).x(); };
    // Left to right, the row's title starts left of the picker.
    EXPECT_LT(titleX(), picker.x());

    picker.setCurrentIndex(picker.findData(QStringLiteral("ar")));
    settleEvents();
    EXPECT_EQ(menuBuiltIn, QStringList{"ar"});
    EXPECT_EQ(child<QLabel>(tab, "title").text(), QStringLiteral("الإعدادات")); // the heading
    EXPECT_EQ(titleOf(child<QWidget>(tab, "appearanceRow")), QStringLiteral("المظهر"));
    EXPECT_EQ(child<QComboBox>(tab, "appearance").itemText(0), QStringLiteral("تلقائي"));
    EXPECT_EQ(picker.itemText(0), QStringLiteral("تلقائي"));
    EXPECT_EQ(picker.itemText(1), QStringLiteral("English")); // languages keep their own names
    EXPECT_EQ(child<QPushButton>(tab, "checkForUpdates").text(), QStringLiteral("التحقق من وجود تحديثات…"));
    EXPECT_EQ(child<QLabel>(tab, "compactWidthText").text(), QStringLiteral("٢٤٠ نقطة")); // in the language's digits
    // The close delay keeps its own digits and full stop in Arabic, as the text helper's locale
    // test requires.
    EXPECT_EQ(child<QLabel>(tab, "secondsSinceHoverText").text(), QStringLiteral("0.4 s"));
    EXPECT_EQ(tab.layoutDirection(), Qt::RightToLeft);
    EXPECT_GT(titleX(), picker.x()); // the label leads from the right
    // Rebuilding the picker's items in the new language keeps the Arabic entry selected.
    EXPECT_EQ(picker.currentIndex(), picker.findData(QStringLiteral("ar")));
}

// The slider rows end in texts of different widths; the sliders stand one above the
// other all the same, in either direction.
TEST_F(SettingsViewTest, TheTwoSlidersLineUp)
{
    for (const char* code : {"en", "ar"}) {
        // A fresh store per language; the panel from the previous round was reset at its end, so
        // no view is left showing the old store.
        store = makeStore();
        store->setLanguageSelection(QString::fromLatin1(code));
        VelkSettingsView& tab = openTab();
        const auto left = [&](const char* name) { return child<QSlider>(tab, name).mapTo(&tab, QPoint()).x(); };
        EXPECT_EQ(left("compactWidth"), left("secondsSinceHover")) << code;
        // 2.0 s is wider text than 0.4 s; the slider's left edge must not move with it.
        store->setSecondsSinceHover(2.0); // a wider text
        settleEvents();
        EXPECT_EQ(left("compactWidth"), left("secondsSinceHover")) << code;
        panel.reset();
    }
}

// A language the list does not have (written by an older or newer build) selects no
// option and is left as it is; "Automatic" selects the first one again.
TEST_F(SettingsViewTest, ALanguageOutsideTheListSelectsNothingAndIsKept)
{
    VelkSettingsView& tab = openTab();
    auto& picker = child<QComboBox>(tab, "languageSelection");
    // The picker has no item for this code, so it selects nothing, and showing that writes nothing
    // back: the store still holds de.
    store->setLanguageSelection(QStringLiteral("de"));
    settleEvents();
    EXPECT_EQ(picker.currentIndex(), -1);
    EXPECT_EQ(store->languageSelection(), QStringLiteral("de"));
    EXPECT_EQ(child<QLabel>(tab, "title").text(), QStringLiteral("Settings")); // resolved to English

    store->setAppearance(QStringLiteral("Sepia"));
    settleEvents();
    EXPECT_EQ(child<QComboBox>(tab, "appearance").currentIndex(), -1);
    EXPECT_EQ(store->appearance(), QStringLiteral("Sepia"));

    // Setting Automatic selects the first item again, leaving the empty selection.
    store->setLanguageSelection(QStringLiteral("Automatic"));
    settleEvents();
    EXPECT_EQ(picker.currentIndex(), 0);
}
