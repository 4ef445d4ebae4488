/*
 * Opens URLs and programs through QDesktopServices and reveals files through the freedesktop
 * FileManager1 D-Bus service. A single path is revealed with a blocking call bounded by
 * revealTimeoutMs_, falling back to opening its folder. Several files are revealed asynchronously;
 * on an error reply, each distinct parent folder from parentFolders() is opened instead.
 */
#include "platform/linux/DesktopWorkspace.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

namespace platform::linux_ {

namespace {

QDBusMessage showItems(const QStringList& uris)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The second ShowItems argument is sent as an empty string.
    call << uris << QString();
    return call;
}

} // namespace

DesktopWorkspace::DesktopWorkspace(QDBusConnection bus, int revealTimeoutMs)
    : bus_(std::move(bus)), revealTimeoutMs_(revealTimeoutMs)
{
}

bool DesktopWorkspace::open(const QUrl& url)
{
    if (!url.isValid())
        return false;
    // A missing local file is refused before the desktop is asked.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

bool DesktopWorkspace::reveal(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // This blocks for up to revealTimeoutMs_, 2000 ms by default.
    const QDBusMessage reply =
        bus_.call(showItems({QUrl::fromLocalFile(info.absoluteFilePath()).toString()}), QDBus::Block, revealTimeoutMs_);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    // No file manager on the bus: open the containing folder instead.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

void DesktopWorkspace::revealFiles(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    QStringList uris;
    uris.reserve(urls.size());
    // Encoded, so a name with a line break or a '#' reaches the file manager intact.
    for (const QUrl& url : urls)
        uris << QString::fromLatin1(url.toEncoded());
    // Asked without waiting: a file manager that hangs must not freeze the panel.
    auto* watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(showItems(uris), revealTimeoutMs_), QCoreApplication::instance());
    // `urls` is captured by value because revealFiles() returns before the reply arrives. The
    // watcher is parented to the application, so it does not depend on this object's lifetime, and
    // deleteLater() frees it once the reply is handled.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [urls](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (!finished->isError())
            return;
        for (const QString& folder : parentFolders(urls))
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
}

QStringList DesktopWorkspace::parentFolders(const QList<QUrl>& urls)
{
    QStringList folders;
    QSet<QString> seen;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        // Without a trailing slash, a folder's parent is the folder that holds it.
        const QString path = QDir::cleanPath(url.toLocalFile());
        // For example, "/home/a/docs/" cleans to "/home/a/docs", giving "/home/a". The set drops
        // duplicates while the list keeps first-seen order.
        const QString folder = QFileInfo(path).absolutePath();
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders << folder;
        }
    }
    return folders;
}

bool DesktopWorkspace::openApplication(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // An executable file is started directly with no arguments. Anything else, such as a folder,
    // is handed to the desktop's opener.
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), {});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace platform::linux_
