#pragma once

#include "platform/Appearance.h"
#include "shell/VelkMainMenuModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QColor;
class QIcon;
class QMenu;
class QSystemTrayIcon;
class VelkStore;
class VelkWindowController;

namespace platform {
class UpdaterController;
}

// The application's delegate: once launching has finished it makes Velk a tray utility
// without a taskbar entry, settles the main menu (realised as the Edit commands' Ctrl
// shortcuts on the panel), makes the status menu, and then starts the application proper:
// the updater, the store with its two callbacks and the window controller with the pill.
// The tray icon with the status menu follows once the pill has been drawn, and then
// pillDrawn() tells the executable to start what the pill did not need. Nothing is
// created twice and nothing is released while the application runs. Main thread only.
class VelkAppDelegate final : public QObject {
    Q_OBJECT

public:
    // How the store and the updater are made. By default the store on the system services
    // (kept until the process ends) and the build's updater, if updates are configured.
    struct Factories {
        std::function<std::shared_ptr<VelkStore>()> makeStore;
        std::function<std::shared_ptr<platform::UpdaterController>()> makeUpdater;
    };

    VelkAppDelegate();
    explicit VelkAppDelegate(Factories factories);
    ~VelkAppDelegate() override;

    // The launch steps, run once the event loop has started.
    void applicationDidFinishLaunching();
    // Builds the status menu in the chosen language and gives it to the tray icon, if
    // that is up yet.
    void configureStatusMenu();
    // Updater, store and its callbacks, window controller, menu again.
    void startApplication();

    // The status menu's commands. The first two do nothing before the window controller exists.
    void openVelk();
    void openSettings();
    void quit();

    VelkWindowController* windowController() const { return windowController_.get(); }
    VelkStore* store() const { return store_.get(); }
    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }
    platform::UpdaterController* updaterController() const { return updaterController_.get(); }
    QMenu* statusMenu() const;

    // The tray icon: the 18 × 18 template image at `assetPath` in `tint`, or the
    // "circle.hexagongrid" symbol when the image cannot be read.
    static QIcon statusIcon(const QString& assetPath, const QColor& tint);
    // The icon's colour: it sits on the desktop's panel, so it follows the desktop's light
    // or dark preference, never Velk's own appearance; without a preference, the text
    // colour of the desktop's theme.
    static QColor statusIconTint(std::optional<platform::Appearance::Scheme> desktop, const QColor& themeText);

signals:
    // The pill has been drawn for the first time (or never will be, having no screen),
    // and the tray icon is up.
    void pillDrawn();

private:
    void setAccessoryPolicy();
    void createStatusItem();
    void tintStatusIcon();
    void installMainMenuCommands();
    void perform(VelkMenuItem::Action action);
    void openStatusMenuAt(const QPoint& globalPosition);
    void statusItemActivated(int reason);

    Factories factories_;
    // The main menu after launch, as data; its commands live on the panel.
    VelkMenu mainMenu_;
    std::shared_ptr<platform::UpdaterController> updaterController_;
    std::shared_ptr<VelkStore> store_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    // The theme's text colour as the desktop gave it, before Velk set its own palette.
    QColor themeText_;
    QPointer<QMenu> statusMenu_;
    std::unique_ptr<VelkWindowController> windowController_;
};
