#include "VelkStore.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velk"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrholm Velk"));
    // A menu-bar utility: closing a window never ends it, only Quit does.
    QApplication::setQuitOnLastWindowClosed(false);

    VelkStore store;
    return app.exec();
}
