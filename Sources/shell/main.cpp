#include "controls/VelkStyle.h"
#include "platform/InstanceLock.h"
#include "platform/Services.h"
#include "platform/linux/MultimediaCamera.h"
#include "platform/linux/SystemServices.h"
#include "platform/linux/X11WindowSystem.h"
#include "shell/VelkAppDelegate.h"

#include <QApplication>
#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    // One Velk per session; a second start leaves the running one as it is.
    const auto instance = platform::sessionInstanceLock();
    if (instance->tryLock() == platform::InstanceLock::Result::heldElsewhere) {
        std::fputs("velk: already running in this session\n", stderr);
        return 0;
    }

    platform::linux_::preferXWaylandUnderWayland();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velk"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrholm Velk"));
    // Before any widget exists, so every control and pop-up is drawn in the panel's look.
    VelkStyle::install();
    platform::installSystemServices(&platform::linux_::makeSystemServices);
    // Settings are written behind; ending by a signal must still save them.
    platform::quitOnTerminationSignals();

    // The Mirror tab's camera. With a video device it starts now, so that its device list
    // is ready when the tab first asks and the tab never waits for it; without one it is
    // made only if the tab is opened, sparing every start the media framework's thread and
    // memory. It and its thread end before the application does.
    using platform::linux_::MultimediaCamera;
    std::shared_ptr<MultimediaCamera> camera;
    if (MultimediaCamera::machineHasVideoDevices())
        camera = std::make_shared<MultimediaCamera>();
    platform::setDefaultCameraFactory([&camera]() -> std::shared_ptr<platform::Camera> {
        if (!camera)
            camera = std::make_shared<MultimediaCamera>();
        return camera;
    });

    // Launching has finished once the event loop runs. The delegate's windows go before
    // the camera and the application do.
    VelkAppDelegate delegate;
    QMetaObject::invokeMethod(&delegate, &VelkAppDelegate::applicationDidFinishLaunching, Qt::QueuedConnection);
    return app.exec();
}
