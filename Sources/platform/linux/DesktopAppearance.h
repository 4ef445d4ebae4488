#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Appearance.h"

#include <QDBusConnection>
#include <QDBusVariant> // complete for the slot's meta type
#include <QObject>

class QPalette;

namespace platform::linux_ {

// The application palette, forced light or dark, or following the desktop's
// colour-scheme preference (the desktop portal's "org.freedesktop.appearance"
// "color-scheme" setting). Without a preference, the palette's own lightness decides.
class DesktopAppearance final : public QObject, public Appearance {
    Q_OBJECT
public:
    explicit DesktopAppearance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void setForced(std::optional<Scheme> scheme) override;
    std::optional<Scheme> effective() const override;
    std::optional<Scheme> desktopPreference() const override { return preference_; }
    std::optional<Scheme> panelScheme() const override;
    void observeSchemeChanges(QObject* context, std::function<void()> changed) override;

    // The portal's value: 1 prefers dark, 2 prefers light, anything else no preference.
    static std::optional<Scheme> fromPortalValue(uint value);
    // GNOME Shell's top bar is dark in its light style too; `desktops` as in
    // XDG_CURRENT_DESKTOP ("ubuntu:GNOME").
    static std::optional<Scheme> panelScheme(const QString& desktops, std::optional<Scheme> preference);
    static QPalette palette(Scheme scheme);

signals:
    // The desktop's preference changed.
    void desktopSchemeChanged();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readPreference();
    void applyPalette();

    QDBusConnection bus_;
    std::optional<Scheme> forced_;
    std::optional<Scheme> preference_;
};

} // namespace platform::linux_
