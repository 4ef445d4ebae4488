#include "shell/VelkPreviewView.h"

#include "controls/VelkLiquidBackdrop.h"
#include "controls/VelkTopAttachedShape.h"
#include "store/VelkStore.h"

namespace {

constexpr qreal kCornerRadius = 22;

} // namespace

VelkPreviewView::VelkPreviewView(VelkStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("VelkPreviewView"));
    setFixedSize(previewWidth, previewHeight);
    backdrop_ = new VelkLiquidBackdrop(VelkTopAttachedShape(kCornerRadius), store_.isLight(), this);
    backdrop_->setGeometry(rect());
}

void VelkPreviewView::setLight(bool isLight) { backdrop_->setLight(isLight); }
