#include "platform/linux/X11WindowSystem.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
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

} // namespace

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
