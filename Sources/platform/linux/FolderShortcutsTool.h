#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/ShortcutsTool.h"

#include <QStringList>

namespace platform {
class ProcessLauncher;
class Workspace;
} // namespace platform

namespace platform::linux_ {

// Shortcuts as a folder of executables, $XDG_CONFIG_HOME/velk/shortcuts: each executable
// regular file is a shortcut named by its file name. A name the folder lacks falls back
// to the script of that name among the defaults shipped with Velk. A run receives its
// input text as its single argument and on standard input.
class FolderShortcutsTool final : public ShortcutsTool {
public:
    FolderShortcutsTool(QString folder, QString defaultsFolder, std::shared_ptr<ProcessLauncher> launcher,
                        std::shared_ptr<Workspace> workspace);

    // $XDG_CONFIG_HOME/velk/shortcuts
    static QString standardFolder();
    // The default scripts beside the program (a build tree), else in the install's data
    // folder as seen from the program's folder.
    static QString standardDefaultsFolder();
    static QString defaultsFolder(const QString& executableFolder);

    std::unique_ptr<Process> list(QString& error) override;
    std::unique_ptr<Process> run(const QString& name, const QString& inputPath, QString& error) override;
    // Creates the folder, copies in the defaults it lacks so they can be edited, and opens
    // it in the file manager.
    std::optional<QString> open() override;
    QString folder() const override { return folder_; }

    // The executable that runs `name`: the user's, else the default; empty when neither.
    QString executable(const QString& name) const;

private:
    QStringList executableNames(const QString& folder) const;
    std::optional<QString> makeFolder() const;

    const QString folder_;
    const QString defaultsFolder_;
    const std::shared_ptr<ProcessLauncher> launcher_;
    const std::shared_ptr<Workspace> workspace_;
};

} // namespace platform::linux_
