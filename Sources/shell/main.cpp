#include "controls/VelkStyle.h"
#include "platform/InstanceLock.h"
#include "platform/Services.h"
#include "platform/linux/FontConfiguration.h"
#include "platform/linux/MultimediaCamera.h"
#include "platform/linux/SystemServices.h"
#include "platform/linux/X11WindowSystem.h"
#include "shell/VelkAppDelegate.h"

#include <QApplication>
#include <QFontDatabase>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <thread>

int main(int argc, char* argv[])
{
    // One Velk per session; a second start leaves the running one as it is.
    const auto instance = platform::sessionInstanceLock();
    if (instance->tryLock() == platform::InstanceLock::Result::heldElsewhere) {
        std::fputs("velk: already running in this session\n", stderr);
        return 0;
    }

    platform::linux_::preferXWaylandUnderWayland();
    // The pill's first text needs the font database, and filling it (reading the font
    // configuration, listing every installed font) is the longest step before the pill
    // shows. The configuration is read while Qt connects to the display (once the
    // environment is settled: the reading looks at it); the fonts are listed once the
    // application exists, while the services, the store and the pill are made. The
    // first text measured waits for it under the database's own lock.
    std::jthread fontConfiguration = platform::linux_::readFontConfiguration();
    QApplication app(argc, argv);
    const std::jthread fontDatabase([configuration = std::move(fontConfiguration)]() mutable {
        configuration.join();
        QFontDatabase::families();
    });
    QApplication::setApplicationName(QStringLiteral("velk"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrholm Velk"));
    // Before any widget exists, so every control and pop-up is drawn in the panel's look.
    VelkStyle::install();
    platform::installSystemServices(&platform::linux_::makeSystemServices);
    // Settings are written behind; ending by a signal must still save them.
    platform::quitOnTerminationSignals();

    // Background reads of the players are short and few. A pool as wide as the machine
    // would keep every worker it ever started alive, each taking its turn before the
    // expiry comes; two that end after a few idle seconds are enough.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    QThreadPool::globalInstance()->setExpiryTimeout(5000);

    // The Mirror tab's camera, from the camera library. Without a video device the tab
    // is given none and the library, with the media framework, is never loaded; with one
    // it is loaded once the pill is up, so that its device list is ready when the tab
    // first asks. It and its thread end before the application does.
    std::shared_ptr<platform::linux_::MultimediaCamera> camera;
    platform::setDefaultCameraFactory(platform::linux_::cameraFactoryKeepingIn(camera));
    if (platform::linux_::MultimediaCamera::machineHasVideoDevices())
        QTimer::singleShot(1000, &app, [] { platform::defaultCamera(); });

    // Launching has finished once the event loop runs. The delegate's windows go before
    // the camera and the application do.
    VelkAppDelegate delegate;
    // The players on the bus, the now-playing library and the first reads of the calendar
    // and the Downloads folder start once the pill is drawn: until then they would only
    // take the processor from it.
    QObject::connect(&delegate, &VelkAppDelegate::pillDrawn, &app, &platform::linux_::startDeferredServices);
    QMetaObject::invokeMethod(&delegate, &VelkAppDelegate::applicationDidFinishLaunching, Qt::QueuedConnection);
    return app.exec();
}
