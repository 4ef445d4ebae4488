#pragma once

#include <QPainterPath>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <initializer_list>

class QLabel;
class VelkSectionHeading;

// --- texts of the settings rows ---

// "186 × 38 pt": the notch's width and height, fractions dropped, in the chosen language.
QString settingsNotchText(const QSizeF& notch);
// "240 pt" in the chosen language.
QString settingsCompactWidthText(qint64 width);
// "0.4 s": one decimal and a full stop in every language.
QString settingsCloseDelayText(double seconds);
// The software-updates row's detail, which says whether updates can be checked.
QString settingsUpdatesDetail(bool hasUpdater);

// A slider's whole positions first…last standing for the values position × numerator /
// denominator: 20…34 × 10 for widths 200…340 in steps of 10, 2…20 ÷ 10 for 0.2…2.0 s.
struct VelkSliderScale {
    int first;
    int last;
    int numerator;
    int denominator;

    // The position nearest `value`, kept within the slider.
    int position(double value) const;
    double value(int position) const;
};
inline constexpr VelkSliderScale compactWidthScale{20, 34, 10, 1};
inline constexpr VelkSliderScale closeDelayScale{2, 20, 1, 10};

// --- pieces of the settings card ---

// A hairline between groups of rows.
class VelkSettingsDivider : public QWidget {
    Q_OBJECT
public:
    explicit VelkSettingsDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The card the rows stand on: the liquid card surface with radius 16, a faint edge laid
// inside its border and 14 of padding.
class VelkSettingsCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal radius = 16;
    static constexpr int padding = 14;
    static constexpr int spacing = 11;

    explicit VelkSettingsCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPainterPath edge_;
};

// A row: the label, a flexible space of at least 8 and the controls at the trailing
// edge, 8 apart, centred on one line. Named `name`.
QWidget* velkSettingsRow(const QString& name, VelkSectionHeading* label, std::initializer_list<QWidget*> controls,
                         QWidget* parent);
