#pragma once

#include "platform/Screens.h"
#include "shell/VelkPresentation.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

class QMenu;
class QPropertyAnimation;
class QWindow;
class VelkDisplayRateDriver;
class VelkFileDropHostingView;
class VelkPanel;
class VelkStore;

namespace platform {
class Clock;
class Pointer;
} // namespace platform

// Owner of the notch panel. Builds the root view into the drop-taking hosting view inside
// the panel, finds the notch of the active screen, and keeps the panel's frame on what the
// store shows (pill, live preview or expanded panel), centred on the top of the screen's
// work area and hanging from it, animated with the panel motion. A poll of the pointer
// every 0.065 s opens the preview at the notch and closes what is open once the pointer has
// been away for the close delay; file drags expand the panel on the Shelf tab.
//
// The poll runs only while something is going on: while the pill alone is shown and the
// pointer is elsewhere it stops, and the window system tells when the pointer comes into
// the hot zone (or onto the panel), which starts it again from that moment. Where the
// window system cannot tell, it runs all the time.
//
// Screens, the pointer, the window system and the clock come from the store's services.
// Main thread only.
class VelkWindowController final : public QObject {
    Q_OBJECT

public:
    explicit VelkWindowController(VelkStore& store, QObject* parent = nullptr);
    ~VelkWindowController() override;

    // Opens the expanded panel when it is not open (also from the preview), else closes
    // it to the pill.
    void toggle();
    // Opens the expanded panel on the Settings tab and gives it the keyboard focus.
    void showSettings();
    void setExpanded(bool expanded);

    // Opens the live preview unless the panel is expanded.
    void setPreview();
    // Follows presentation and pill-size changes made elsewhere (the root view's buttons,
    // the activity wings, the settings); runs at the end of every poll.
    void synchronizeFrame();
    void updateFrame(bool animated);
    // The screens changed: choose the active screen again, find its notch, move at once.
    void screenChanged();

    // The camera notch of `screen`: the gap between its two top areas, when it is wider
    // than 80 and narrower than 0.6 of the screen, by the top inset; both rounded.
    static std::optional<QSizeF> nativeNotchSize(const std::optional<platform::Screen>& screen);

    // One poll of the pointer (run by the hover timer); then starts or stops the poll.
    void checkMouse();
    // The pointer came to the notch or the panel, or the store changed what is shown:
    // polls at once unless the poll is running anyway.
    void wake();
    // Where the pointer is watched for while the poll rests: the hot zone, but for the
    // pill's own frame, whose window tells of the pointer itself.
    QList<QRectF> restingWatchAreas() const;

    // Shows `menu` at `globalPosition` for the panel: like every pop-up of Velk it holds the
    // panel open, and it closes once the pointer has been off it and off the panel for the
    // close delay, or when the focus leaves Velk, so it also goes where clicks elsewhere
    // never reach it (XWayland). The panel takes the keyboard for it (Escape).
    void popUpMenu(QMenu& menu, const QPoint& globalPosition);
    // A menu, list, tool tip or dialog of Velk's is shown.
    static bool popUpShown();

    // The hosting view's drag callbacks.
    void handleFileDragEntered();
    void handleFileDragExited();
    void handleFileDragEnded();
    bool handleFilesDropped(const QList<QUrl>& urls);
    void finishFileDrag(bool force);

    // 2 expanded, 1 preview, 0 compact; expanded wins.
    VelkPresentation presentation() const;

    VelkPanel& panel() const { return *panel_; }
    VelkFileDropHostingView& hosting() const { return *hosting_; }
    const std::optional<platform::Screen>& activeScreen() const { return activeScreen_; }
    const std::optional<QRectF>& lastTargetFrame() const { return lastTargetFrame_; }
    QTimer& hoverTimer() { return hoverTimer_; }
    QTimer& dragExitTimer() { return dragExitTimer_; }
    QPropertyAnimation& frameAnimation() const { return *frameAnimation_; }

    static constexpr int hoverIntervalMs = 65;
    static constexpr int dragExitMs = 400;

signals:
    // A right click on the panel that nothing in it took.
    void menuRequested(const QPoint& globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyHoverRules();
    void followMenu(const QPointF& p, const QRectF& panelZone, const QDateTime& now);
    void focusWindowChanged(QWindow* focused);
    void followPointer();
    void scheduleWake();
    std::optional<QRectF> hotZone() const;
    QSizeF panelSize() const;
    std::optional<platform::Screen> currentScreen() const;
    void orderFront();
    void closeToPill();

    VelkStore& store_;
    std::unique_ptr<VelkPanel> panel_;
    QTimer hoverTimer_;
    QTimer dragExitTimer_;
    std::optional<QDateTime> mouseLeftAt_;
    std::optional<QDateTime> hoverEnteredAt_;
    std::optional<QDateTime> detailOpenedAt_;
    QPointer<QMenu> menu_;
    QPointF menuAskedAt_;
    std::optional<QDateTime> menuLeftAt_;
    bool autoOpenedForFileDrag_ = false;
    bool watchingPointer_ = false;
    bool wakePending_ = false;
    VelkPresentation lastPresentation_ = VelkPresentation::compact;
    QSizeF lastCompactSize_{0, 0};
    std::optional<QRectF> lastTargetFrame_;
    VelkFileDropHostingView* hosting_ = nullptr;
    std::optional<platform::Screen> activeScreen_;

    platform::Screens& screens_;
    platform::Pointer& pointer_;
    platform::Clock& clock_;
    QPropertyAnimation* frameAnimation_ = nullptr;
    std::unique_ptr<VelkDisplayRateDriver> animationDriver_;
};
