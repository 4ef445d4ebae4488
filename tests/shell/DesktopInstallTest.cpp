/*
 * Installs the build with cmake --install into a temporary prefix whose name contains a space,
 * then checks the installed tree. It expects an executable under bin and exactly one lib* folder
 * holding the now-playing shared library. The desktop entry must pass desktop-file-validate
 * silently, carry a quoted Exec line and the icon name, and have its scalable icon installed.
 * Finally it starts the installed executable with its own home folder and waits until the process
 * maps that library, which shows the install finds its own library folder.
 */
#include "support/BuildPaths.h"
#include "support/TempFolder.h"
#include "support/VelkProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs a program to completion with stdout and stderr merged and returns all of it. exitCode is
// left untouched when the program does not finish within 120 seconds, and it is set to -1 when the
// program crashes instead of exiting normally.
QString run(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return QStringLiteral("did not finish");
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

TEST(DesktopInstall, InstallsAWorkingVelkWithAValidLauncher)
{
    TempFolder folder;
    const QString prefix = folder.file("a prefix"); // a space must survive the launcher's Exec
    int status = -1;
    const QString log = run(CMAKE_COMMAND_PATH, {"--install", VELK_BUILD_DIR, "--prefix", prefix}, &status);
    ASSERT_EQ(status, 0) << log.toStdString();

    // bin/velk is the executable; the now-playing library sits in the library folder.
    const QFileInfo executable(prefix + "/bin/velk");
    EXPECT_TRUE(executable.isExecutable());
    // The library folder's name is not fixed, so it is found by the lib* pattern and exactly one
    // match is required.
    const QStringList libraries = QDir(prefix).entryList({"lib*"}, QDir::Dirs);
    ASSERT_EQ(libraries.size(), 1);
    const QString library = prefix + "/" + libraries.first() + "/velk/libvelk-nowplaying.so";
    EXPECT_TRUE(QFileInfo::exists(library));

    const QString launcher = prefix + "/share/applications/velk.desktop";
    const QString validation = run("desktop-file-validate", {launcher}, &status);
    EXPECT_EQ(status, 0) << validation.toStdString();
    EXPECT_EQ(validation, "");
    QFile desktop(launcher);
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    // The Exec path is quoted because the prefix contains a space, and the surrounding newlines
    // pin it as a whole line of the entry.
    EXPECT_TRUE(entry.contains("\nExec=\"" + prefix + "/bin/velk\"\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nIcon=velk\n"));

    EXPECT_TRUE(QFileInfo::exists(prefix + "/share/icons/hicolor/scalable/apps/velk.svg"));

    // Started from the install, velk loads its own now-playing library.
    TempFolder home;
    VelkProcess velk(executable.absoluteFilePath(), home.path());
    // The wait ends early if the process exits, so a failed start is reported by the next check
    // together with its stderr, up to 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return velk.maps(library) || !velk.running(); }, 20000));
    EXPECT_TRUE(velk.maps(library)) << velk.process().readAllStandardError().constData();
}

} // namespace
