/*
 * Runs a shortcuts command-line tool through a ProcessLauncher and opens the shortcuts application
 * through a Workspace. list() starts the tool with "list", run() with "run NAME" plus an optional
 * "--input-path FILE", and each hands back the started process. Without a launcher, both set
 * `error` and return null.
 */
#include "platform/CommandShortcutsTool.h"

#include "platform/ProcessLauncher.h"
#include "platform/Workspace.h"

namespace platform {

CommandShortcutsTool::CommandShortcutsTool(std::shared_ptr<ProcessLauncher> launcher,
                                           std::shared_ptr<Workspace> workspace, QString toolPath, QString appPath)
    : launcher_(std::move(launcher)), workspace_(std::move(workspace)), toolPath_(std::move(toolPath)),
      appPath_(std::move(appPath))
{
}

std::unique_ptr<Process> CommandShortcutsTool::list(QString& error)
{
    if (!launcher_) {
        error = QStringLiteral("No process launcher");
        return nullptr;
    }
    return launcher_->start(
        {toolPath_, {QStringLiteral("list")}, ProcessLauncher::Output::pipe, ProcessLauncher::Output::pipe, {}}, error);
}

std::unique_ptr<Process> CommandShortcutsTool::run(const QString& name, const QString& inputPath, QString& error)
{
    if (!launcher_) {
        error = QStringLiteral("No process launcher");
        return nullptr;
    }
    QStringList arguments{QStringLiteral("run"), name};
    // An empty path leaves the flag out, so the tool runs without input.
    if (!inputPath.isEmpty())
        arguments << QStringLiteral("--input-path") << inputPath;
    // Unlike list(), which pipes both outputs, this discards the first and pipes only the second.
    return launcher_->start({toolPath_, arguments, ProcessLauncher::Output::discard, ProcessLauncher::Output::pipe, {}},
                            error);
}

std::optional<QString> CommandShortcutsTool::open()
{
    if (workspace_)
        workspace_->openApplication(appPath_);
    // Always nothing, even when there is no workspace and nothing opened.
    return std::nullopt;
}

} // namespace platform
