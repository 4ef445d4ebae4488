#include "shell/VelkAppDelegate.h"

#include "controls/VelkAssets.h"
#include "controls/VelkSymbols.h"
#include "platform/UpdaterController.h"
#include "shell/VelkCompactSurface.h"
#include "shell/VelkFileDropHostingView.h"
#include "shell/VelkPanel.h"
#include "shell/VelkRootView.h"
#include "shell/VelkUpdateSupport.h"
#include "shell/VelkWindowController.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

namespace {

constexpr QSizeF kStatusIconSize(18, 18);

VelkAppDelegate::Factories systemFactories()
{
    return {
        // Never torn down: every setting and list is saved as it changes, and a Focus
        // request still waiting on its tool must not hold up quitting.
        [] { return std::shared_ptr<VelkStore>(new VelkStore, [](VelkStore*) {}); },
        [] { return VelkUpdateSupport::makeController(); },
    };
}

// The slot of the focused text widget that carries out an editing command.
const char* editingSlot(VelkMenuItem::Action action)
{
    using Action = VelkMenuItem::Action;
    switch (action) {
    case Action::undo: return "undo";
    case Action::redo: return "redo";
    case Action::cut: return "cut";
    case Action::copy: return "copy";
    case Action::paste: return "paste";
    case Action::selectAll: return "selectAll";
    case Action::none:
    case Action::terminate: break;
    }
    return nullptr;
}

// Runs `work` once `window` has been drawn for the first time: the paint happens while the
// exposure is handled, so a call queued from there comes after it. A window that is
// never exposed (no screen) still gets the work after a while.
void afterFirstFrame(QWidget& window, QObject* context, std::function<void()> work)
{
    class FirstExposure final : public QObject {
    public:
        FirstExposure(QObject* parent, std::function<void()> work) : QObject(parent), work_(std::move(work)) {}
        void run()
        {
            if (!work_)
                return;
            QMetaObject::invokeMethod(parent(), std::exchange(work_, {}), Qt::QueuedConnection);
            deleteLater();
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
                run();
            return false;
        }

    private:
        std::function<void()> work_;
    };

    auto* waiter = new FirstExposure(context, std::move(work));
    QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed()) {
        waiter->run();
        return;
    }
    handle->installEventFilter(waiter);
    QTimer::singleShot(2000, waiter, [waiter] { waiter->run(); });
}

} // namespace

VelkAppDelegate::VelkAppDelegate() : VelkAppDelegate(systemFactories()) {}

VelkAppDelegate::VelkAppDelegate(Factories factories) : factories_(std::move(factories)) {}

VelkAppDelegate::~VelkAppDelegate()
{
    // The panel and its views go before the store they read.
    windowController_.reset();
    delete statusMenu_.data();
}

QMenu* VelkAppDelegate::statusMenu() const { return statusMenu_; }

void VelkAppDelegate::applicationDidFinishLaunching()
{
    setAccessoryPolicy();
    // Linux has no application menu bar: the rule's menu exists as data, and its
    // commands become the panel's shortcuts once the panel exists.
    mainMenu_ = VelkMainMenuModel::applyLaunchRule(std::nullopt);
    if (!statusMenu_)
        configureStatusMenu();
    startApplication();
    // The tray icon asks the session bus for a tray watcher, looks for an XEmbed tray and
    // draws its image: the pill needs none of it, so it waits until the pill is drawn.
    if (windowController_) {
        afterFirstFrame(windowController_->panel(), this, [self = QPointer<VelkAppDelegate>(this)] {
            if (!self)
                return;
            if (!self->statusItem_)
                self->createStatusItem();
            emit self->pillDrawn();
        });
    }
}

// No taskbar entry (the panel is a tool window that skips it) and no window whose closing
// ends the application: only Quit does.
void VelkAppDelegate::setAccessoryPolicy() { QApplication::setQuitOnLastWindowClosed(false); }

void VelkAppDelegate::createStatusItem()
{
    if (!themeText_.isValid())
        themeText_ = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    // Qt puts the icon up as a StatusNotifierItem (its menu exported over D-Bus) where the
    // session has a watcher, and in an XEmbed tray otherwise.
    statusItem_ = std::make_unique<QSystemTrayIcon>();
    statusItem_->setToolTip(QStringLiteral("Tavrholm Velk"));
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { statusItemActivated(int(reason)); });
    tintStatusIcon();
    if (statusMenu_)
        statusItem_->setContextMenu(statusMenu_);
    // Shown even without a tray: the icon appears when a tray host starts later.
    statusItem_->show();
}

void VelkAppDelegate::tintStatusIcon()
{
    const std::optional<platform::Appearance::Scheme> panels =
        store_ && store_->services().appearance ? store_->services().appearance->panelScheme() : std::nullopt;
    statusItem_->setIcon(statusIcon(VelkAssets::statusIcon(), statusIconTint(panels, themeText_)));
}

QColor VelkAppDelegate::statusIconTint(std::optional<platform::Appearance::Scheme> desktop, const QColor& themeText)
{
    if (desktop == platform::Appearance::Scheme::dark)
        return QColor(0xf2, 0xf2, 0xf2);
    if (desktop == platform::Appearance::Scheme::light)
        return QColor(0x1e, 0x1e, 0x1e);
    return themeText.isValid() ? themeText : QColor(0xf2, 0xf2, 0xf2);
}

QIcon VelkAppDelegate::statusIcon(const QString& assetPath, const QColor& tint)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap = VelkSymbols::tinted(assetPath, kStatusIconSize, tint, ratio);
        if (pixmap.isNull())
            pixmap = VelkSymbols::pixmap(QStringLiteral("circle.hexagongrid"), kStatusIconSize.width(), tint, ratio);
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
}

void VelkAppDelegate::startApplication()
{
    if (!updaterController_ && factories_.makeUpdater)
        updaterController_ = factories_.makeUpdater();
    if (windowController_) {
        configureStatusMenu();
        return;
    }
    setAccessoryPolicy();

    auto store = factories_.makeStore();
    if (updaterController_) {
        store->setCanCheckForUpdates(true);
        connect(store.get(), &VelkStore::updateCheckRequested, this,
                [updater = updaterController_] { updater->checkForUpdates(); });
    }
    connect(store.get(), &VelkStore::languageChanged, this, &VelkAppDelegate::configureStatusMenu);
    store_ = std::move(store);
    // From here the icon follows the desktop's preference as the store's services see it.
    if (statusItem_)
        tintStatusIcon();
    if (store_->services().appearance)
        store_->services().appearance->observeSchemeChanges(this, [self = QPointer<VelkAppDelegate>(this)] {
            if (self && self->statusItem_)
                self->tintStatusIcon();
        });

    windowController_ = std::make_unique<VelkWindowController>(*store_);
    installMainMenuCommands();
    if (auto* root = qobject_cast<VelkRootView*>(windowController_->hosting().rootView()))
        connect(root->compactSurface(), &VelkCompactSurface::contextMenuRequested, this,
                &VelkAppDelegate::openStatusMenuAt);
    connect(windowController_.get(), &VelkWindowController::menuRequested, this, &VelkAppDelegate::openStatusMenuAt);

    configureStatusMenu();
}

void VelkAppDelegate::configureStatusMenu()
{
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("statusMenu"));
    // A window of its own, outside the root view: it takes the language's direction here.
    menu->setLayoutDirection(VelkLanguage::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    const auto add = [&](const char* title, const char* name, const char* shortcut) {
        QAction* action = menu->addAction(VelkLanguage::text(QString::fromUtf8(title)));
        action->setObjectName(QString::fromLatin1(name));
        if (shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
            action->setShortcutVisibleInContextMenu(true);
        }
        return action;
    };
    connect(add("Open VELK", "openVelk", "Ctrl+O"), &QAction::triggered, this, &VelkAppDelegate::openVelk);
    connect(add("Settings…", "openSettings", "Ctrl+,"), &QAction::triggered, this, &VelkAppDelegate::openSettings);
    QAction* update = add("Check for Updates…", "checkForUpdates", nullptr);
    if (updaterController_) {
        connect(update, &QAction::triggered, this, [updater = updaterController_] { updater->checkForUpdates(); });
    } else {
        update->setEnabled(false);
    }
    menu->addSeparator();
    connect(add("Quit Tavrholm Velk", "quit", "Ctrl+Q"), &QAction::triggered, this, &VelkAppDelegate::quit);

    if (statusItem_)
        statusItem_->setContextMenu(menu);
    // The old menu may be the one whose command changed the language: let it finish first.
    if (statusMenu_)
        statusMenu_->deleteLater();
    statusMenu_ = menu;
}

// The main menu's commands as shortcuts of the panel: the editing commands go to the
// focused text widget, the application's Quit ends the application.
void VelkAppDelegate::installMainMenuCommands()
{
    VelkPanel& panel = windowController_->panel();
    for (const VelkMenuItem& top : mainMenu_.items) {
        if (!top.submenu)
            continue;
        for (const VelkMenuItem& item : top.submenu->items) {
            if (item.separator || item.action == VelkMenuItem::Action::none)
                continue;
            auto* action = new QAction(item.title, &panel);
            action->setShortcut(item.shortcut());
            action->setShortcutContext(Qt::WindowShortcut);
            connect(action, &QAction::triggered, this, [this, command = item.action] { perform(command); });
            panel.addAction(action);
        }
    }
}

void VelkAppDelegate::perform(VelkMenuItem::Action action)
{
    if (action == VelkMenuItem::Action::terminate) {
        quit();
        return;
    }
    const char* slot = editingSlot(action);
    if (QWidget* focused = QApplication::focusWidget(); slot && focused)
        QMetaObject::invokeMethod(focused, slot);
}

// Without a tray the status menu opens from the panel, or nobody could quit.
void VelkAppDelegate::openStatusMenuAt(const QPoint& globalPosition)
{
    if (statusMenu_ && windowController_ && !QSystemTrayIcon::isSystemTrayAvailable())
        windowController_->popUpMenu(*statusMenu_, globalPosition);
}

// A click on the icon opens the menu, the left button as the right. A tray that draws the
// menu itself (StatusNotifierItem with the exported menu) does so on a right click; a
// click it only reports, or an XEmbed tray's left click, gets the menu at the pointer.
void VelkAppDelegate::statusItemActivated(int reason)
{
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context)
        return;
    if (!statusMenu_ || statusMenu_->isVisible())
        return;
    // Through the panel, which closes it also where clicks elsewhere never reach Velk.
    if (windowController_)
        windowController_->popUpMenu(*statusMenu_, QCursor::pos());
    else
        statusMenu_->popup(QCursor::pos());
}

void VelkAppDelegate::openVelk()
{
    if (windowController_)
        windowController_->toggle();
}

void VelkAppDelegate::openSettings()
{
    if (windowController_)
        windowController_->showSettings();
}

void VelkAppDelegate::quit() { QCoreApplication::quit(); }
