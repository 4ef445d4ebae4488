#pragma once

#include <QPalette>
#include <QProxyStyle>

// The panel's glass look for the stock controls every view and pop-up uses: combo boxes
// and their lists, sliders, spin and time fields, scroll bars, tooltips and menus. Built
// on Fusion, so it looks the same on every desktop; the colours come from VelkPalette at
// each draw, so a switch between light and dark shows at the next repaint. Menus and
// tooltips read in the language's direction. Installed once for the application.
class VelkStyle : public QProxyStyle {
    Q_OBJECT
public:
    VelkStyle();

    // Makes a new VelkStyle the application's style.
    static void install();

    // The colours of the stock controls for the appearance shown now: fields and pop-ups
    // in the panel's colour, texts in ivory and muted, the selection in gold.
    static QPalette glassPalette();

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
