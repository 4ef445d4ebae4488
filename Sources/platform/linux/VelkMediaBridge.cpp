#include "platform/linux/VelkMediaBridge.h"

#include "platform/LogCategories.h"
#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace {

// What the library's handler receives as its context: the caller's completion, kept
// alive until the library answers.
struct PendingFetch {
    platform::NowPlayingLibrary::Completion completion;
};

// The library's entries are borrowed: copy them before the handler returns.
std::optional<QVariantMap> copyInfo(const VelkNowPlayingInfo* info)
{
    if (!info)
        return std::nullopt;
    QVariantMap copy;
    if (!info->entries)
        return copy;
    for (size_t i = 0; i < info->count; ++i) {
        const VelkNowPlayingEntry& e = info->entries[i];
        if (!e.key)
            continue;
        const QString key = QString::fromUtf8(e.key);
        const bool hasBytes = e.bytes != nullptr || e.length == 0;
        switch (e.kind) {
        case VelkNowPlayingText:
            if (hasBytes)
                copy.insert(key, QString::fromUtf8(e.bytes, qsizetype(e.length)));
            break;
        case VelkNowPlayingNumber: copy.insert(key, e.number); break;
        case VelkNowPlayingData:
            if (hasBytes)
                copy.insert(key, QByteArray(e.bytes, qsizetype(e.length)));
            break;
        default: break;
        }
    }
    return copy;
}

void deliver(platform::NowPlayingLibrary::Completion completion, std::optional<QVariantMap> info)
{
    // An answer arriving while the application is being torn down has nowhere to go.
    if (!QCoreApplication::instance())
        return;
    platform::postToMain([completion = std::move(completion), info = std::move(info)] { completion(info); });
}

void onNowPlayingInfo(void* context, const VelkNowPlayingInfo* info)
{
    std::unique_ptr<PendingFetch> pending(static_cast<PendingFetch*>(context));
    if (pending)
        deliver(std::move(pending->completion), copyInfo(info));
}

} // namespace

std::shared_ptr<VelkMediaBridge> VelkMediaBridge::shared()
{
    // Function-local statics are initialised once, also under concurrent first calls.
    static const std::shared_ptr<VelkMediaBridge> instance = std::make_shared<VelkMediaBridge>(standardPath());
    return instance;
}

QString VelkMediaBridge::standardPath()
{
    // /proc/self/exe needs no application object.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return libraryPath(QFileInfo(exe.canonicalFilePath()).absolutePath());
}

QString VelkMediaBridge::libraryPath(const QString& executableFolder)
{
    const QString name = QStringLiteral("libvelk-nowplaying.so");
    const QString beside = executableFolder + QLatin1Char('/') + name;
    if (QFileInfo::exists(beside))
        return beside;
    // The build writes the install's library folder as seen from its program folder.
    return QDir::cleanPath(executableFolder + QLatin1Char('/') + QStringLiteral(VELK_NOWPLAYING_FROM_BINDIR) +
                           QLatin1Char('/') + name);
}

VelkMediaBridge::VelkMediaBridge(const QString& path)
{
    // dlopen(NULL) would hand back the executable itself.
    if (path.isEmpty())
        return;
    library_ = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!library_) {
        // Without it nothing shows what plays.
        qCWarning(platform::mediaLog, "cannot load the now-playing library: %s", dlerror());
        return;
    }
    getInfo_ =
        reinterpret_cast<MRMediaRemoteGetNowPlayingInfoFunction>(dlsym(library_, "MRMediaRemoteGetNowPlayingInfo"));
    sendCommand_ = reinterpret_cast<MRMediaRemoteSendCommandFunction>(dlsym(library_, "MRMediaRemoteSendCommand"));
    if (!getInfo_ || !sendCommand_)
        qCWarning(platform::mediaLog, "%s lacks the now-playing entry points", qUtf8Printable(path));
}

void VelkMediaBridge::fetchNowPlaying(Completion completion)
{
    if (!getInfo_) {
        deliver(std::move(completion), std::nullopt);
        return;
    }
    getInfo_(new PendingFetch{std::move(completion)}, &onNowPlayingInfo);
}

void VelkMediaBridge::sendMediaCommand(qint64 command)
{
    if (sendCommand_)
        sendCommand_(static_cast<uint32_t>(static_cast<quint64>(command) & 0xffffffffu), nullptr);
}
