#pragma once

#include <functional>
#include <optional>

class QObject;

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
    // The desktop's own preference, whatever the application is forced to; nothing when
    // the desktop states none.
    virtual std::optional<Scheme> desktopPreference() const { return std::nullopt; }
    // The look of the desktop's own panels, where the tray icon sits: the preference,
    // unless the desktop draws its panels one way whatever the preference.
    virtual std::optional<Scheme> panelScheme() const { return desktopPreference(); }
    // Calls `changed` on the main thread whenever the desktop's colour-scheme preference
    // changes, for as long as `context` exists.
    virtual void observeSchemeChanges(QObject* context, std::function<void()> changed) = 0;
};

} // namespace platform
