/*
 * Tests the application delegate on fake services with a temporary home. The launch helper builds
 * the delegate from factories for the store and the updater, calls applicationDidFinishLaunching
 * and waits for the tray icon. The tests cover the status menu's items with and without an
 * updater, and the order of the pill's first paint, the tray icon and pillDrawn. They also cover
 * quitting, rebuilding the menu on a language change, edit commands reaching the focused field,
 * menu items chosen before the window controller exists, and every click that opens the status
 * menu. Two more tests check the tray icon's colour and the status icon with its fallback symbol.
 */
#include "shell/VelkAppDelegate.h"
#include "controls/VelkAssets.h"
#include "controls/VelkSymbols.h"
#include "platform/UpdaterController.h"
#include "shell/VelkCompactSurface.h"
#include "shell/VelkFileDropHostingView.h"
#include "shell/VelkPanel.h"
#include "shell/VelkRootView.h"
#include "shell/VelkWindowController.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// An updater that only counts check requests, so a test can tell that both the menu item and the
// store reach it.
class RecordingUpdater final : public platform::UpdaterController {
public:
    void checkForUpdates() override { ++checks; }
    int checks = 0;
};

// title, shortcut as shown, enabled; "---" for a separator
using ActionRow = std::tuple<QString, QString, bool>;

// Turns a menu's actions into comparable rows. A separator's text becomes "---" while its shortcut
// and enabled flag are still recorded, which is why separators read {"---", "", true}.
std::vector<ActionRow> rows(const QList<QAction*>& actions)
{
    std::vector<ActionRow> out;
    for (const QAction* a : actions)
        out.emplace_back(a->isSeparator() ? QStringLiteral("---") : a->text(), a->shortcut().toString(),
                         a->isEnabled());
    return out;
}

// Finds an action by object name anywhere below the menu. A null menu or a missing action adds a
// non-fatal failure and returns null.
QAction* item(QMenu* menu, const char* name)
{
    auto* action = menu ? menu->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
    if (!action)
        ADD_FAILURE() << "no status menu item " << name;
    return action;
}

class AppDelegateTest : public ::testing::Test {
protected:
    // A delegate whose store runs on the fakes, up to its tray icon; `beforeStore` runs
    // when the store is made, after the status menu and before the window controller.
    std::unique_ptr<VelkAppDelegate> launch(std::shared_ptr<platform::UpdaterController> updater,
                                            std::function<void(VelkAppDelegate&)> beforeStore = {})
    {
        // One plain fake screen is set before the delegate starts, so the window controller has a
        // screen for the panel.
        fakes.screens->list = {FakeScreens::plain()};
        // The store factory captures self by reference because the delegate does not exist yet
        // when the lambda is made. self is set right after construction, before
        // applicationDidFinishLaunching can call the factory.
        VelkAppDelegate* self = nullptr;
        auto delegate = std::make_unique<VelkAppDelegate>(VelkAppDelegate::Factories{
            [this, &self, beforeStore] {
                if (beforeStore)
                    beforeStore(*self);
                return std::make_shared<VelkStore>(fakes.services());
            },
            [updater] { return updater; },
        });
        self = delegate.get();
        delegate->applicationDidFinishLaunching();
        // The tray icon comes after the pill is drawn, not during applicationDidFinishLaunching,
        // so the helper waits for it for qWaitFor's default five seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return delegate->statusItem() != nullptr; }));
        return delegate;
    }

    TempFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path()};
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
};

TEST_F(AppDelegateTest, StatusMenuItemsWithAndWithoutAnUpdater)
{
    // The same checks run once without an updater and once with one. SCOPED_TRACE tags each
    // failure with its case.
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "updates configured" : "updates off");
        auto updater = configured ? std::make_shared<RecordingUpdater>() : nullptr;
        bool updateEnabledWhileStarting = true;
        const auto delegate = launch(updater, [&](VelkAppDelegate& d) {
            // The status menu comes before everything else.
            ASSERT_NE(d.statusMenu(), nullptr);
            // Read inside the store factory, so this sees the item while start-up is still under
            // way. It is expected to be disabled in both cases.
            updateEnabledWhileStarting = item(d.statusMenu(), "checkForUpdates")->isEnabled();
        });
        EXPECT_FALSE(updateEnabledWhileStarting);

        QMenu* menu = delegate->statusMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(delegate->statusItem()->contextMenu(), menu);
        // Only the update item's enabled state depends on whether an updater was given.
        EXPECT_EQ(rows(menu->actions()), (std::vector<ActionRow>{
                                             {"Open VELK", "Ctrl+O", true},
                                             {"Settings…", "Ctrl+,", true},
                                             {"Check for Updates…", "", configured},
                                             {"---", "", true},
                                             {"Quit Tavrholm Velk", "Ctrl+Q", true},
                                         }));
        // Every shortcut must be set visible in context menus, because the status menu is used as
        // the tray icon's context menu.
        for (QAction* a : menu->actions())
            EXPECT_TRUE(a->isSeparator() || a->isShortcutVisibleInContextMenu()) << qPrintable(a->text());

        EXPECT_EQ(delegate->store()->canCheckForUpdates(), configured);
        EXPECT_EQ(delegate->updaterController(), updater.get());
        if (configured) {
            // The menu item and the store's own call each reach the same updater once, for a total
            // of 2.
            item(menu, "checkForUpdates")->trigger();
            delegate->store()->checkForUpdates();
            EXPECT_EQ(updater->checks, 2);
        }
    }
}

// The tray icon is no part of the pill's first frame: it comes once the pill is drawn,
// with the menu made meanwhile; then the delegate tells that the pill is up.
TEST_F(AppDelegateTest, TheTrayIconComesOnceThePillHasBeenDrawn)
{
    // The delegate is built directly rather than through launch, because launch waits for the tray
    // icon and these checks must see the state before the icon appears.
    fakes.screens->list = {FakeScreens::plain()};
    VelkAppDelegate delegate(VelkAppDelegate::Factories{
        [this] { return std::make_shared<VelkStore>(fakes.services()); },
        [] { return nullptr; },
    });
    bool drawnBeforeTheIcon = false;
    // Reports each paint of the panel without consuming the event.
    struct PaintWatch final : QObject {
        std::function<void()> painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted();
            return false;
        }
    } watch;
    int drawnAnnounced = 0;
    bool iconBeforeAnnounced = false;
    // Records how often pillDrawn fires and whether the tray icon already existed at that moment.
    QObject::connect(&delegate, &VelkAppDelegate::pillDrawn, [&] {
        ++drawnAnnounced;
        iconBeforeAnnounced = delegate.statusItem() != nullptr;
    });
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.windowController(), nullptr);
    // Right after launching, the window controller and the menu exist, but the icon does not and
    // pillDrawn has not fired.
    EXPECT_EQ(delegate.statusItem(), nullptr);
    EXPECT_EQ(drawnAnnounced, 0);
    ASSERT_NE(delegate.statusMenu(), nullptr);
    // drawnBeforeTheIcon latches true if any paint arrives while there is still no icon.
    watch.painted = [&] { drawnBeforeTheIcon = drawnBeforeTheIcon || !delegate.statusItem(); };
    delegate.windowController()->panel().installEventFilter(&watch);

    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.statusItem() != nullptr; }));
    EXPECT_TRUE(drawnBeforeTheIcon);
    EXPECT_EQ(delegate.statusItem()->contextMenu(), delegate.statusMenu());
    EXPECT_TRUE(delegate.statusItem()->isVisible());
    // pillDrawn fires exactly once, and only after the icon was made.
    EXPECT_EQ(drawnAnnounced, 1);
    EXPECT_TRUE(iconBeforeAnnounced);
}

TEST_F(AppDelegateTest, QuitEndsTheEventLoop)
{
    const auto delegate = launch(nullptr);
    bool ranOn = false;
    // The quit action is triggered from inside the running event loop. The five-second timer exits
    // with 1 only if quitting did not end the loop, so exec returning 0 with ranOn still false
    // shows that quit worked.
    QTimer::singleShot(0, delegate->statusMenu(), [&] { item(delegate->statusMenu(), "quit")->trigger(); });
    QTimer::singleShot(5000, [&] {
        ranOn = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(ranOn);
}

TEST_F(AppDelegateTest, ALanguageChangeRebuildsTheMenuAndTheEditCommandsStayEnglish)
{
    const auto delegate = launch(std::make_shared<RecordingUpdater>());
    // A QPointer turns null once the old menu is deleted, which is checked after a turn of the
    // event loop.
    QPointer<QMenu> english = delegate->statusMenu();

    // Switching the language makes a new menu object rather than retitling the old one, and the
    // tray icon's context menu follows the new menu.
    delegate->store()->setLanguageSelection(QStringLiteral("da"));
    QMenu* danish = delegate->statusMenu();
    ASSERT_NE(danish, english.data());
    EXPECT_EQ(delegate->statusItem()->contextMenu(), danish);
    EXPECT_EQ(rows(danish->actions()), (std::vector<ActionRow>{
                                           {"Åbn VELK", "Ctrl+O", true},
                                           {"Indstillinger…", "Ctrl+,", true},
                                           {"Søg efter opdateringer…", "", true},
                                           {"---", "", true},
                                           {"Afslut Tavrholm Velk", "Ctrl+Q", true},
                                       }));
    QTest::qWait(0); // the old menu is gone once its turn of the event loop has ended
    EXPECT_TRUE(english.isNull());
    // Left-to-right for this language, then right-to-left once Arabic is selected.
    EXPECT_EQ(danish->layoutDirection(), Qt::LeftToRight);
    delegate->store()->setLanguageSelection(QStringLiteral("ar"));
    EXPECT_EQ(delegate->statusMenu()->layoutDirection(), Qt::RightToLeft);

    // The main menu's commands on the panel keep their English titles.
    std::vector<std::pair<QString, QString>> commands;
    // The panel's own actions are compared by text and shortcut, and their titles must stay
    // English after the switch.
    for (const QAction* a : delegate->windowController()->panel().actions())
        commands.emplace_back(a->text(), a->shortcut().toString());
    EXPECT_EQ(commands, (std::vector<std::pair<QString, QString>>{
                            {"Quit Tavrholm Velk", "Ctrl+Q"},
                            {"Undo", "Ctrl+Z"},
                            {"Redo", "Ctrl+Shift+Z"},
                            {"Cut", "Ctrl+X"},
                            {"Copy", "Ctrl+C"},
                            {"Paste", "Ctrl+V"},
                            {"Select All", "Ctrl+A"},
                        }));
}

TEST_F(AppDelegateTest, EditCommandsGoToTheFocusedTextWidget)
{
    const auto delegate = launch(nullptr);
    VelkPanel& panel = delegate->windowController()->panel();
    // Triggers the panel action with the given English title. An unknown title adds a failure and
    // triggers nothing.
    const auto command = [&](const char* title) {
        for (QAction* a : panel.actions())
            if (a->text() == QLatin1String(title))
                return a->trigger();
        ADD_FAILURE() << "no command " << title;
    };

    // Both fields are children of the hosting widget, so they sit inside the panel window that
    // owns the commands.
    auto* line = new QLineEdit(&delegate->windowController()->hosting());
    auto* note = new QPlainTextEdit(&delegate->windowController()->hosting());
    const std::vector<std::pair<QWidget*, std::function<QString()>>> fields{
        {line, [line] { return line->text(); }},
        {note, [note] { return note->toPlainText(); }},
    };
    for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(note)}) {
        field->setGeometry(10, 10, 200, 30);
        field->show();
    }
    // The panel must be the active window for focus and typed keys to reach the fields.
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    for (const auto& entry : fields) {
        QWidget* field = entry.first;
        const auto& text = entry.second;
        SCOPED_TRACE(field->metaObject()->className());
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
        QTest::keyClicks(field, QStringLiteral("velk"));
        ASSERT_EQ(text(), "velk");

        // Each field goes through select, cut, undo, redo and two pastes. The text runs "velk",
        // "", "velk", "", "velkvelk", and the clipboard holds whatever was last cut or copied.
        command("Select All");
        command("Cut");
        EXPECT_EQ(text(), "");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "velk");
        command("Undo");
        EXPECT_EQ(text(), "velk");
        command("Redo");
        EXPECT_EQ(text(), "");
        command("Paste");
        command("Paste");
        EXPECT_EQ(text(), "velkvelk");
        command("Select All");
        command("Copy");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "velkvelk");
    }
}

TEST_F(AppDelegateTest, OpenAndSettingsWaitForThePanelThenOpenIt)
{
    const auto delegate = launch(nullptr, [](VelkAppDelegate& d) {
        // Chosen while the store is being made: no window controller yet.
        item(d.statusMenu(), "openVelk")->trigger();
        item(d.statusMenu(), "openSettings")->trigger();
    });
    // The triggers made during start-up leave the store neither expanded nor on the settings tab.
    VelkStore& store = *delegate->store();
    EXPECT_FALSE(store.expanded());
    EXPECT_NE(store.selectedTab(), VelkTab::settings);

    // Once launched, openVelk toggles expansion: the first trigger opens and the second closes.
    // openSettings then opens and selects the settings tab.
    item(delegate->statusMenu(), "openVelk")->trigger();
    EXPECT_TRUE(store.expanded());
    item(delegate->statusMenu(), "openVelk")->trigger();
    EXPECT_FALSE(store.expanded());
    item(delegate->statusMenu(), "openSettings")->trigger();
    EXPECT_TRUE(store.expanded());
    EXPECT_EQ(store.selectedTab(), VelkTab::settings);

    // Starting again creates nothing twice.
    VelkWindowController* controller = delegate->windowController();
    delegate->startApplication();
    EXPECT_EQ(delegate->windowController(), controller);
    EXPECT_EQ(delegate->store(), &store);
}

TEST_F(AppDelegateTest, WithoutATrayARightClickOnThePillOpensTheStatusMenu)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()); // offscreen has none
    const auto delegate = launch(nullptr);
    auto* root = qobject_cast<VelkRootView*>(delegate->windowController()->hosting().rootView());
    ASSERT_NE(root, nullptr);
    VelkCompactSurface* pill = root->compactSurface();

    // Sends a mouse context-menu event straight to the pill at a local point, with the matching
    // global position.
    const auto rightClick = [&](QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, pill->mapToGlobal(at));
        QApplication::sendEvent(pill, &event);
    };
    rightClick({-5, -5}); // outside the outline
    EXPECT_FALSE(delegate->statusMenu()->isVisible());
    // Only a click inside the pill's outline opens the menu. The point (-5, -5) lies outside the
    // widget's rect.
    rightClick(pill->rect().center());
    EXPECT_TRUE(delegate->statusMenu()->isVisible());
    // The preview flag stays off, so a right-click is not also treated as a tap.
    EXPECT_FALSE(delegate->store()->preview()); // a right-click is no tap
    delegate->statusMenu()->hide();
}

// A left click on the tray icon opens the same menu as a right click, at the pointer; a
// tray that reports its clicks over D-Bus gets it the same way.
TEST_F(AppDelegateTest, ALeftOrRightClickOnTheTrayIconOpensTheStatusMenu)
{
    const auto delegate = launch(nullptr);
    QSystemTrayIcon* icon = delegate->statusItem();
    ASSERT_NE(icon, nullptr);
    // Trigger, a left click, and Context, a right click, open the menu; a middle click does not.
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        bool opens;
    } cases[] = {
        {QSystemTrayIcon::Trigger, true},
        {QSystemTrayIcon::Context, true},
        {QSystemTrayIcon::MiddleClick, false},
    };
    for (const auto& c : cases) {
        // The signal is emitted directly, as a tray does when it reports a click.
        emit icon->activated(c.reason);
        EXPECT_EQ(delegate->statusMenu()->isVisible(), c.opens) << int(c.reason);
        delegate->statusMenu()->hide();
    }
}

// The icon sits on the desktop's panel: it is drawn for the desktop's light or dark,
// whatever Velk's own appearance is, and follows the desktop when it switches.
TEST_F(AppDelegateTest, TheTrayIconFollowsTheDesktopsPreferenceNotVelksAppearance)
{
    // Returns the first fully opaque pixel of the icon drawn at 18 by 18 with device ratio 2, or 0
    // when no pixel is opaque.
    const auto iconColour = [](QSystemTrayIcon* icon) {
        const QImage image = icon->icon().pixmap(QSize(18, 18), 2.0).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255)
                    return image.pixelColor(x, y).rgb();
        return QRgb(0);
    };
    // The desktop is dark before launch, so the very first icon is already drawn for a dark
    // desktop.
    fakes.appearance->desktop = platform::Appearance::Scheme::dark;
    const auto delegate = launch(nullptr);
    // Each of the app's own appearance choices must leave the icon light (gray above 200) while
    // the desktop stays dark.
    for (const char* velk : {"Light", "Dark", "Automatic"}) {
        delegate->store()->setAppearance(QString::fromLatin1(velk));
        QCoreApplication::processEvents();
        EXPECT_GT(qGray(iconColour(delegate->statusItem())), 200) << "a light icon on a dark desktop, Velk " << velk;
    }
    delegate->store()->setAppearance(QStringLiteral("Dark"));
    // The desktop switching to light must turn the icon dark (gray below 60), even though the
    // app's own appearance is Dark.
    fakes.appearance->announce(platform::Appearance::Scheme::light);
    QCoreApplication::processEvents();
    EXPECT_LT(qGray(iconColour(delegate->statusItem())), 60) << "a dark icon on a light desktop, Velk dark";
}

// Without a tray the preview and the panel open the menu on a right click as the pill
// does, at any time.
TEST_F(AppDelegateTest, WithoutATrayARightClickOnThePreviewOrThePanelOpensTheStatusMenu)
{
    const auto delegate = launch(nullptr);
    auto* root = qobject_cast<VelkRootView*>(delegate->windowController()->hosting().rootView());
    ASSERT_NE(root, nullptr);
    // Each case shows a presentation other than the compact pill, then right-clicks 12 pixels
    // above the bottom of the current surface, at its middle.
    const std::function<void()> presentations[] = {
        [&] { delegate->windowController()->setPreview(); },
        [&] { delegate->windowController()->setExpanded(true); },
    };
    for (const auto& present : presentations) {
        present();
        QCoreApplication::processEvents();
        QWidget* surface = root->surface();
        ASSERT_NE(surface, root->compactSurface());
        const QPoint at(surface->width() / 2, surface->height() - 12);
        // The event goes to the deepest child at that point, or to the surface when there is none,
        // so the menu must open whichever widget receives it.
        QWidget* target = surface->childAt(at) ? surface->childAt(at) : surface;
        const QPoint local = target->mapFrom(surface, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
        QApplication::sendEvent(target, &event);
        EXPECT_TRUE(delegate->statusMenu()->isVisible()) << target->metaObject()->className();
        delegate->statusMenu()->hide();
    }
}

TEST(VelkStatusIcon, TheTemplateImageTintedElseTheFallbackSymbol)
{
    const QColor tint(Qt::white);
    const QImage icon =
        VelkAppDelegate::statusIcon(VelkAssets::statusIcon(), tint).pixmap(QSize(18, 18), 2.0).toImage();
    // At 18 by 18 with device ratio 2, the pixmap is 36 by 36 physical pixels.
    ASSERT_EQ(icon.size(), QSize(36, 36));
    int opaque = 0;
    // Every opaque pixel must be exactly the tint, and more than 50 must be opaque, so an empty
    // image fails.
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (const QColor c = icon.pixelColor(x, y); c.alpha() == 255) {
                ++opaque;
                EXPECT_EQ(c.rgb(), tint.rgb());
            }
    EXPECT_GT(opaque, 50);

    // A resource path that cannot be loaded must give exactly the circle.hexagongrid symbol drawn
    // at the same size, tint and ratio.
    const QImage fallback =
        VelkAppDelegate::statusIcon(QStringLiteral(":/missing.svg"), tint).pixmap(QSize(18, 18), 2.0).toImage();
    EXPECT_EQ(fallback, VelkSymbols::pixmap(QStringLiteral("circle.hexagongrid"), 18, tint, 2.0).toImage());
}

} // namespace
