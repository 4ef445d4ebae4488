#include "store/VelkStore.h"

#include "platform/FilePicker.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "store/ChangeBatch.h"

#include <QFileInfo>
#include <QSet>

namespace {
constexpr qsizetype kShelfLimit = 30;
} // namespace

void VelkStore::addFiles(const QStringList& paths)
{
    const ChangeBatch::Hold hold(*batch_);
    // Every path that was on the shelf when the drop began or was added by it counts
    // as shelved, even once it has fallen off the end of the kept list.
    QSet<QString> shelved;
    shelved.reserve(files_.size() + paths.size());
    for (const VelkFile& f : files_)
        shelved.insert(f.path);

    for (const QString& path : paths) {
        if (path.isEmpty() || shelved.contains(path) || !QFileInfo::exists(path))
            continue;
        shelved.insert(path);
        // Each addition is saved. Only the newest entries can survive the drop, so the
        // list saved on the way is kept at the limit: a drop of a thousand paths must
        // not encode and write ever longer lists a thousand times.
        QList<VelkFile> next;
        next.reserve(std::min(files_.size() + 1, kShelfLimit));
        next.append(VelkFile(QUuid::createUuid(), path));
        next.append(files_.mid(0, kShelfLimit - 1));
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

void VelkStore::openFile(const VelkFile& file) { services_.workspace->open(file.url()); }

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

void VelkStore::resetClipboard() { setClipboardItems({}); }
