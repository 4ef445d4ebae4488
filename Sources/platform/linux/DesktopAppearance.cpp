/*
 * Follows the desktop's colour-scheme preference through the freedesktop settings portal over
 * D-Bus and sets the application palette to match. The constructor subscribes to the portal's
 * SettingChanged signal, reads the current value with a short blocking call, and applies a
 * palette. A forced scheme from setForced() always wins over the desktop preference. When neither
 * is set, the palette is reset to the theme's own. settingChanged() keeps preference_ current and
 * emits desktopSchemeChanged() only on a real change, and effective() answers from forced_,
 * preference_ or the palette's lightness, in that order.
 */
#include "platform/linux/DesktopAppearance.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace platform::linux_ {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
// A missing or stuck portal must not hold up the start for long.
constexpr int kPortalTimeoutMilliseconds = 300;

// Older portals wrap the value in one variant more than newer ones.
QVariant unwrap(QVariant value)
{
    // At most three layers are peeled, and the loop stops at the first value that is not a
    // QDBusVariant. For example, variant(variant(uint 1)) becomes uint 1.
    for (int depth = 0; depth < 3 && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

DesktopAppearance::DesktopAppearance(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus))
{
    // Without a bus there is no subscription, no read and no palette change, so preference_ stays
    // empty and effective() falls back to the palette's lightness.
    if (!bus_.isConnected())
        return;
    // The slot's argument type must be known before the first D-Bus call of the process.
    qRegisterMetaType<QDBusVariant>();
    // Subscribing before the read means a change the portal announces after answering the read is
    // still delivered.
    bus_.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    // This can hold up construction for up to kPortalTimeoutMilliseconds.
    readPreference();
    applyPalette();
}

std::optional<Appearance::Scheme> DesktopAppearance::panelScheme() const
{
    return panelScheme(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), preference_);
}

std::optional<Appearance::Scheme> DesktopAppearance::panelScheme(const QString& desktops,
                                                                 std::optional<Scheme> preference)
{
    // Its classic mode and the Flashback session draw light panels of their own.
    const QStringList names = desktops.split(u':', Qt::SkipEmptyParts);
    // Names are matched whole and case-insensitively. "ubuntu:GNOME" gives dark whatever the
    // preference, while "GNOME-Classic:GNOME" passes the preference through unchanged.
    const bool shell = names.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive) &&
                       !names.contains(QStringLiteral("GNOME-Classic"), Qt::CaseInsensitive) &&
                       !names.contains(QStringLiteral("GNOME-Flashback"), Qt::CaseInsensitive);
    return shell ? std::optional<Scheme>(Scheme::dark) : preference;
}

std::optional<Appearance::Scheme> DesktopAppearance::fromPortalValue(uint value)
{
    switch (value) {
    case 1: return Scheme::dark;
    case 2: return Scheme::light;
    default: return std::nullopt;
    }
}

void DesktopAppearance::readPreference()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    call << kAppearanceGroup << kColorSchemeKey;
    // A timeout, an error reply or an empty reply leaves preference_ as it was, which at
    // construction is empty.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kPortalTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    bool ok = false;
    // For example, a reply holding uint 2 gives Scheme::light, and uint 0 gives no preference.
    const uint value = unwrap(reply.arguments().constFirst()).toUInt(&ok);
    if (ok)
        preference_ = fromPortalValue(value);
}

void DesktopAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group != kAppearanceGroup || key != kColorSchemeKey)
        return;
    bool ok = false;
    const uint v = unwrap(value.variant()).toUInt(&ok);
    const std::optional<Scheme> before = preference_;
    // A value that is not a number clears the preference rather than keeping the old one.
    preference_ = ok ? fromPortalValue(v) : std::nullopt;
    // Repeating the same value, such as 1 after 1, emits nothing and leaves the palette alone.
    if (preference_ == before)
        return;
    // While a scheme is forced the palette stays put, but observers still hear that the desktop's
    // preference moved.
    if (!forced_)
        applyPalette();
    emit desktopSchemeChanged();
}

void DesktopAppearance::observeSchemeChanges(QObject* context, std::function<void()> changed)
{
    // Qt drops this connection when `context` is destroyed.
    connect(this, &DesktopAppearance::desktopSchemeChanged, context, std::move(changed));
}

void DesktopAppearance::setForced(std::optional<Scheme> scheme)
{
    forced_ = scheme;
    // Passing std::nullopt returns to following the preference, or to the theme's palette when
    // there is none.
    applyPalette();
}

std::optional<Appearance::Scheme> DesktopAppearance::effective() const
{
    if (forced_)
        return forced_;
    if (preference_)
        return preference_;
    if (!qGuiApp)
        return std::nullopt;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255. A window colour of lightness 200 counts as light, and one of
    // 60 counts as dark.
    return window.lightness() >= 128 ? Scheme::light : Scheme::dark;
}

void DesktopAppearance::applyPalette()
{
    if (!qGuiApp)
        return;
    // Same precedence as effective(), but without the lightness fallback.
    const std::optional<Scheme> scheme = forced_ ? forced_ : preference_;
    // An empty palette gives the theme's own back.
    QGuiApplication::setPalette(scheme ? palette(*scheme) : QPalette());
}

QPalette DesktopAppearance::palette(Scheme scheme)
{
    const bool light = scheme == Scheme::light;
    const QColor window = light ? QColor(0xEC, 0xEC, 0xEC) : QColor(0x32, 0x32, 0x32);
    const QColor base = light ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x1E, 0x1E, 0x1E);
    const QColor text = light ? QColor(0x1D, 0x1D, 0x1F) : QColor(0xF2, 0xF2, 0xF7);
    const QColor button = light ? QColor(0xF6, 0xF6, 0xF6) : QColor(0x46, 0x46, 0x46);
    const QColor highlight(0x0A, 0x84, 0xFF);

    // This constructor derives the remaining roles from the button and window colours, and the
    // calls below override most of them.
    QPalette p(button, window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, light ? QColor(0xF4, 0xF5, 0xF5) : QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, light ? QColor(0x8E, 0x8E, 0x93) : QColor(0x98, 0x98, 0x9D));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    p.setColor(QPalette::Link, highlight);
    // Disabled items (a menu command that cannot run) must not read as enabled ones.
    const QColor disabled = light ? QColor(0xA1, 0xA1, 0xA6) : QColor(0x6E, 0x6E, 0x73);
    // Only these three text roles get a disabled colour; every other role keeps its active colour
    // when disabled.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    // The style etches disabled text with the light colour: flat, as the rest of the look.
    p.setColor(QPalette::Disabled, QPalette::Light, window);
    return p;
}

} // namespace platform::linux_
