#include "platform/linux/X11WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegion>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace platform::linux_ {
namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void setAtoms(xcb_connection_t* c, xcb_window_t window, const char* property, std::initializer_list<const char*> names)
{
    xcb_atom_t values[8];
    uint32_t count = 0;
    for (const char* name : names)
        values[count++] = atom(c, name);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, property), XCB_ATOM_ATOM, 32, count, values);
}

// The screen number of DISPLAY (":1.0" is screen 0 of display 1).
int screenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0)
        return 0;
    bool ok = false;
    const int n = display.mid(dot + 1).toInt(&ok);
    return ok && n >= 0 ? n : 0;
}

// Whether the window manager lists `hint` among those it supports.
bool managerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t hint)
{
    if (root == XCB_NONE || hint == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* hints = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        found = std::find(hints, hints + count, hint) != hints + count;
    }
    std::free(reply);
    return found;
}

} // namespace

xcb_window_t X11WindowSystem::rootWindow(xcb_connection_t* c)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int n = screenNumber(); n > 0 && screens.rem > 0; --n)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_NONE);
}

// The server time of the user's last press, which window managers weigh an activation
// request against.
class X11WindowSystem::UserTime final : public QAbstractNativeEventFilter {
public:
    UserTime() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~UserTime() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    xcb_timestamp_t last() const { return last_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_BUTTON_PRESS: last_ = static_cast<const xcb_button_press_event_t*>(message)->time; break;
        case XCB_KEY_PRESS: last_ = static_cast<const xcb_key_press_event_t*>(message)->time; break;
        default: break;
        }
        return false;
    }

private:
    xcb_timestamp_t last_ = XCB_CURRENT_TIME;
};

X11WindowSystem::X11WindowSystem()
{
    if (QCoreApplication::instance() && onX11())
        userTime_ = std::make_unique<UserTime>();
}

X11WindowSystem::~X11WindowSystem() = default;

bool X11WindowSystem::onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// A dock window: window managers keep it above normal windows, out of the taskbar, off
// their placement and struts, and do not let the user move it (openbox even refuses a
// move by Alt-drag). Some managers do not focus a dock on a click; the panel asks for focus
// itself when a text field in it is pressed. The states are written before the first map,
// where a window sets them itself; Qt adds its own "above" to them when it maps the window.
void X11WindowSystem::preparePanel(QWindow& window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const xcb_window_t id = xcb_window_t(window.winId());
    setAtoms(c, id, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    setAtoms(c, id, "_NET_WM_STATE",
             {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    // Sticky as most managers spell it: on every virtual desktop.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(c);
}

// Asked as a pager asks, on the user's behalf: window managers that keep docks unfocused
// otherwise (KWin) focus one then, and the others treat it as a user's request anyway. Without
// a manager that takes such requests, Qt sets the focus itself.
void X11WindowSystem::activate(QWindow& window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t root = c ? rootWindow(c) : XCB_NONE;
    const xcb_atom_t request = c ? atom(c, "_NET_ACTIVE_WINDOW") : XCB_ATOM_NONE;
    if (!c || !managerSupports(c, root, request)) {
        window.requestActivate();
        return;
    }
    constexpr uint32_t kFromPager = 2;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.winId());
    message.type = request;
    message.data.data32[0] = kFromPager;
    message.data.data32[1] = userTime_ ? userTime_->last() : XCB_CURRENT_TIME;
    message.data.data32[2] = XCB_NONE;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

xcb_connection_t* X11WindowSystem::connection()
{
    if (!onX11())
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A compositing manager owns the selection _NET_WM_CM_S<screen>.
bool X11WindowSystem::composites() const
{
    xcb_connection_t* c = connection();
    if (!c)
        return true;
    if (compositorSelection_ == XCB_ATOM_NONE) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber());
        compositorSelection_ = atom(c, name.constData());
    }
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, compositorSelection_), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

// KWin's blur reads this property: rectangles as x, y, width, height. An empty value
// would blur the whole window, so withdrawing the request deletes the property.
void X11WindowSystem::setBlurBehind(QWindow& window, const QRegion& region)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const xcb_window_t id = xcb_window_t(window.winId());
    if (blurProperty_ == XCB_ATOM_NONE)
        blurProperty_ = atom(c, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    const xcb_atom_t property = blurProperty_;
    if (region.isEmpty()) {
        xcb_delete_property(c, id, property);
    } else {
        std::vector<uint32_t> values;
        values.reserve(size_t(region.rectCount()) * 4);
        for (const QRect& r : region) {
            values.push_back(uint32_t(r.x()));
            values.push_back(uint32_t(r.y()));
            values.push_back(uint32_t(r.width()));
            values.push_back(uint32_t(r.height()));
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_CARDINAL, 32, uint32_t(values.size()),
                            values.data());
    }
    xcb_flush(c);
}

void preferXWaylandUnderWayland()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

bool runsUnderXWayland() { return X11WindowSystem::onX11() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }

} // namespace platform::linux_
