/*
 * Owns the panel window and moves it between its compact pill, preview and expanded frames. The
 * constructor builds the root view inside a file-drop hosting view, routes the drag callbacks
 * through a QPointer so they do nothing once the controller is gone, and starts the hover poll and
 * screen tracking. Each presentation change goes to the store, then to updateFrame, which centres
 * a frame hanging from the top of the usable area and animates the panel toward it.
 * lastPresentation_ and lastCompactSize_ record what was last laid out, so synchronizeFrame moves
 * the panel only on a real change.
 */
#include "shell/VelkWindowController.h"

#include "controls/VelkPanelMotion.h"
#include "platform/Clock.h"
#include "platform/Pointer.h"
#include "platform/WindowSystem.h"
#include "shell/VelkDisplayRateDriver.h"
#include "shell/VelkExpandedView.h"
#include "shell/VelkFileDropHostingView.h"
#include "shell/VelkPanel.h"
#include "shell/VelkPreviewView.h"
#include "shell/VelkRootView.h"
#include "store/VelkStore.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace {

// The corner radii of the root view's surfaces: pill, preview, expanded panel.
qreal outlineRadius(VelkPresentation presentation)
{
    switch (presentation) {
    case VelkPresentation::expanded: return 28;
    case VelkPresentation::preview: return 22;
    case VelkPresentation::compact: break;
    }
    return 11;
}

} // namespace

VelkWindowController::VelkWindowController(VelkStore& store, QObject* parent)
    : QObject(parent), store_(store), screens_(*store.services().screens), pointer_(*store.services().pointer),
      clock_(*store.services().clock)
{
    auto* rootView = new VelkRootView(store_);
    panel_ = std::make_unique<VelkPanel>(*store_.services().windowSystem);
    hosting_ = new VelkFileDropHostingView(rootView, panel_.get());

    const QPointer<VelkWindowController> self(this);
    hosting_->fileDragEntered = [self] {
        if (self)
            self->handleFileDragEntered();
    };
    hosting_->fileDragExited = [self] {
        if (self)
            self->handleFileDragExited();
    };
    hosting_->fileDragEnded = [self] {
        if (self)
            self->handleFileDragEnded();
    };
    // Once the controller is gone the drop is refused by returning false.
    hosting_->filesDropped = [self](const QList<QUrl>& urls) { return self && self->handleFilesDropped(urls); };

    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(hosting_);

    // Animates the panel's geometry; updateFrame sets its duration, curve and end points for each
    // move.
    frameAnimation_ = new QPropertyAnimation(panel_.get(), "geometry", this);
    animationDriver_ = std::make_unique<VelkDisplayRateDriver>();
    animationDriver_->install();

    // Active screen, notch, the pill's frame at once: what a change of screens does.
    screenChanged();
    orderFront();

    // PreciseTimer keeps the hover poll at its interval, without the coarse timer's slack.
    hoverTimer_.setTimerType(Qt::PreciseTimer);
    hoverTimer_.setInterval(hoverIntervalMs);
    connect(&hoverTimer_, &QTimer::timeout, this, &VelkWindowController::checkMouse);
    panel_->installEventFilter(this);
    // What is shown can change while the poll rests (a tap on the pill, a pin, the menu).
    for (auto signal :
         {&VelkStore::expandedChanged, &VelkStore::previewChanged, &VelkStore::pinnedChanged,
          &VelkStore::isReceivingFilesChanged, &VelkStore::openOnHoverChanged, &VelkStore::compactSizeChanged})
        connect(&store_, signal, this, &VelkWindowController::scheduleWake);
    checkMouse();

    dragExitTimer_.setSingleShot(true);
    dragExitTimer_.setInterval(dragExitMs);
    connect(&dragExitTimer_, &QTimer::timeout, this, [this] { finishFileDrag(false); });

    connect(&screens_, &platform::Screens::changed, this, &VelkWindowController::screenChanged);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &VelkWindowController::focusWindowChanged);
}

// Stops any frame animation before the panel it moves is destroyed along with the members.
VelkWindowController::~VelkWindowController() { frameAnimation_->stop(); }

VelkPresentation VelkWindowController::presentation() const
{
    return velkPresentation(store_.expanded(), store_.preview());
}

void VelkWindowController::toggle() { setExpanded(!store_.expanded()); }

void VelkWindowController::showSettings()
{
    store_.showTab(VelkTab::settings);
    detailOpenedAt_ = clock_.now();
    updateFrame(true);
    lastPresentation_ = presentation();
    orderFront();
    panel_->takeKeyboard();
}

void VelkWindowController::setExpanded(bool expanded)
{
    // Preview is always cleared first, so both expanding and collapsing leave it off.
    store_.setPreview(false);
    store_.setExpanded(expanded);
    hoverEnteredAt_.reset();
    if (expanded)
        detailOpenedAt_ = clock_.now();
    updateFrame(true);
    // Recording the presentation here keeps synchronizeFrame, run on the store's signals, from
    // moving the panel a second time.
    lastPresentation_ = presentation();
    if (expanded)
        orderFront();
}

void VelkWindowController::setPreview()
{
    // No preview is shown while the panel is expanded.
    if (store_.expanded())
        return;
    store_.showPreview();
    mouseLeftAt_.reset();
    updateFrame(true);
    lastPresentation_ = presentation();
    orderFront();
}

// Without a window manager nothing keeps the panel above other windows: raise it whenever
// it is brought forward.
void VelkWindowController::orderFront()
{
    panel_->show();
    panel_->raise();
}

std::optional<QSizeF> VelkWindowController::nativeNotchSize(const std::optional<platform::Screen>& screen)
{
    // A notch counts only with a top inset and both auxiliary top areas. The gap between the areas
    // must exceed 80 and stay under 60% of the screen width: with a width of 1512 and areas ending
    // at 660 and starting at 850, the gap is 190, which passes.
    if (!screen || !(screen->topInset > 0) || !screen->auxiliaryTopLeftArea || !screen->auxiliaryTopRightArea)
        return std::nullopt;
    const double gap = screen->auxiliaryTopRightArea->left() - screen->auxiliaryTopLeftArea->right();
    if (!(gap > 80) || !(gap < 0.6 * screen->frame.width()))
        return std::nullopt;
    return QSizeF(std::round(gap), std::round(screen->topInset));
}

QSizeF VelkWindowController::panelSize() const
{
    if (store_.expanded())
        return QSizeF(VelkExpandedView::panelSize);
    if (store_.preview())
        return QSizeF(VelkPreviewView::previewSize);
    return store_.compactSize();
}

std::optional<platform::Screen> VelkWindowController::currentScreen() const
{
    return activeScreen_ ? activeScreen_ : screens_.mainScreen();
}

void VelkWindowController::updateFrame(bool animated)
{
    const std::optional<platform::Screen> screen = currentScreen();
    if (!screen)
        return;
    const QSizeF size = panelSize();
    // Hanging from the top of the work area, growing downwards: a desktop's top bar is drawn
    // above every window and would hide the pill. With nothing reserved at the top, that
    // is the screen's own top edge.
    const QRectF area = screen->usableArea();
    // Centred horizontally on the usable area and rounded to whole points.
    const double x = std::round(area.center().x() - size.width() / 2);
    const QRectF target(x, area.top(), size.width(), size.height());
    // An animated request for the same target is ignored, so a running animation is not restarted;
    // a non-animated request always sets the geometry.
    if (animated && lastTargetFrame_ == target)
        return;
    lastTargetFrame_ = target;

    frameAnimation_->stop();
    panel_->setOutline(outlineRadius(presentation()));
    if (!animated) {
        panel_->setGeometry(target.toRect());
        return;
    }
    // Opening toward preview or expanded uses the open duration; returning to the pill uses the
    // close duration.
    const bool opening = store_.expanded() || store_.preview();
    const double seconds = opening ? VelkPanelMotion::openDuration : VelkPanelMotion::closeDuration;
    frameAnimation_->setDuration(int(std::lround(seconds * 1000)));
    frameAnimation_->setEasingCurve(VelkPanelMotion::timingFunction());
    frameAnimation_->setStartValue(panel_->geometry());
    frameAnimation_->setEndValue(target.toRect());
    frameAnimation_->start();
}

void VelkWindowController::synchronizeFrame()
{
    const VelkPresentation p = presentation();
    const QSizeF c = store_.compactSize();
    // With an unchanged presentation, only the pill follows a change of compact size. In preview
    // or expanded, the compact size is just recorded.
    if (p == lastPresentation_) {
        if (p != VelkPresentation::compact) {
            lastCompactSize_ = c;
            return;
        }
        if (c == lastCompactSize_)
            return;
    } else if (p == VelkPresentation::expanded) {
        // Expanded elsewhere (a preview card, say): the grace starts now.
        detailOpenedAt_ = clock_.now();
    }
    updateFrame(true);
    lastPresentation_ = p;
    lastCompactSize_ = c;
}

void VelkWindowController::screenChanged()
{
    // The main screen is used, else the first screen listed. With no screens, currentScreen is
    // empty too, and updateFrame does nothing.
    activeScreen_ = screens_.mainScreen();
    if (!activeScreen_) {
        const QList<platform::Screen> all = screens_.screens();
        if (!all.isEmpty())
            activeScreen_ = all.first();
    }
    if (activeScreen_)
        animationDriver_->setRefreshRate(activeScreen_->refreshRate);
    store_.setNativeNotchSize(nativeNotchSize(activeScreen_));
    // Not animated: after a screen change the panel jumps straight to its new place.
    updateFrame(false);
    // Recorded here so synchronizeFrame does not treat the current compact size as a fresh change.
    lastCompactSize_ = store_.compactSize();
    scheduleWake(); // the hot zone moved with the screen
}
