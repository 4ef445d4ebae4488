#pragma once

#include "platform/linux/DesktopAppearance.h"

#include <QCoreApplication>
#include <QDBusConnection>

// Forces the application light or dark the way the store does (through the desktop
// appearance, which sets the application palette), and gives the theme's own palette
// back at the end. No bus: the desktop's preference plays no part.
class ScopedAppearance {
public:
    using Scheme = platform::Appearance::Scheme;

    explicit ScopedAppearance(Scheme scheme) { force(scheme); }
    ~ScopedAppearance()
    {
        appearance_.setForced(std::nullopt);
        QCoreApplication::processEvents();
    }
    ScopedAppearance(const ScopedAppearance&) = delete;
    ScopedAppearance& operator=(const ScopedAppearance&) = delete;

    // Widgets hear of the new application palette through posted events.
    void force(Scheme scheme)
    {
        appearance_.setForced(scheme);
        QCoreApplication::processEvents();
    }

private:
    platform::linux_::DesktopAppearance appearance_{QDBusConnection(QStringLiteral("velk-no-bus"))};
};
