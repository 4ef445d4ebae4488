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
#include <vector>

QString velkFormatNumbers(const QString& format, std::initializer_list<qint64> numbers)
{
    const std::vector<qint64> values(numbers);
    static const QString kLld = QStringLiteral("lld");
    QString out;
    out.reserve(format.size() + 8);
    size_t next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // "%lld" or "%<n>$lld"
        qsizetype j = i + 1;
        size_t index = next;
        if (format[j].isDigit()) {
            qsizetype k = j;
            while (k < format.size() && format[k].isDigit())
                ++k;
            if (k < format.size() && format[k] == u'$') {
                index = format.mid(j, k - j).toULongLong() - 1;
                j = k + 1;
            }
        }
        if (format.mid(j, 3) == kLld && index < values.size()) {
            out += QString::number(values[index]);
            if (index == next)
                ++next;
            i = j + 2;
        } else {
            out += format[i]; // not a placeholder this knows: kept as written
        }
    }
    return out;
}

QString settingsNotchText(const QSizeF& notch)
{
    return velkFormatNumbers(VelkLanguage::text(QStringLiteral("%lld × %lld pt")),
                             {qint64(notch.width()), qint64(notch.height())});
}

QString settingsCompactWidthText(qint64 width)
{
    return velkFormatNumbers(VelkLanguage::text(QStringLiteral("%lld pt")), {width});
}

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
    p.fillRect(rect(), VelkPalette::withOpacity(VelkPalette::contrast(), 0.08));
}

// --- VelkSettingsCard ---

VelkSettingsCard::VelkSettingsCard(QWidget* parent) : QWidget(parent) {}

void VelkSettingsCard::resizeEvent(QResizeEvent*)
{
    // Stroked inside the border: the line's outer edge lies on the outline.
    constexpr qreal lineWidth = 0.75;
    const qreal inset = lineWidth / 2;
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
    line->addWidget(label, 1);
    for (QWidget* control : controls) {
        control->setParent(row);
        line->addWidget(control, 0, Qt::AlignVCenter);
    }
    return row;
}
