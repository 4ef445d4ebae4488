#include "platform/linux/SystemServices.h"
#include "store/VelkStore.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velk"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrholm Velk"));
    // A menu-bar utility: closing a window never ends it, only Quit does.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installSystemServices(&platform::linux_::makeSystemServices);

    // The store lives until the process ends and is never torn down: every setting is
    // saved as it changes, and a Focus request still waiting on its tool must not hold
    // up quitting.
    new VelkStore;
    return app.exec();
}
