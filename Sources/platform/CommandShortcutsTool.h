#pragma once

#include "platform/ShortcutsTool.h"

namespace platform {

class ProcessLauncher;
class Workspace;

// A shortcuts command-line tool at a path ("list"; "run NAME --input-path FILE") and the
// application that edits the shortcuts.
class CommandShortcutsTool final : public ShortcutsTool {
public:
    CommandShortcutsTool(std::shared_ptr<ProcessLauncher> launcher, std::shared_ptr<Workspace> workspace,
                         QString toolPath, QString appPath);

    std::unique_ptr<Process> list(QString& error) override;
    std::unique_ptr<Process> run(const QString& name, const QString& inputPath, QString& error) override;
    std::optional<QString> open() override;

private:
    const std::shared_ptr<ProcessLauncher> launcher_;
    const std::shared_ptr<Workspace> workspace_;
    const QString toolPath_;
    const QString appPath_;
};

} // namespace platform
