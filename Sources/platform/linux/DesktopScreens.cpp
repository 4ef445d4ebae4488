#include "platform/linux/DesktopScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform::linux_ {

DesktopScreens::DesktopScreens(QObject* parent) : Screens(parent)
{
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        scheduleChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &DesktopScreens::scheduleChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &DesktopScreens::scheduleChanged);
}

void DesktopScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &DesktopScreens::scheduleChanged);
    // A panel added, moved or resized changes what it reserves (_NET_WORKAREA under X11).
    connect(screen, &QScreen::availableGeometryChanged, this, &DesktopScreens::scheduleChanged);
}

// One change reaches observers per event-loop turn, after Qt has finished updating its
// screen list: a removed screen is still listed while its removal is being announced, and
// one unplugging can announce a removal, a new primary and new geometries in a row.
void DesktopScreens::scheduleChanged()
{
    if (changePending_)
        return;
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            changePending_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

Screen DesktopScreens::describe(const QScreen& screen)
{
    Screen s;
    s.frame = QRectF(screen.geometry());
    s.workArea = QRectF(screen.availableGeometry());
    if (screen.refreshRate() > 0)
        s.refreshRate = screen.refreshRate();
    return s;
}

std::optional<Screen> DesktopScreens::mainScreen() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return std::nullopt;
    return describe(*primary);
}

QList<Screen> DesktopScreens::screens() const
{
    QList<Screen> result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        result.append(describe(*primary));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            result.append(describe(*screen));
    }
    return result;
}

} // namespace platform::linux_
