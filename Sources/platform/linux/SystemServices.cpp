/*
 * Assembles the Linux Services bundle for the executable to install, one object per service. The
 * calendar store, the folders, the player scripting and the now-playing source each get the one
 * shared StartGate, so their start waits until startDeferredServices() opens it. The gate then
 * runs what was held in the order it was held, and anything held after that runs at once.
 */
#include "platform/linux/SystemServices.h"

#include "platform/Clock.h"
#include "platform/linux/ApplicationAlertSound.h"
#include "platform/linux/ClipboardPasteboard.h"
#include "platform/linux/CursorPointer.h"
#include "platform/linux/DesktopAppearance.h"
#include "platform/linux/DesktopScreens.h"
#include "platform/linux/DesktopWorkspace.h"
#include "platform/linux/DialogFilePicker.h"
#include "platform/linux/EnvironmentLocale.h"
#include "platform/linux/FolderShortcutsTool.h"
#include "platform/linux/GatedNowPlaying.h"
#include "platform/linux/GatedPlayerScripting.h"
#include "platform/linux/GatedReads.h"
#include "platform/linux/HugePages.h"
#include "platform/linux/IcuDateFormatter.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/linux/LocalFolders.h"
#include "platform/linux/MprisPlayerScripting.h"
#include "platform/linux/NetworkUrlLoader.h"
#include "platform/linux/SpawnProcessLauncher.h"
#include "platform/linux/StartGate.h"
#include "platform/linux/VdirCalendarStore.h"
#include "platform/linux/VelkMediaBridge.h"
#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/XdgAutostartLoginItem.h"

#include <QGuiApplication>

namespace platform::linux_ {

namespace {

// A function-local static, so every call to makeSystemServices() and startDeferredServices() uses
// the same gate. It is made on first use and, once opened, stays open.
StartGate& startGate()
{
    static StartGate gate;
    return gate;
}

} // namespace

Services makeSystemServices()
{
    Services s;
    s.clock = std::make_shared<SystemClock>();
    s.defaults = std::make_shared<JsonFileDefaults>(JsonFileDefaults::standardPath());
    s.locale = std::make_shared<EnvironmentLocale>();
    s.workspace = std::make_shared<DesktopWorkspace>();
    s.folders = std::make_shared<GatedFolders>(startGate(), std::make_shared<LocalFolders>());
    s.dateFormatter = std::make_shared<IcuDateFormatter>();

    s.pasteboard = std::make_shared<ClipboardPasteboard>(QGuiApplication::clipboard());
    s.filePicker = std::make_shared<DialogFilePicker>();
    s.loginItem = std::make_shared<XdgAutostartLoginItem>(
        XdgAutostartLoginItem::standardPath(), QCoreApplication::applicationFilePath(), QStringLiteral("Velk"));
    s.appearance = std::make_shared<DesktopAppearance>();

    // Made before the shortcuts tool, which is handed s.processLauncher and s.workspace. Moving
    // either assignment below that line would pass it an empty pointer.
    s.processLauncher = std::make_shared<SpawnProcessLauncher>();
    s.shortcutsTool = std::make_shared<FolderShortcutsTool>(FolderShortcutsTool::standardFolder(),
                                                            FolderShortcutsTool::standardDefaultsFolder(),
                                                            s.processLauncher, s.workspace);
    s.alertSound = std::make_shared<ApplicationAlertSound>();

    s.calendarStore = std::make_shared<GatedCalendarStore>(
        startGate(), std::make_shared<VdirCalendarStore>(VdirCalendarStore::standardRoot()));

    // The players first, so that their listing is under way when the library is asked.
    s.playerScripting = GatedPlayerScripting::create(
        startGate(), [] { return std::make_shared<MprisPlayerScripting>(QDBusConnection::sessionBus()); });
    s.nowPlaying = GatedNowPlaying::create(startGate(), [] { return VelkMediaBridge::shared(); });
    s.urlLoader = std::make_shared<NetworkUrlLoader>();

    s.screens = std::make_shared<DesktopScreens>();
    s.pointer = std::make_shared<CursorPointer>(runsUnderXWayland());
    s.windowSystem = std::make_shared<X11WindowSystem>();
    // Takes the address of a function rather than a shared object, so nothing is constructed here.
    s.largeBuffers = &preferHugePages;

    return s;
}

// A second call does nothing, since StartGate::open() returns at once when the gate is already
// open.
void startDeferredServices() { startGate().open(); }

} // namespace platform::linux_
