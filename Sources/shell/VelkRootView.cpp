#include "shell/VelkRootView.h"

#include "controls/VelkTopAttachedShape.h"
#include "store/VelkStore.h"

#include <QMouseEvent>
#include <QPainter>

VelkRootView::VelkRootView(VelkStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    const auto refresh = [this] { update(); };
    connect(&store_, &VelkStore::expandedChanged, this, refresh);
    connect(&store_, &VelkStore::previewChanged, this, refresh);
    connect(&store_, &VelkStore::compactWidthChanged, this, refresh);
    connect(&store_, &VelkStore::nativeNotchSizeChanged, this, refresh);
}

QRectF VelkRootView::surface() const
{
    const QSizeF size = store_.expanded() ? QSizeF(684, 435) : store_.preview() ? QSizeF(820, 165) : store_.compactSize();
    return QRectF((width() - size.width()) / 2, 0, size.width(), size.height());
}

void VelkRootView::paintEvent(QPaintEvent*)
{
    const qreal radius = store_.expanded() ? 28 : store_.preview() ? 22 : 11;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(VelkTopAttachedShape(radius).path(surface()), Qt::black);
}

void VelkRootView::mousePressEvent(QMouseEvent* event)
{
    if (!store_.expanded() && !store_.preview() && VelkTopAttachedShape(11).path(surface()).contains(event->position()))
        store_.showPreview();
}
