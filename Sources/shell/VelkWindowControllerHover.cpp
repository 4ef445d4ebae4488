// The pointer poll and when it rests, the open and close timing, and file drags.
#include "shell/VelkWindowController.h"

#include "platform/Clock.h"
#include "platform/LogCategories.h"
#include "platform/Pointer.h"
#include "shell/VelkPanel.h"
#include "store/VelkStore.h"
#include "tabs/VelkFileDragOut.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QToolTip>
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
constexpr double kMenuZoneMargin = 6;

bool inside(const QRectF& r, const QPointF& p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

double secondsBetween(const QDateTime& from, const QDateTime& to) { return double(from.msecsTo(to)) / 1000.0; }

} // namespace

void VelkWindowController::checkMouse()
{
    applyHoverRules();
    followPointer();
}

// The hot zone is tied to the notch: the top centre of the work area and the pill's size.
// Its edges belong to it.
std::optional<QRectF> VelkWindowController::hotZone() const
{
    const std::optional<platform::Screen> screen = currentScreen();
    if (!screen)
        return std::nullopt;
    const QSizeF c = store_.compactSize();
    const double margin = store_.nativeNotchSize() ? kHotZoneMarginWithNotch : kHotZoneMarginWithoutNotch;
    const QRectF area = screen->usableArea();
    const double halfWidth = c.width() * 0.5 + margin;
    const double depth = std::max(c.height() + kHotZoneDepthBelowPill, kHotZoneMinimumDepth);
    return QRectF(QPointF(area.center().x() - halfWidth, area.top() - kHotZoneOvershoot),
                  QPointF(area.center().x() + halfWidth, area.top() + depth));
}

QList<QRectF> VelkWindowController::restingWatchAreas() const
{
    const std::optional<QRectF> zone = hotZone();
    if (!zone)
        return {};
    // The zone's edges count: the areas reach one pixel past them.
    const QRectF z = zone->adjusted(0, 0, 1, 1);
    const QRectF pill = lastTargetFrame_.value_or(QRectF()).intersected(z);
    if (pill.isEmpty())
        return {z};
    QList<QRectF> ring;
    const auto add = [&](const QRectF& r) {
        if (r.width() > 0 && r.height() > 0)
            ring.append(r);
    };
    add(QRectF(QPointF(z.left(), z.top()), QPointF(z.right(), pill.top())));           // above
    add(QRectF(QPointF(z.left(), pill.top()), QPointF(pill.left(), pill.bottom())));   // left
    add(QRectF(QPointF(pill.right(), pill.top()), QPointF(z.right(), pill.bottom()))); // right
    add(QRectF(QPointF(z.left(), pill.bottom()), QPointF(z.right(), z.bottom())));     // below
    return ring;
}

// While the pill alone is shown, nothing is pinned, no drag is going on and no dwell has
// begun, every poll would find the pointer away and change nothing: the poll rests until
// the pointer comes into the hot zone. Hover opening off, only a change of the store can
// open anything.
void VelkWindowController::followPointer()
{
    const bool resting = !store_.expanded() && !store_.preview() && !store_.pinned() && !store_.isReceivingFiles() &&
                         !VelkFileDragOut::instance().inProgress() && !hoverEnteredAt_ && !dragExitTimer_.isActive() &&
                         !popUpShown();
    if (resting) {
        const QPointer<VelkWindowController> self(this);
        const QList<QRectF> areas = store_.openOnHover() ? restingWatchAreas() : QList<QRectF>();
        if (pointer_.watchForEntering(areas, [self] {
                if (self)
                    self->wake();
            })) {
            watchingPointer_ = !areas.isEmpty();
            hoverTimer_.stop();
            return;
        }
    } else if (watchingPointer_) {
        pointer_.watchForEntering({}, {});
        watchingPointer_ = false;
    }
    if (!hoverTimer_.isActive())
        hoverTimer_.start();
}

void VelkWindowController::wake()
{
    wakePending_ = false;
    if (!hoverTimer_.isActive())
        checkMouse();
}

void VelkWindowController::scheduleWake()
{
    if (wakePending_ || hoverTimer_.isActive())
        return;
    wakePending_ = true;
    QMetaObject::invokeMethod(this, &VelkWindowController::wake, Qt::QueuedConnection);
}

// The pointer on the panel itself: under XWayland the only place it is seen. A right
// click that no view in the open preview or panel took asks for the menu; the pill asks
// for it itself, from inside its outline.
bool VelkWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != panel_.get())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::DragEnter: wake(); break;
    case QEvent::ContextMenu:
        if (presentation() == VelkPresentation::compact)
            break;
        qCDebug(platform::hoverLog) << "right click on the open panel at"
                                    << static_cast<QContextMenuEvent*>(event)->globalPos();
        emit menuRequested(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

bool VelkWindowController::popUpShown()
{
    return QApplication::activePopupWidget() || QApplication::activeModalWidget() || QToolTip::isVisible();
}

// The panel takes the keyboard first: where the desktop routes keys only to its focused
// window (XWayland), the menu's own grab does not bring it Escape.
void VelkWindowController::popUpMenu(QMenu& menu, const QPoint& globalPosition)
{
    qCDebug(platform::hoverLog) << "menu at" << globalPosition;
    menu_ = &menu;
    menuAskedAt_ = globalPosition;
    menuLeftAt_.reset();
    panel_->takeKeyboard();
    menu.popup(globalPosition);
    wake();
}

// A click elsewhere that Velk never sees still moves the focus away from it.
void VelkWindowController::focusWindowChanged(QWindow* focused)
{
    if (!focused && menu_ && menu_->isVisible()) {
        qCDebug(platform::hoverLog, "menu closed: the focus left Velk");
        menu_->close();
    }
}

// Off the menu and off the panel for the close delay, the menu goes: the pointer may never
// come back to close it by a click. Where it was asked for counts as on it: a menu asked for
// from a tray icon in a bar sits beside the bar, and the pointer resting on the icon keeps it.
void VelkWindowController::followMenu(const QPointF& p, const QRectF& panelZone, const QDateTime& now)
{
    if (!menu_ || !menu_->isVisible()) {
        menuLeftAt_.reset();
        return;
    }
    const auto zoneAround = [](const QRectF& r) {
        return r.adjusted(-kMenuZoneMargin, -kMenuZoneMargin, kMenuZoneMargin, kMenuZoneMargin);
    };
    const QRectF menuZone = zoneAround(QRectF(menu_->geometry()));
    const QRectF askedZone = zoneAround(QRectF(menuAskedAt_, QSizeF(1, 1)));
    if (inside(menuZone, p) || inside(askedZone, p) || inside(panelZone, p)) {
        menuLeftAt_.reset();
        return;
    }
    if (!menuLeftAt_)
        menuLeftAt_ = now;
    if (secondsBetween(*menuLeftAt_, now) >= store_.secondsSinceHover()) {
        menuLeftAt_.reset();
        qCDebug(platform::hoverLog) << "menu closed: the pointer was away from it, last at" << p;
        menu_->close();
    }
}

void VelkWindowController::applyHoverRules()
{
    // A file drag, into the panel or out of it, suspends hovering and closing; the close
    // delay counts from its end.
    if (store_.isReceivingFiles() || VelkFileDragOut::instance().inProgress()) {
        mouseLeftAt_.reset();
        hoverEnteredAt_.reset();
        synchronizeFrame();
        return;
    }

    // Measured from where the pill hangs: its overshoot then lies over a top bar's edge.
    const std::optional<QRectF> zone = hotZone();
    if (!zone)
        return;
    const QPointF p = pointer_.location();
    const QDateTime now = clock_.now();
    const bool inHotZone =
        p.x() >= zone->left() && p.x() <= zone->right() && p.y() <= zone->bottom() && p.y() >= zone->top();
    // The panel zone is tied to the panel's frame as it is now, mid-animation included.
    const QRectF panelZone =
        QRectF(panel_->geometry())
            .adjusted(-kPanelZoneSideways, -kPanelZoneUpAndDown, kPanelZoneSideways, kPanelZoneUpAndDown);
    const bool open = store_.expanded() || store_.preview();
    followMenu(p, panelZone, now);

    if (store_.openOnHover() && inHotZone) {
        if (!open) {
            if (!hoverEnteredAt_)
                hoverEnteredAt_ = now;
            if (hoverEnteredAt_->msecsTo(now) >= kOpenDwellMs) {
                qCDebug(platform::hoverLog) << "preview: the pointer rested at" << p;
                setPreview();
            }
        }
    } else {
        hoverEnteredAt_.reset();
        // Velk's own pop-ups hold it open: the close delay counts from the last one closing.
        const bool kept = (open && inside(panelZone, p)) || store_.pinned() || popUpShown();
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
            if (secondsBetween(*mouseLeftAt_, now) >= store_.secondsSinceHover()) {
                qCDebug(platform::hoverLog) << "closed: the pointer was away, last at" << p;
                closeToPill();
            } // mouseLeftAt stays until the pointer is back or the preview opens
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
    lastPresentation_ = VelkPresentation::expanded;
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
