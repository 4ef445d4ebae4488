/*
 * Keeps the installed factory in an atomic and builds the services from it on the first
 * systemServices call, through a function-local static that is initialised only once.
 */
#include "platform/Services.h"

#include <QtGlobal>
#include <atomic>

namespace platform {
namespace {
std::atomic<ServicesFactory> installedServicesFactory{nullptr};
} // namespace

void installSystemServices(ServicesFactory factory) { installedServicesFactory.store(factory); }

const Services& systemServices()
{
    static const Services services = [] {
        const ServicesFactory factory = installedServicesFactory.load();
        if (!factory)
            qFatal("No system services: the executable installs them before anything asks");
        return factory();
    }();
    return services;
}

} // namespace platform
