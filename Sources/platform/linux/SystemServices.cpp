#include "platform/Services.h"

#include "platform/linux/ApplicationAlertSound.h"
#include "platform/linux/ClipboardPasteboard.h"
#include "platform/linux/CursorPointer.h"
#include "platform/Clock.h"
#include "platform/linux/DesktopAppearance.h"
#include "platform/linux/DesktopScreens.h"
#include "platform/linux/DesktopWorkspace.h"
#include "platform/linux/DialogFilePicker.h"
#include "platform/linux/EnvironmentLocale.h"
#include "platform/linux/IcuDateFormatter.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/linux/MprisPlayerScripting.h"
#include "platform/linux/NetworkUrlLoader.h"
#include "platform/linux/SpawnProcessLauncher.h"
#include "platform/linux/VdirCalendarStore.h"
#include "platform/linux/X11WindowSystem.h"
#include "store/VelkMediaBridge.h"
#include "platform/linux/XdgAutostartLoginItem.h"

#include <QGuiApplication>

namespace platform {

const Services& systemServices()
{
    static const Services services = [] {
        Services s;
        s.clock = std::make_shared<SystemClock>();
        s.defaults = std::make_shared<linux_::JsonFileDefaults>(linux_::JsonFileDefaults::standardPath());
        s.locale = std::make_shared<linux_::EnvironmentLocale>();
        s.workspace = std::make_shared<linux_::DesktopWorkspace>();
        s.dateFormatter = std::make_shared<linux_::IcuDateFormatter>();

        // store
        s.pasteboard = std::make_shared<linux_::ClipboardPasteboard>(QGuiApplication::clipboard());
        s.filePicker = std::make_shared<linux_::DialogFilePicker>();
        s.loginItem = std::make_shared<linux_::XdgAutostartLoginItem>(linux_::XdgAutostartLoginItem::standardPath(),
                                                                      QCoreApplication::applicationFilePath(),
                                                                      QStringLiteral("Velk"));
        s.appearance = std::make_shared<linux_::DesktopAppearance>();

        // focus
        s.processLauncher = std::make_shared<linux_::SpawnProcessLauncher>();
        s.alertSound = std::make_shared<linux_::ApplicationAlertSound>();

        // calendar
        s.calendarStore = std::make_shared<linux_::VdirCalendarStore>(linux_::VdirCalendarStore::standardRoot());

        // now playing
        s.nowPlaying = VelkMediaBridge::shared();
        s.playerScripting = std::make_shared<linux_::MprisPlayerScripting>(QDBusConnection::sessionBus());
        s.urlLoader = std::make_shared<linux_::NetworkUrlLoader>();

        // notch panel
        s.screens = std::make_shared<linux_::DesktopScreens>();
        s.pointer = std::make_shared<linux_::CursorPointer>(linux_::runsUnderXWayland());
        s.windowSystem = std::make_shared<linux_::X11WindowSystem>();

        return s;
    }();
    return services;
}

} // namespace platform
