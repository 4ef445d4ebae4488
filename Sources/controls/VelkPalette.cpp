/*
 * Defines the app's colours as functions rather than constants. The fixed accents return one
 * colour each. The appearance-dependent ones have a form taking `lightMode` and a form asking
 * `lightMode()` at each call. Inks on light surfaces switch to a bronze mixed toward the light
 * ivory through `mix()`.
 */
#include "controls/VelkPalette.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {

// Channels are given as fractions from 0 to 1.
QColor rgb(qreal r, qreal g, qreal b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

} // namespace

QColor VelkPalette::gold() { return rgb(0.816, 0.682, 0.522); }
QColor VelkPalette::paleGold() { return rgb(0.937, 0.839, 0.698); }
QColor VelkPalette::bronze() { return rgb(0.651, 0.49, 0.318); }
QColor VelkPalette::base() { return rgb(0.055, 0.055, 0.065); }

// The first colour of each pair is for the light appearance, the second for the dark.
QColor VelkPalette::ivory(bool lightMode) { return lightMode ? rgb(0.18, 0.15, 0.13) : rgb(0.973, 0.955, 0.929); }
QColor VelkPalette::muted(bool lightMode) { return lightMode ? rgb(0.44, 0.41, 0.38) : rgb(0.68, 0.66, 0.65); }
QColor VelkPalette::panel(bool lightMode) { return lightMode ? rgb(0.91, 0.89, 0.86) : rgb(0.11, 0.105, 0.11); }
QColor VelkPalette::contrast(bool lightMode) { return lightMode ? QColor(Qt::black) : QColor(Qt::white); }

QColor VelkPalette::ivory() { return ivory(lightMode()); }
QColor VelkPalette::muted() { return muted(lightMode()); }
QColor VelkPalette::panel() { return panel(lightMode()); }
QColor VelkPalette::contrast() { return contrast(lightMode()); }

namespace {

// Bronze with four tenths of the light ivory mixed in.
QColor deepBronze() { return VelkPalette::mix(VelkPalette::bronze(), VelkPalette::ivory(true), 0.4); }

} // namespace

QColor VelkPalette::mix(const QColor& from, const QColor& to, qreal t)
{
    // Each channel moves linearly: from 0.2 to 0.7 at t = 0.4 gives 0.2 + 0.5 × 0.4 = 0.4. t is
    // not clamped.
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

QColor VelkPalette::paleGoldInk(bool lightMode) { return lightMode ? deepBronze() : paleGold(); }
QColor VelkPalette::goldInk(bool lightMode) { return lightMode ? deepBronze() : gold(); }
QColor VelkPalette::paleGoldInk() { return paleGoldInk(lightMode()); }
QColor VelkPalette::goldInk() { return goldInk(lightMode()); }

bool VelkPalette::lightMode()
{
    // Without a GUI application there is no palette to read, so the dark appearance is assumed.
    if (!qGuiApp)
        return false;
    // The halfway lightness splits the two: a window colour of lightness 200 counts as light, 100
    // as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() >= 128;
}

bool VelkPalette::changedBy(const QEvent* event)
{
    // Both the widget's own palette change and the application-wide one count.
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
}

QColor VelkPalette::withOpacity(QColor color, qreal opacity)
{
    // The alpha is replaced, not multiplied: a half-transparent colour at opacity 0.8 ends at 0.8.
    color.setAlphaF(float(opacity));
    return color;
}
