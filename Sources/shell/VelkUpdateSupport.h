#pragma once

#include "platform/UpdaterController.h"

#include <functional>
#include <memory>

namespace platform {
class BundleInfo;
}

// Whether this build updates itself, and the updater when it does. No instances.
// Updates are on only when the information dictionary holds an https feed address
// without credentials and a Base64 public key of exactly 32 bytes.
class VelkUpdateSupport {
public:
    VelkUpdateSupport() = delete;

    using ControllerFactory =
        std::function<std::shared_ptr<platform::UpdaterController>(const platform::UpdaterSettings&)>;

    static bool isConfigured();
    // The system's updater, started, with no delegates; nothing when not configured.
    static std::shared_ptr<platform::UpdaterController> makeController();

    // The same over a given dictionary and updater kind.
    static bool isConfigured(const platform::BundleInfo& info);
    static std::shared_ptr<platform::UpdaterController> makeController(const platform::BundleInfo& info,
                                                                       const ControllerFactory& factory);
};
