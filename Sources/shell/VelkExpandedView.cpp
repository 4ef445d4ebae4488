/*
 * Builds the expanded panel as a fixed-size column laid over a glass backdrop, with a gradient
 * stroke raised above every band. The store's selected tab decides which view lives in the tab
 * host: the coalescer runs refresh after selectedTabChanged, and refresh hands the tab to showTab,
 * which deletes the old view and builds the new one. A tab bar's tabChosen sets a one-shot flag,
 * so only the refresh that follows a button choice fades the new view in; other changes of the
 * selected tab swap it at once. Each resize rebuilds the outline path that decides which mouse
 * presses the panel keeps.
 */
#include "shell/VelkExpandedView.h"

#include "controls/VelkLiquidBackdrop.h"
#include "controls/VelkPalette.h"
#include "controls/VelkTopAttachedShape.h"
#include "shell/VelkExpandedBands.h"
#include "shell/VelkSurfaceWidgets.h"
#include "shell/VelkTabBar.h"
#include "shell/VelkTabViews.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkStore.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

constexpr int kTabBarHeight = 38;
constexpr int kTabBarGap = 7;
constexpr int kTabTopPadding = 14;
constexpr int kTabBottomPadding = 10;
constexpr qreal kOutlineStrokeWidth = 0.85;
constexpr int kTabFadeMs = 170;

// The hairline between the tab bar and the tab view.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("divider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), VelkPalette::withOpacity(VelkPalette::contrast(), 0.085));
    }
};

} // namespace

std::array<QColor, 3> VelkExpandedView::strokeColours(bool lightMode)
{
    // Index 0 is the gradient's top-left stop, 1 its middle and 2 its bottom-right; only the
    // middle hairline depends on lightMode, while the two golds are the same in both modes.
    return {VelkPalette::withOpacity(VelkPalette::paleGold(), 0.34),
            VelkPalette::withOpacity(VelkPalette::contrast(lightMode), 0.08),
            VelkPalette::withOpacity(VelkPalette::gold(), 0.19)};
}

VelkExpandedView::VelkExpandedView(VelkStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("expandedSurface"));
    setFixedSize(panelSize);
    // Created first, so the children made after it stack above it; it covers the whole panel here
    // and again in resizeEvent.
    backdrop_ = new VelkLiquidBackdrop(VelkTopAttachedShape(cornerRadius), store_.isLight(), this);
    backdrop_->setGeometry(rect());

    header_ = new VelkExpandedHeader(store_, this);
    tabBar_ = new VelkTabBar(store_, this);
    tabBar_->setFixedHeight(kTabBarHeight);
    // Only a tab button sets the flag, and refresh clears it, so a tab change that comes from
    // elsewhere in the store shows without the fade.
    connect(tabBar_, &VelkTabBar::tabChosen, this, [this] { animateNext_ = true; });
    auto* divider = new Divider(this);
    tabHost_ = new QWidget(this);
    tabHost_->setObjectName(QStringLiteral("tabHost"));
    tabHost_->setFixedSize(tabViewSize);
    footer_ = new VelkExpandedFooter(store_, this);

    // The heights add up to the panel's 435: header 70, tab bar 38, gap 7, divider 1, padding 14,
    // tab view 263, padding 10 and footer 32.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addWidget(tabBar_);
    column->addSpacing(kTabBarGap);
    auto* dividerRow = new QHBoxLayout;
    // The divider is inset by the same side margin the other bands use, so it lines up with their
    // content.
    dividerRow->setContentsMargins(VelkExpandedView::sidePadding, 0, VelkExpandedView::sidePadding, 0);
    dividerRow->addWidget(divider);
    column->addLayout(dividerRow);
    column->addSpacing(kTabTopPadding);
    // Fixed at tabViewSize and centred, so 640 wide in a 684-wide panel leaves 22 on each side,
    // the same as sidePadding.
    column->addWidget(tabHost_, 0, Qt::AlignHCenter);
    column->addSpacing(kTabBottomPadding);
    column->addWidget(footer_);

    stroke_ = new VelkSurfaceStroke(
        VelkTopAttachedShape(cornerRadius),
        [](const QRectF& r) {
            QLinearGradient gradient(r.topLeft(), r.bottomRight());
            // The colours are looked up from the palette's current mode each time the brush is
            // built, not captured when the panel is constructed.
            const auto colours = strokeColours(VelkPalette::lightMode());
            gradient.setColorAt(0, colours[0]);
            gradient.setColorAt(0.5, colours[1]);
            gradient.setColorAt(1, colours[2]);
            return QBrush(gradient);
        },
        kOutlineStrokeWidth, this);
    stroke_->setGeometry(rect());
    // Raised so the outline is drawn over the header, the tabs and the footer.
    stroke_->raise();

    coalescer_ = new RefreshCoalescer([this] { refresh(); }, this);
    coalescer_->watch(&store_, &VelkStore::selectedTabChanged);
    // The first view is built directly and without the fade; this also sets shownTab_ before any
    // refresh compares against it.
    showTab(store_.selectedTab(), false);
}

void VelkExpandedView::setLight(bool isLight) { backdrop_->setLight(isLight); }

void VelkExpandedView::refresh()
{
    const bool animated = animateNext_;
    // The flag is read and then cleared, so one button choice fades exactly one view.
    animateNext_ = false;
    // The tab chosen again keeps its view as it is.
    if (store_.selectedTab() != shownTab_ || !tabView_)
        showTab(store_.selectedTab(), animated);
}

void VelkExpandedView::showTab(VelkTab tab, bool animated)
{
    // The leaving tab's view goes at once: a camera or a timer of its own stops with it.
    delete tabView_.data();
    shownTab_ = tab;
    // The new view is parented to tabHost_, which has no layout of its own.
    QWidget* view = makeTabView(tab, store_, store_.media(), tabHost_);
    // A name the view gives itself is kept; only an unnamed view is called "tabView".
    view->setObjectName(view->objectName().isEmpty() ? QStringLiteral("tabView") : view->objectName());
    view->setProperty("tabView", true);
    // Placed by hand to fill the 640 × 263 host, because no layout positions it.
    view->setGeometry(tabHost_->rect());
    // tabView_ is a QPointer, so if the view is destroyed elsewhere it turns null and the next
    // refresh rebuilds it even when the tab is unchanged.
    tabView_ = view;
    if (animated) {
        auto* effect = new QGraphicsOpacityEffect(view);
        // Opacity starts at 0 before the view is shown, so its first frame is invisible.
        effect->setOpacity(0);
        view->setGraphicsEffect(effect);
        // The animation is parented to the view, so deleting the view mid-fade takes the animation
        // with it; DeleteWhenStopped frees it after its 170 ms otherwise.
        auto* fade = new QPropertyAnimation(effect, "opacity", view);
        fade->setObjectName(QStringLiteral("tabFade"));
        fade->setDuration(kTabFadeMs);
        fade->setEasingCurve(QEasingCurve::InOutQuad);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // Settled, the view draws straight, without the effect's offscreen pass.
        connect(fade, &QAbstractAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // A child created after its parent is already visible stays hidden until it is shown
    // explicitly.
    view->show();
}

void VelkExpandedView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    backdrop_->setGeometry(rect());
    stroke_->setGeometry(rect());
    // The outline is rebuilt for the new size because mousePressEvent tests presses against it.
    outline_ = VelkTopAttachedShape(cornerRadius).path(QRectF(rect()));
}

void VelkExpandedView::mousePressEvent(QMouseEvent* event)
{
    // Beyond the rounded corners the click is for whatever lies behind.
    if (!outline_.contains(event->position()))
        event->ignore();
}
