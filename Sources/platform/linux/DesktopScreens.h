#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Screens.h"

class QScreen;

namespace platform::linux_ {

// The screens Qt knows (QScreen), in Qt's own device-independent desktop space, which is
// screen space as it is. The work area is Qt's available geometry: under X11 the
// desktop's _NET_WORKAREA, what panels reserve with their struts. Linux screens report no camera housing: no top inset,
// no auxiliary areas. The main screen is Qt's primary screen, the one holding the primary output.
class DesktopScreens final : public Screens {
    Q_OBJECT

public:
    explicit DesktopScreens(QObject* parent = nullptr);

    std::optional<Screen> mainScreen() const override;
    QList<Screen> screens() const override;

    static Screen describe(const QScreen& screen);

private:
    void watch(QScreen* screen);
    void scheduleChanged();

    bool changePending_ = false;
};

} // namespace platform::linux_
