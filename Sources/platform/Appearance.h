#pragma once

#include <optional>

namespace platform {

// The application's light or dark look.
class Appearance {
public:
    enum class Scheme { light, dark };

    virtual ~Appearance() = default;
    // Forces the application to `scheme`; nothing lets it follow the desktop again.
    virtual void setForced(std::optional<Scheme> scheme) = 0;
    // The scheme the application draws in now: the forced one, else the desktop's
    // preference; nothing when neither tells.
    virtual std::optional<Scheme> effective() const = 0;
};

} // namespace platform
