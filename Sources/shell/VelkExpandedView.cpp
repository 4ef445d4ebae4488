#include "shell/VelkExpandedView.h"

#include "controls/VelkLiquidBackdrop.h"
#include "controls/VelkTopAttachedShape.h"
#include "store/VelkStore.h"

namespace {

constexpr qreal kCornerRadius = 28;

} // namespace

VelkExpandedView::VelkExpandedView(VelkStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("expandedSurface"));
    setFixedSize(panelWidth, panelHeight);
    backdrop_ = new VelkLiquidBackdrop(VelkTopAttachedShape(kCornerRadius), store_.isLight(), this);
    backdrop_->setGeometry(rect());
}

void VelkExpandedView::setLight(bool isLight) { backdrop_->setLight(isLight); }
