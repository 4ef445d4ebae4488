#pragma once

#include <QColor>

class QEvent;

// The colours every view draws with. Gold, pale gold, bronze and base are the same in
// both appearances; ivory, muted, panel and contrast follow the appearance the
// application shows, read again on every call, so a view picks up a switch between
// light and dark at its next redraw. Each of those also has a form that takes the
// appearance, for drawing one on purpose.
class VelkPalette {
public:
    VelkPalette() = delete;

    static QColor gold();
    static QColor paleGold();
    static QColor bronze();
    static QColor base();

    static QColor ivory();
    static QColor muted();
    static QColor panel();
    static QColor contrast();

    static QColor ivory(bool lightMode);
    static QColor muted(bool lightMode);
    static QColor panel(bool lightMode);
    static QColor contrast(bool lightMode);

    // True while the application looks light. The store applies the chosen appearance
    // as the application palette (forced light or dark, or the desktop's own), so the
    // window colour of that palette tells which look is on. False without a GUI
    // application.
    static bool lightMode();

    // The colour `t` of the way from `from` to `to`, each channel and the opacity alike.
    static QColor mix(const QColor& from, const QColor& to, qreal t);

    // Pale gold and gold as foregrounds on the panel's surfaces: texts, symbols and the
    // marks of a selection or focus. In the dark appearance they are those accents. On the
    // light surfaces pale gold reads at about 1.2:1 and even bronze at about 3:1, so there
    // they give way to bronze deepened toward ivory, which holds 4.5:1 on every light
    // surface. The black pill and camera box keep the accents themselves.
    static QColor paleGoldInk();
    static QColor goldInk();
    static QColor paleGoldInk(bool lightMode);
    static QColor goldInk(bool lightMode);

    // True for the events that tell a widget the application's palette, and so maybe
    // the appearance, changed: the moment to read the appearance colours again.
    static bool changedBy(const QEvent* event);

    // `color` with its alpha set to `opacity`.
    static QColor withOpacity(QColor color, qreal opacity);
};
