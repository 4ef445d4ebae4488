#include "platform/InstanceLock.h"
#include "store/VelkStore.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    // One Velk per session; a second start leaves the running one as it is.
    const auto instance = platform::sessionInstanceLock();
    if (instance->tryLock() == platform::InstanceLock::Result::heldElsewhere) {
        std::fputs("velk: already running in this session\n", stderr);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velk"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrholm Velk"));
    // A menu-bar utility: closing a window never ends it, only Quit does.
    QApplication::setQuitOnLastWindowClosed(false);

    // The store lives until the process ends and is never torn down: every setting is
    // saved as it changes, and a Focus request still waiting on its tool must not hold
    // up quitting.
    new VelkStore;
    return app.exec();
}
