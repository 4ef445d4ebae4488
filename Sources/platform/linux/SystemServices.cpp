#include "Services.h"

#include "Clock.h"
#include "DesktopWorkspace.h"
#include "EnvironmentLocale.h"
#include "JsonFileDefaults.h"
// now playing
#include "MprisPlayerScripting.h"
#include "NetworkUrlLoader.h"
#include "VelkMediaBridge.h"

namespace platform {

const Services& systemServices()
{
    static const Services services = [] {
        Services s;
        s.clock = std::make_shared<SystemClock>();
        s.defaults = std::make_shared<linux_::JsonFileDefaults>(linux_::JsonFileDefaults::standardPath());
        s.locale = std::make_shared<linux_::EnvironmentLocale>();
        s.workspace = std::make_shared<linux_::DesktopWorkspace>();

        // store



        // focus



        // calendar



        // now playing
        s.nowPlaying = VelkMediaBridge::shared();
        s.playerScripting = std::make_shared<linux_::MprisPlayerScripting>(QDBusConnection::sessionBus());
        s.urlLoader = std::make_shared<linux_::NetworkUrlLoader>();

        return s;
    }();
    return services;
}

} // namespace platform
