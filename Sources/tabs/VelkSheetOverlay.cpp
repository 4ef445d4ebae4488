#include "tabs/VelkSheetOverlay.h"

#include "controls/VelkPalette.h"
#include "controls/VelkRoundedShape.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr qreal kSheetRadius = 22; // the corners of the sheets it carries
constexpr int kShadowSteps = 10;

} // namespace

VelkSheetOverlay::VelkSheetOverlay(QWidget* content, QSize size, QWidget* window)
    : QWidget(window), content_(content), size_(size)
{
    setObjectName(QStringLiteral("sheet"));
    setFocusPolicy(Qt::StrongFocus);
    content_->setParent(this);
    content_->setFixedSize(size_);
    window->installEventFilter(this);
    cover();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void VelkSheetOverlay::cover()
{
    setGeometry(parentWidget()->rect());
    content_->move((width() - size_.width()) / 2, (height() - size_.height()) / 2);
    // A soft shadow and a hairline lift the sheet off the panel, whose backdrop it shares.
    const QRectF sheet = content_->geometry();
    shadow_.clear();
    for (int i = 1; i <= kShadowSteps; ++i)
        shadow_.append(VelkRoundedShape(kSheetRadius + i).path(sheet.adjusted(-i, -i + 3, i, i + 3)));
    edge_ = VelkRoundedShape(kSheetRadius + 0.5).path(sheet.adjusted(-0.5, -0.5, 0.5, 0.5));
    restyle();
}

void VelkSheetOverlay::restyle()
{
    const bool light = VelkPalette::lightMode();
    veil_ = VelkPalette::withOpacity(Qt::black, light ? 0.10 : 0.24);
    shade_ = VelkPalette::withOpacity(Qt::black, light ? 0.025 : 0.045);
    edgeColour_ = VelkPalette::withOpacity(VelkPalette::contrast(), light ? 0.10 : 0.14);
    update();
}

bool VelkSheetOverlay::focusNextPrevChild(bool)
{
    // Tab stays on the sheet: the panel below waits for it.
    return true;
}

void VelkSheetOverlay::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (VelkPalette::changedBy(event))
        restyle();
}

void VelkSheetOverlay::dismiss()
{
    if (dismissing_)
        return;
    dismissing_ = true;
    hide();
    emit dismissed();
    deleteLater();
}

bool VelkSheetOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        cover();
    return false;
}

void VelkSheetOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    // Nothing reaches the tab below while the sheet is up.
    event->accept();
}

void VelkSheetOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }

void VelkSheetOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void VelkSheetOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }

void VelkSheetOverlay::paintEvent(QPaintEvent*)
{
    // A light veil over the window says that it waits for the sheet.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), veil_);
    for (const QPainterPath& ring : std::as_const(shadow_))
        p.fillPath(ring, shade_);
    p.setPen(QPen(edgeColour_, 1));
    p.drawPath(edge_);
}
