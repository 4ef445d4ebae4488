/*
 * Serves shortcuts as executable files, looked up in a user folder first and then in a defaults
 * folder. list() merges both folders' names into one line per name and returns them as an
 * already-ended process. Problems come back as exit status 1 with the message on the error stream.
 * run() resolves a name the same way and starts it through the launcher. open() seeds the user
 * folder with missing defaults and opens it in the file manager.
 */
#include "platform/linux/FolderShortcutsTool.h"

#include "platform/EndedProcess.h"
#include "platform/ProcessLauncher.h"
#include "platform/Workspace.h"
#include "platform/linux/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace platform::linux_ {
namespace {

// A file name that names one entry of the folder and fits on one listing line.
bool isPlainName(const QString& name)
{
    // This rejects names that would reach outside the folder or climb out of it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
        return false;
    // Control characters, NEL and Unicode line or paragraph separators would split a name across
    // the one-name-per-line listing.
    for (QChar c : name)
        if (c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph || c.unicode() < 0x20 ||
            c.unicode() == 0x85)
            return false;
    return true;
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

FolderShortcutsTool::FolderShortcutsTool(QString folder, QString defaultsFolder,
                                         std::shared_ptr<ProcessLauncher> launcher,
                                         std::shared_ptr<Workspace> workspace)
    : folder_(std::move(folder)), defaultsFolder_(std::move(defaultsFolder)), launcher_(std::move(launcher)),
      workspace_(std::move(workspace))
{
}

QString FolderShortcutsTool::standardFolder()
{
    const QString config = xdgConfigHome();
    // With no config home the folder is empty, and makeFolder() reports that.
    return config.isEmpty() ? QString() : config + QStringLiteral("/velk/shortcuts");
}

QString FolderShortcutsTool::standardDefaultsFolder()
{
    // /proc/self/exe resolves to the real program file, so a program started through a symlink
    // still finds the defaults beside its real location.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return defaultsFolder(QFileInfo(exe.canonicalFilePath()).absolutePath());
}

QString FolderShortcutsTool::defaultsFolder(const QString& executableFolder)
{
    const QString beside = executableFolder + QStringLiteral("/shortcuts");
    if (QFileInfo(beside).isDir())
        return beside;
    // The build writes the install's data folder as seen from its program folder.
    return QDir::cleanPath(executableFolder + QLatin1Char('/') + QStringLiteral(VELK_SHORTCUTS_FROM_BINDIR));
}

std::optional<QString> FolderShortcutsTool::makeFolder() const
{
    if (folder_.isEmpty())
        return QStringLiteral("no home folder to keep shortcuts in");
    // Success needs a folder at the end: a plain file already at that path makes mkpath fail.
    if (QDir().mkpath(folder_) && QFileInfo(folder_).isDir())
        return std::nullopt;
    const int error = errno;
    // When errno is 0, ENOTDIR's message is used instead.
    return QStringLiteral("cannot create %1: %2")
        .arg(folder_, QString::fromStdString(std::generic_category().message(error ? error : ENOTDIR)));
}

QStringList FolderShortcutsTool::executableNames(const QString& folder) const
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    // Only executable regular files are listed, sorted by name; subfolders are excluded.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Executable, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (isPlainName(entry.fileName()))
            names.append(entry.fileName());
    return names;
}

std::unique_ptr<Process> FolderShortcutsTool::list(QString&)
{
    if (const std::optional<QString> failure = makeFolder())
        return std::make_unique<platform::EndedProcess>(1, QByteArray(), failure->toUtf8());
    if (!QFileInfo(folder_).isReadable())
        return std::make_unique<platform::EndedProcess>(
            1, QByteArray(), QStringLiteral("cannot read %1: Permission denied").arg(folder_).toUtf8());
    QStringList names = executableNames(folder_);
    // User names come first, then defaults not shadowed by them. For example, user [b] and
    // defaults [a, b] give "b\na\n".
    for (const QString& name : executableNames(defaultsFolder_))
        if (!names.contains(name))
            names.append(name);
    QByteArray output;
    for (const QString& name : std::as_const(names))
        output += name.toUtf8() + '\n';
    return std::make_unique<platform::EndedProcess>(0, output, QByteArray());
}

QString FolderShortcutsTool::executable(const QString& name) const
{
    if (!isPlainName(name))
        return {};
    // The user's folder is searched first, so a user's file overrides the default of the same
    // name.
    for (const QString& folder : {folder_, defaultsFolder_}) {
        if (folder.isEmpty())
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (isExecutableFile(path))
            return path;
    }
    return {};
}

std::unique_ptr<Process> FolderShortcutsTool::run(const QString& name, const QString& inputPath, QString& error)
{
    const QString program = executable(name);
    if (program.isEmpty()) {
        error = QStringLiteral("no executable '%1' in %2").arg(name, folder_);
        return nullptr;
    }
    if (!launcher_) {
        error = QStringLiteral("No process launcher");
        return nullptr;
    }
    QStringList arguments;
    if (!inputPath.isEmpty()) {
        QFile input(inputPath);
        if (!input.open(QIODevice::ReadOnly)) {
            error = input.errorString();
            return nullptr;
        }
        // The input file's whole content, decoded as UTF-8, becomes the single argument, and its
        // path is also passed to the launcher. Standard output is discarded and standard error is
        // piped.
        arguments.append(QString::fromUtf8(input.readAll()));
    }
    return launcher_->start(
        {program, arguments, ProcessLauncher::Output::discard, ProcessLauncher::Output::pipe, inputPath}, error);
}

std::optional<QString> FolderShortcutsTool::open()
{
    if (const std::optional<QString> failure = makeFolder())
        return QStringLiteral("Could not open the shortcuts folder: ") + *failure;
    // The defaults land in the folder once, so there is something to edit; a file the
    // user already has is never replaced.
    for (const QString& name : executableNames(defaultsFolder_)) {
        const QString target = folder_ + QLatin1Char('/') + name;
        // QFileInfo::exists() follows links, so the isSymLink() check keeps a dangling link from
        // being overwritten.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            continue;
        if (!QFile::copy(defaultsFolder_ + QLatin1Char('/') + name, target))
            return QStringLiteral("Could not copy '%1' into %2").arg(name, folder_);
        // Owner read, write and execute are added so the copy can be edited and run even when the
        // default file was read-only.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
    // A missing workspace counts the same as a file manager that did not open the folder.
    if (!workspace_ || !workspace_->open(QUrl::fromLocalFile(folder_)))
        return QStringLiteral("No file manager opened %1").arg(folder_);
    return std::nullopt;
}

} // namespace platform::linux_
