#include "controls/VelkOneLineText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace {

// Read by a screen reader as a label: its whole text, also where the line is cut short.
class VelkOneLineTextAccessible : public QAccessibleWidget {
public:
    explicit VelkOneLineTextAccessible(VelkOneLineText* line) : QAccessibleWidget(line, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<VelkOneLineText*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* oneLineTextAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("VelkOneLineText"))
        return new VelkOneLineTextAccessible(static_cast<VelkOneLineText*>(object));
    return nullptr;
}

} // namespace

VelkOneLineText::VelkOneLineText(QWidget* parent) : QWidget(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(oneLineTextAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    measure();
}

void VelkOneLineText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    measure();
    elide();
}

void VelkOneLineText::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

QSize VelkOneLineText::sizeHint() const { return {fullWidth_, fontMetrics().height()}; }

QSize VelkOneLineText::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void VelkOneLineText::measure()
{
    // Whole pixels up from the exact advance, so the text fits the width it asks for.
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_)));
    if (width == fullWidth_)
        return;
    fullWidth_ = width;
    updateGeometry();
}

void VelkOneLineText::elide()
{
    // Given the width it asked for, the whole text shows (the eliding's own measure may
    // differ from the advance in the last fraction of a pixel).
    const QString shown =
        fullWidth_ <= width() ? text_ : QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, width());
    if (shown == shown_)
        return;
    shown_ = shown;
    update();
}

void VelkOneLineText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measure();
        elide();
    }
}

void VelkOneLineText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elide();
}

void VelkOneLineText::paintEvent(QPaintEvent*)
{
    if (shown_.isEmpty())
        return;
    QPainter p(this);
    // Each text runs in its own direction (a track title may be Arabic in an English
    // pill, a count English in an Arabic one) and starts at the leading edge.
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    p.setPen(color_);
    p.drawText(rect(), int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter)), shown_);
}
