/*
 * These tests check how the Linux camera maps per-node open errors to an authorization status, how
 * its medium preset picks a resolution, and that opening privacy settings launches the desktop's
 * camera page only on GNOME. A stub gnome-control-center placed first on PATH records how it was
 * called.
 */
#include "platform/linux/MultimediaCamera.h"
#include "support/ScopedEnvironment.h"
#include "support/ShellScript.h"
#include "support/TempFolder.h"

#include <QTest>
#include <cerrno>
#include <gtest/gtest.h>

using platform::CameraAuthorization;
using platform::linux_::MultimediaCamera;

TEST(MultimediaCamera, AccessToTheVideoNodesDecidesTheStatus)
{
    struct Case {
        QList<int> errors;
        CameraAuthorization status;
    };
    // One accessible node is enough for authorized, and EACCES outranks EPERM. EBUSY, ENOENT and
    // ENODEV do not count as refusals.
    const Case cases[] = {
        {{}, CameraAuthorization::authorized}, // no camera is no refusal
        {{0}, CameraAuthorization::authorized},
        {{EACCES}, CameraAuthorization::denied}, // not in the video group
        {{EACCES, 0}, CameraAuthorization::authorized},
        {{EPERM}, CameraAuthorization::restricted},
        {{EPERM, EACCES}, CameraAuthorization::denied},
        {{EBUSY}, CameraAuthorization::authorized},
        {{ENOENT, ENODEV}, CameraAuthorization::authorized},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::linux_::authorizationForNodeAccess(c.errors), c.status)
            << QDebug::toString(c.errors).toStdString();
}

TEST(MultimediaCamera, TheMediumPresetTakesTheResolutionNearest640By480)
{
    struct Case {
        QList<QSize> resolutions;
        qsizetype chosen;
    };
    // An empty list gives -1. 160 by 120 is chosen over 1280 by 720, so a size below 640 by 480
    // can still be nearest.
    const Case cases[] = {
        {{}, -1},
        {{{1280, 720}, {640, 480}, {320, 240}}, 1},
        {{{1920, 1080}, {800, 600}}, 1},
        {{{160, 120}, {1280, 720}}, 0},
        {{{0, 0}, {352, 288}}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::linux_::mediumResolutionIndex(c.resolutions), c.chosen);
}

TEST(MultimediaCamera, PrivacySettingsOpenGnomeSettingsCameraPageOnlyOnGnome)
{
    TempFolder bin;
    const QString log = bin.file(QStringLiteral("opened"));
    // The stub appends the current desktop and its arguments to the log file.
    writeShellScript(bin.file(QStringLiteral("gnome-control-center")),
                     QByteArray("echo \"$XDG_CURRENT_DESKTOP $*\" >> '") + log.toLocal8Bit() + "'");
    ScopedEnvironment path("PATH", bin.path() + QStringLiteral(":/usr/bin:/bin"));
    MultimediaCamera camera;

    for (const char* desktop : {"KDE", "XFCE", "", "ubuntu:GNOME"}) {
        ScopedEnvironment current("XDG_CURRENT_DESKTOP", QByteArray(desktop));
        camera.openPrivacySettings();
    }
    auto opened = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened().isEmpty(); }, 10000));
    // Of the four desktops tried, only "ubuntu:GNOME" launches the page, and it passes the
    // argument "camera".
    EXPECT_EQ(opened(), QStringLiteral("ubuntu:GNOME camera\n"));
}
