#include "Services.h"

#include "ApplicationAlertSound.h"
#include "Clock.h"
#include "DesktopWorkspace.h"
#include "EnvironmentLocale.h"
#include "JsonFileDefaults.h"
#include "SpawnProcessLauncher.h"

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
        s.processLauncher = std::make_shared<linux_::SpawnProcessLauncher>();
        s.alertSound = std::make_shared<linux_::ApplicationAlertSound>();



        // calendar



        // now playing



        return s;
    }();
    return services;
}

} // namespace platform
