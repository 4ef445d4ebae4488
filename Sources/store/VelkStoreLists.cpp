#include "VelkStore.h"

#include "FilePicker.h"
#include "Pasteboard.h"
#include "Workspace.h"

#include <QFileInfo>

namespace {
constexpr qsizetype kShelfLimit = 30;
} // namespace

void VelkStore::addFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        const bool shelved = std::any_of(files_.cbegin(), files_.cend(), [&](const VelkFile& f) { return f.path == path; });
        if (shelved)
            continue;
        QList<VelkFile> next = files_;
        next.prepend(VelkFile(QUuid::createUuid(), path));
        setFiles(std::move(next));
    }
    QList<VelkFile> result = files_;
    if (result.size() > kShelfLimit)
        result.resize(kShelfLimit);
    setFiles(std::move(result));
}

void VelkStore::addFilesWithPicker()
{
    const std::optional<QStringList> chosen = services_.filePicker->chooseFilesAndFolders();
    if (!chosen)
        return;
    addFiles(*chosen);
}

void VelkStore::removeFile(const VelkFile& file)
{
    QList<VelkFile> next = files_;
    next.removeIf([&](const VelkFile& f) { return f.id == file.id; });
    setFiles(std::move(next));
}

void VelkStore::openFile(const VelkFile& file)
{
    services_.workspace->open(file.url());
}

void VelkStore::addTask(const QString& title)
{
    QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    QList<VelkTask> next = tasks_;
    next.append(VelkTask{QUuid::createUuid(), std::move(trimmed), false});
    setTasks(std::move(next));
}

void VelkStore::toggleTask(const QUuid& id)
{
    const auto it = std::find_if(tasks_.cbegin(), tasks_.cend(), [&](const VelkTask& t) { return t.id == id; });
    if (it == tasks_.cend())
        return;
    QList<VelkTask> next = tasks_;
    VelkTask& task = next[it - tasks_.cbegin()];
    task.done = !task.done;
    setTasks(std::move(next));
}

void VelkStore::removeTask(const QUuid& id)
{
    QList<VelkTask> next = tasks_;
    next.removeIf([&](const VelkTask& t) { return t.id == id; });
    setTasks(std::move(next));
}

void VelkStore::copyToClipboard(const QString& text)
{
    platform::Pasteboard& pasteboard = *services_.pasteboard;
    pasteboard.clearContents();
    pasteboard.setString(text);
}

void VelkStore::resetClipboard()
{
    setClipboardItems({});
}
