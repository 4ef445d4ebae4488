// The pointer poll, the open and close timing, and file drags.
#include "shell/VelkWindowController.h"

#include "platform/Clock.h"
#include "platform/Pointer.h"
#include "shell/VelkPanel.h"
#include "store/VelkStore.h"
#include "tabs/VelkFileDragOut.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kOpenDwellMs = 75;
constexpr qint64 kGraceAfterExpandingMs = 650;

// Screen space grows downwards: the hot zone reaches from a little above the top edge
// down to its depth.
constexpr double kHotZoneMarginWithNotch = 28;
constexpr double kHotZoneMarginWithoutNotch = 14;
constexpr double kHotZoneMinimumDepth = 47;
constexpr double kHotZoneDepthBelowPill = 9;
constexpr double kHotZoneOvershoot = 8;
constexpr double kPanelZoneSideways = 14;
constexpr double kPanelZoneUpAndDown = 18;
constexpr double kDragEndMargin = 6;

bool inside(const QRectF& r, const QPointF& p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

double secondsBetween(const QDateTime& from, const QDateTime& to) { return double(from.msecsTo(to)) / 1000.0; }

} // namespace

void VelkWindowController::checkMouse()
{
    // A file drag, into the panel or out of it, suspends hovering and closing; the close
    // delay counts from its end.
    if (store_.isReceivingFiles() || VelkFileDragOut::instance().inProgress()) {
        mouseLeftAt_.reset();
        hoverEnteredAt_.reset();
        synchronizeFrame();
        return;
    }

    const std::optional<platform::Screen> screen = currentScreen();
    if (!screen)
        return;
    const QPointF p = pointer_.location();
    const QSizeF c = store_.compactSize();
    const bool hasNotch = store_.nativeNotchSize().has_value();
    const QRectF& frame = screen->frame;
    const QDateTime now = clock_.now();

    // The hot zone is tied to the notch: the top centre of the screen and the pill's size.
    const double margin = hasNotch ? kHotZoneMarginWithNotch : kHotZoneMarginWithoutNotch;
    const bool inHotZone = std::abs(p.x() - frame.center().x()) <= c.width() * 0.5 + margin &&
                           p.y() <= frame.top() + std::max(c.height() + kHotZoneDepthBelowPill, kHotZoneMinimumDepth) &&
                           p.y() >= frame.top() - kHotZoneOvershoot;
    // The panel zone is tied to the panel's frame as it is now, mid-animation included.
    const QRectF panelZone =
        QRectF(panel_->geometry())
            .adjusted(-kPanelZoneSideways, -kPanelZoneUpAndDown, kPanelZoneSideways, kPanelZoneUpAndDown);
    const bool open = store_.expanded() || store_.preview();

    if (store_.openOnHover() && inHotZone) {
        if (!open) {
            if (!hoverEnteredAt_)
                hoverEnteredAt_ = now;
            if (hoverEnteredAt_->msecsTo(now) >= kOpenDwellMs)
                setPreview();
        }
    } else {
        hoverEnteredAt_.reset();
        const bool kept = (open && inside(panelZone, p)) || store_.pinned();
        if (!kept) {
            if (!open) {
                synchronizeFrame();
                return;
            }
            if (store_.expanded() && detailOpenedAt_ && detailOpenedAt_->msecsTo(now) < kGraceAfterExpandingMs) {
                mouseLeftAt_.reset();
                synchronizeFrame();
                return;
            }
            if (!mouseLeftAt_)
                mouseLeftAt_ = now;
            if (secondsBetween(*mouseLeftAt_, now) >= store_.secondsSinceHover())
                closeToPill(); // mouseLeftAt stays until the pointer is back or the preview opens
            synchronizeFrame();
            return;
        }
    }

    // At the notch, inside the open panel, or pinned.
    mouseLeftAt_.reset();
    if (store_.pinned() && !store_.expanded() && !store_.preview())
        setPreview();
    synchronizeFrame();
}

void VelkWindowController::closeToPill()
{
    store_.setPreview(false);
    store_.setExpanded(false);
    hoverEnteredAt_.reset();
    updateFrame(true);
    lastPresentation_ = presentation();
}

void VelkWindowController::handleFileDragEntered()
{
    dragExitTimer_.stop();
    if (store_.isReceivingFiles())
        return;
    autoOpenedForFileDrag_ = !store_.expanded();
    store_.setIsReceivingFiles(true);
    store_.setSelectedTab(VelkTab::shelf);
    store_.setPreview(false);
    mouseLeftAt_.reset();
    if (store_.expanded())
        return;
    store_.setPreview(false);
    store_.setExpanded(true);
    updateFrame(false);
    lastPresentation_ = 2;
    orderFront();
}

void VelkWindowController::handleFileDragExited() { dragExitTimer_.start(); }

void VelkWindowController::handleFileDragEnded()
{
    dragExitTimer_.stop();
    finishFileDrag(true);
}

void VelkWindowController::finishFileDrag(bool force)
{
    dragExitTimer_.stop();
    if (!store_.isReceivingFiles())
        return;
    const QRectF zone =
        QRectF(panel_->geometry()).adjusted(-kDragEndMargin, -kDragEndMargin, kDragEndMargin, kDragEndMargin);
    if (inside(zone, pointer_.location())) {
        if (!force)
            return; // still at the panel's edge
        store_.setIsReceivingFiles(false);
    } else {
        store_.setIsReceivingFiles(false);
        if (autoOpenedForFileDrag_ && !store_.pinned())
            closeToPill();
    }
    autoOpenedForFileDrag_ = false;
}

bool VelkWindowController::handleFilesDropped(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo::exists(path))
            paths.append(path);
    }
    if (paths.isEmpty())
        return false;
    dragExitTimer_.stop();
    store_.addFiles(paths);
    store_.setSelectedTab(VelkTab::shelf);
    store_.setIsReceivingFiles(false);
    autoOpenedForFileDrag_ = false;
    mouseLeftAt_.reset();
    if (!store_.expanded())
        setExpanded(true);
    detailOpenedAt_ = clock_.now();
    return true;
}
