#include "Services.h"

#include "Clock.h"
#include "DesktopWorkspace.h"
#include "EnvironmentLocale.h"
#include "JsonFileDefaults.h"
#include "VdirCalendarStore.h"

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
        s.calendarStore = std::make_shared<linux_::VdirCalendarStore>(linux_::VdirCalendarStore::standardRoot());



        // now playing



        return s;
    }();
    return services;
}

} // namespace platform
