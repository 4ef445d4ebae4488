#include "platform/linux/CursorPointer.h"

#include "platform/LogCategories.h"
#include "platform/linux/X11WindowSystem.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cmath>
#include <utility>
#include <xcb/xcb.h>

namespace platform::linux_ {
namespace {

// Screen space is Qt's device-independent space; X counts device pixels.
double devicePixelRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

CursorPointer::CursorPointer(bool knownOnlyOverOwnWindows, Reader read, QObject* parent)
    : QObject(parent), read_(read ? std::move(read) : Reader([] { return QCursor::pos(); })),
      watching_(knownOnlyOverOwnWindows)
{
    if (watching_) {
        // Where the server last saw the pointer, maybe long ago over another program.
        outside_ = true;
        leftAt_ = read_();
        QCoreApplication::instance()->installEventFilter(this);
    }
}

CursorPointer::~CursorPointer()
{
    if (watching_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (xcb_connection_t* c = X11WindowSystem::connection()) {
        for (const uint32_t window : watchWindows_)
            xcb_destroy_window(c, window);
        xcb_flush(c);
    }
}

QPointF CursorPointer::location() const
{
    const QPoint now = read_();
    if (outside_ && now == leftAt_)
        return farAway;
    // The server saw it move, which it does only over X windows.
    outside_ = false;
    return QPointF(now);
}

bool CursorPointer::watchForEntering(const QList<QRectF>& areas, std::function<void()> entered)
{
    xcb_connection_t* c = X11WindowSystem::connection();
    if (!c)
        return false;
    entered_ = areas.isEmpty() ? nullptr : std::move(entered);
    if (areas == watchedAreas_ && mapped_ == areas.size())
        return true;
    unmapWatchWindows();
    watchedAreas_ = areas;
    if (areas.isEmpty()) {
        xcb_flush(c);
        return true;
    }
    if (watchWindows_.empty())
        QCoreApplication::instance()->installNativeEventFilter(this);
    const double ratio = devicePixelRatio();
    for (qsizetype i = 0; i < areas.size(); ++i) {
        if (size_t(i) == watchWindows_.size()) {
            const xcb_window_t window = xcb_generate_id(c);
            // Override-redirect: no window manager places, frames or lists it.
            const uint32_t values[] = {1, XCB_EVENT_MASK_ENTER_WINDOW};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window, X11WindowSystem::rootWindow(c), 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                              XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
            watchWindows_.push_back(window);
        }
        const QRectF& a = areas[i];
        const int left = int(std::floor(a.left() * ratio));
        const int top = int(std::floor(a.top() * ratio));
        const int right = int(std::ceil(a.right() * ratio));
        const int bottom = int(std::ceil(a.bottom() * ratio));
        const uint32_t geometry[] = {uint32_t(left), uint32_t(top), uint32_t(std::max(1, right - left)),
                                     uint32_t(std::max(1, bottom - top)), XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, watchWindows_[size_t(i)],
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             geometry);
        xcb_map_window(c, watchWindows_[size_t(i)]);
    }
    mapped_ = int(areas.size());
    xcb_flush(c);
    return true;
}

void CursorPointer::unmapWatchWindows()
{
    xcb_connection_t* c = X11WindowSystem::connection();
    if (!c)
        return;
    for (int i = 0; i < mapped_; ++i)
        xcb_unmap_window(c, watchWindows_[size_t(i)]);
    mapped_ = 0;
}

bool CursorPointer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (mapped_ == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_ENTER_NOTIFY)
        return false;
    const auto* enter = static_cast<const xcb_enter_notify_event_t*>(message);
    bool ours = false;
    for (int i = 0; i < mapped_; ++i)
        ours = ours || enter->event == watchWindows_[size_t(i)];
    if (!ours)
        return false;
    spendWatch();
    return true;
}

// Out of the way before the next click; the watch is spent.
void CursorPointer::spendWatch()
{
    unmapWatchWindows();
    watchedAreas_.clear();
    if (xcb_connection_t* c = X11WindowSystem::connection())
        xcb_flush(c);
    if (auto entered = std::move(entered_)) {
        entered_ = nullptr;
        // Not from inside Qt's event reader.
        QMetaObject::invokeMethod(this, std::move(entered), Qt::QueuedConnection);
    }
}

// Only the windows' own events count: inside a window, widgets see enter and leave
// events whenever the pointer moves from one child to another. An entering alone proves
// nothing: when a window of Velk's goes away (a menu closed by a click elsewhere), or
// one appears, the server has the window there entered at the place it last saw the
// pointer, wherever the pointer is now. It does right after a leaving of another of
// Velk's windows that the pointer was known to be over, at the same place: a menu
// appearing under the pointer takes it from the panel. Nor does every leaving count:
// while a window grows or moves under a pointer at rest, the compositor picks the surface
// under the pointer afresh and XWayland may report the window left though the pointer
// never moved. A window's leaving soon after its own change, with no motion since, is not
// believed; a pop-up's changes are its placement as it appears, not growth.
bool CursorPointer::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (static_cast<const QWindow*>(watched)->type() == Qt::Popup)
            break;
        changedWindow_ = watched;
        windowChanged_.start();
        break;
    case QEvent::Leave:
        if (watched == changedWindow_ && windowChanged_.elapsed() < crossingSettleMs) {
            qCDebug(hoverLog) << "left" << watched << "as it changed under the pointer at rest: not believed";
            break;
        }
        leftKnownWindow_ = outside_ ? nullptr : watched;
        leftKnown_.start();
        [[fallthrough]];
    case QEvent::DragLeave:
        outside_ = true;
        leftAt_ = read_();
        qCDebug(hoverLog) << "the pointer left" << watched << "at" << leftAt_;
        break;
    case QEvent::Enter:
        if (outside_ && leftKnownWindow_ && leftKnownWindow_ != watched && leftKnown_.elapsed() < crossingSettleMs &&
            read_() == leftAt_) {
            outside_ = false;
            qCDebug(hoverLog) << "the pointer passed from" << leftKnownWindow_ << "to" << watched;
        }
        leftKnownWindow_ = nullptr;
        break;
    // A motion or a click reaches a window only with the pointer over it.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
        changedWindow_ = nullptr;
        // Back where the server saw it leave: known again only now, so a watch waiting
        // for it is told.
        if (std::exchange(outside_, false)) {
            qCDebug(hoverLog) << "the pointer is back over" << watched;
            if (entered_)
                spendWatch();
        }
        break;
    default: break;
    }
    return false;
}

} // namespace platform::linux_
