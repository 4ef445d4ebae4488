/*
 * Formats the numbers the settings rows show and maps slider positions to values and back. Also
 * supplies the drawn pieces of the settings card: a divider line, the card's inset edge and a
 * helper that lays out one labelled row of controls. The card rebuilds its edge path on each
 * resize and only draws that path when painted.
 */
#include "tabs/VelkSettingsRows.h"

#include "controls/VelkFont.h"
#include "controls/VelkPalette.h"
#include "controls/VelkRoundedShape.h"
#include "controls/VelkSectionHeading.h"
#include "store/VelkLanguage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

QString settingsNotchText(const QSizeF& notch)
{
    // qint64() drops fractions toward zero: 185.7 × 37.9 shows as 185 × 37 pt.
    return VelkLanguage::formatted(QStringLiteral("%lld × %lld pt"), {qint64(notch.width()), qint64(notch.height())});
}

QString settingsCompactWidthText(qint64 width) { return VelkLanguage::formatted(QStringLiteral("%lld pt"), {width}); }

QString settingsCloseDelayText(double seconds)
{
    // Formatted apart from any locale: the text is shown as it is.
    return QString::asprintf("%.1f s", seconds);
}

QString settingsUpdatesDetail(bool hasUpdater)
{
    return hasUpdater ? QStringLiteral("Check for new versions of Tavrholm Velk")
                      : QStringLiteral("Configure the signed update feed to enable updates");
}

int VelkSliderScale::position(double v) const
{
    if (std::isnan(v))
        return first;
    // With compactWidthScale, 243 gives 24.3, which rounds to 24, and value(24) is 240; 500 gives
    // 50, which is clamped to 34. With closeDelayScale, 0.37 s gives 3.7, which rounds to 4, that
    // is 0.4 s.
    const double exact = v * denominator / numerator;
    return int(std::clamp<double>(std::round(exact), first, last));
}

double VelkSliderScale::value(int position) const { return double(position) * numerator / denominator; }

// --- VelkSettingsDivider ---

VelkSettingsDivider::VelkSettingsDivider(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("divider"));
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VelkSettingsDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The desktop's separator line, with the palette's contrast laid over it.
    p.fillRect(rect(), VelkPalette::withOpacity(VelkPalette::contrast(), 0.1));
    // Stacked, the two fills cover about 17 % of the contrast colour (1 − 0.9 × 0.92).
    p.fillRect(rect(), VelkPalette::withOpacity(VelkPalette::contrast(), 0.08));
}

// --- VelkSettingsCard ---

VelkSettingsCard::VelkSettingsCard(QWidget* parent) : QWidget(parent) {}

void VelkSettingsCard::resizeEvent(QResizeEvent*)
{
    // Stroked inside the border: the line's outer edge lies on the outline.
    constexpr qreal lineWidth = 0.75;
    const qreal inset = lineWidth / 2;
    // With lineWidth 0.75, the inset is 0.375 and the corner radius 15.625, so the curve stays
    // parallel to the outline. The pen in paintEvent() must keep the same width.
    edge_ = VelkRoundedShape(radius - inset).path(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

void VelkSettingsCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(VelkPalette::withOpacity(VelkPalette::contrast(), 0.075), 0.75));
    p.setBrush(Qt::NoBrush);
    p.drawPath(edge_);
}

QWidget* velkSettingsRow(const QString& name, VelkSectionHeading* label, std::initializer_list<QWidget*> controls,
                         QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    label->setParent(row);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The label takes what is left; at least the spacing keeps it off the controls.
    line->setSpacing(8);
    // Stretch 1 on the label and 0 on each control pushes the controls to the trailing edge. The
    // row becomes the parent of the label and of every control.
    line->addWidget(label, 1);
    for (QWidget* control : controls) {
        control->setParent(row);
        line->addWidget(control, 0, Qt::AlignVCenter);
    }
    return row;
}
