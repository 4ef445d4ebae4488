// The now-playing library over MPRIS. It exports the two entry points of
// NowPlayingAbi.h and answers them from the media players on the session bus.
//
// All bus work runs on one worker thread with its own event loop, so that the change
// signals it tracks are delivered there and no caller ever waits on the bus. Every
// query is answered within a second of the call, without a dictionary when the bus or
// the player does not answer in time. A second thread, which never touches the bus,
// gives that answer when the worker is held up longer (connecting to a bus that
// accepts but never replies blocks for as long as the bus stays silent).

#include "platform/LogCategories.h"
#include "platform/linux/NowPlayingAbi.h"
#include "platform/linux/nowplaying/MprisPlayers.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace {

namespace mpris = platform::linux_::mpris;

constexpr int answerWithinMs = 1000;
// What the bus calls may use of that second; the rest is for reading artwork.
constexpr int busBudgetMs = 850;
// Artwork files larger than this are not read.
constexpr qint64 maxArtworkBytes = 10 * 1024 * 1024;

// One query's answer, given exactly once: by the engine, or with nothing at the deadline.
class PendingAnswer {
public:
    PendingAnswer(void* context, VelkNowPlayingHandler handler) : context_(context), handler_(handler) {}

    void give(const VelkNowPlayingInfo* info)
    {
        if (!given_.exchange(true))
            handler_(context_, info);
    }
    bool isGiven() const { return given_; }

private:
    void* context_;
    VelkNowPlayingHandler handler_;
    std::atomic<bool> given_{false};
};

// Answers the queries that the engine has not answered by their deadline.
class Guard : public QObject {
public:
    void watch(const std::shared_ptr<PendingAnswer>& answer, const QDeadlineTimer& answerBy)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(answerBy.remainingTimeAsDuration());
        QTimer::singleShot(left, this, [answer] { answer->give(nullptr); });
    }
};

// Remembers which player connection changed last: a player that announces a change
// or appears on the bus becomes the most recent one. Also tells whether a player's
// state as last read may still hold: a player that announces its changes is read again
// only after it announced one; one never heard announcing anything is read every time.
class ChangeTracker : public QObject {
    Q_OBJECT
public:
    quint64 recency(const QString& owner) const { return changes_.value(owner, 0); }
    bool mustRead(const QString& service, const QString& owner) const
    {
        return changedNames_.contains(service) || !announcing_.contains(owner) || changedOwners_.contains(owner);
    }
    void markRead(const QString& service, const QString& owner)
    {
        changedNames_.remove(service);
        changedOwners_.remove(owner);
    }
    void clear()
    {
        changes_.clear();
        announcing_.clear();
        changedOwners_.clear();
        changedNames_.clear();
    }

public slots:
    void propertiesChanged(const QDBusMessage& message)
    {
        changes_[message.service()] = ++counter_;
        announcing_.insert(message.service());
        changedOwners_.insert(message.service());
    }
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
    {
        if (!name.startsWith(mpris::servicePrefix))
            return;
        changedNames_.insert(name);
        if (!newOwner.isEmpty())
            changes_[newOwner] = ++counter_;
        if (!oldOwner.isEmpty()) {
            announcing_.remove(oldOwner);
            changedOwners_.remove(oldOwner);
        }
    }

private:
    QHash<QString, quint64> changes_;
    quint64 counter_ = 0;
    QSet<QString> announcing_;
    QSet<QString> changedOwners_;
    QSet<QString> changedNames_;
};

class Engine : public QObject {
    Q_OBJECT
public:
    // The tracker follows the engine to its thread, where the signals are delivered.
    Engine() { tracker_.setParent(this); }

    void query(QDeadlineTimer answerBy, const std::shared_ptr<PendingAnswer>& pending)
    {
        // Queries that waited here past their deadline have been answered already.
        if (pending->isGiven())
            return;
        const auto player = choosePlayer(answerBy);
        if (!player || answerBy.hasExpired()) {
            pending->give(nullptr);
            return;
        }
        answer(*player, *pending);
    }

    void command(QDeadlineTimer sendBy, uint32_t number)
    {
        // A command held up past its second is dropped rather than acted on late.
        if (sendBy.hasExpired())
            return;
        static const QHash<uint32_t, QString> methods{
            {2, QStringLiteral("PlayPause")}, {4, QStringLiteral("Next")}, {5, QStringLiteral("Previous")}};
        const QString method = methods.value(number);
        if (method.isEmpty())
            return;
        if (const auto player = choosePlayer(sendBy))
            mpris::sendPlayerCommand(*bus_, player->service, method);
    }

private:
    // The player that is playing, else the one that changed most recently; among equals
    // the first by name.
    std::optional<mpris::PlayerState> choosePlayer(const QDeadlineTimer& answerBy)
    {
        const QDeadlineTimer busBy(std::min<qint64>(answerBy.remainingTime(), busBudgetMs));
        if (!connect())
            return std::nullopt;
        const auto names = mpris::listPlayers(*bus_, busBy);
        // The listing's answer comes after every signal the bus sent this connection
        // before it: with them delivered, the tracker knows which states are stale.
        QCoreApplication::sendPostedEvents(&tracker_);
        if (!names || names->isEmpty()) {
            known_.clear();
            return std::nullopt;
        }
        const auto players = currentStates(*names, busBy);
        // Change signals that arrived while this thread waited on the bus.
        QCoreApplication::sendPostedEvents(&tracker_);
        const mpris::PlayerState* best = nullptr;
        for (const auto& p : players) {
            if (!best || std::pair(p.isPlaying(), tracker_.recency(p.owner)) >
                             std::pair(best->isPlaying(), tracker_.recency(best->owner)))
                best = &p;
        }
        if (!best)
            return std::nullopt;
        qCDebug(platform::mediaLog, "players %s; chose %s (%s, owner %s)", qUtf8Printable(names->join(u' ')),
                qUtf8Printable(best->service), qUtf8Printable(best->status), qUtf8Printable(best->owner));
        return *best;
    }

    // The players' states in the order of `names`: read afresh where the tracker says
    // so, else as last read, so that unchanged metadata is not fetched again.
    std::vector<mpris::PlayerState> currentStates(const QStringList& names, const QDeadlineTimer& busBy)
    {
        QStringList stale;
        for (const QString& name : names) {
            const auto known = known_.constFind(name);
            if (known == known_.cend() || tracker_.mustRead(name, known->owner))
                stale << name;
        }
        for (const QString& name : stale)
            known_.remove(name); // left out unless it answers now
        for (mpris::PlayerState& state : mpris::readPlayers(*bus_, stale, busBy)) {
            tracker_.markRead(state.service, state.owner);
            known_.insert(state.service, std::move(state));
        }
        std::vector<mpris::PlayerState> states;
        QHash<QString, mpris::PlayerState> present;
        for (const QString& name : names) {
            const auto known = known_.constFind(name);
            if (known == known_.cend())
                continue;
            states.push_back(*known);
            present.insert(name, *known);
        }
        known_ = std::move(present);
        return states;
    }

    void answer(const mpris::PlayerState& player, PendingAnswer& pending)
    {
        std::vector<QByteArray> storage;
        std::vector<VelkNowPlayingEntry> entries;
        storage.reserve(8);
        auto text = [&](const char* key, const std::optional<QString>& value) {
            if (!value)
                return;
            storage.push_back(value->toUtf8());
            entries.push_back({key, VelkNowPlayingText, 0, storage.back().constData(), size_t(storage.back().size())});
        };
        text("NowPlayingInfoTitle", player.title);
        text("NowPlayingInfoArtist", player.artist);
        text("NowPlayingInfoAlbum", player.album);
        entries.push_back(
            {"NowPlayingInfoPlaybackRate", VelkNowPlayingNumber, player.isPlaying() ? 1.0 : 0.0, nullptr, 0});
        if (player.artUrl) {
            const QByteArray image = readArtwork(*player.artUrl);
            if (!image.isEmpty()) {
                storage.push_back(image);
                entries.push_back({"NowPlayingInfoArtworkData", VelkNowPlayingData, 0, storage.back().constData(),
                                   size_t(storage.back().size())});
            }
        }
        const VelkNowPlayingInfo info{entries.data(), entries.size()};
        pending.give(&info);
    }

    // Only local files are read here; addresses of other schemes are left to the players.
    static QByteArray readArtwork(const QString& address)
    {
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return {};
        const QFileInfo info(url.toLocalFile());
        if (!info.isFile() || info.size() > maxArtworkBytes)
            return {};
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.read(maxArtworkBytes);
    }

    // The bus named by DBUS_SESSION_BUS_ADDRESS now; a changed address or a lost
    // connection makes a new one.
    bool connect()
    {
        const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        if (bus_ && bus_->isConnected() && address == address_)
            return true;
        if (bus_)
            QDBusConnection::disconnectFromBus(bus_->name());
        bus_.reset();
        tracker_.clear();
        known_.clear();
        address_ = address;
        const QString name = QStringLiteral("velk-nowplaying-%1").arg(++generation_);
        QDBusConnection bus = address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                                                : QDBusConnection::connectToBus(address, name);
        if (!bus.isConnected()) {
            QDBusConnection::disconnectFromBus(name);
            return false;
        }
        bus.connect(QString(), mpris::objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), &tracker_, SLOT(propertiesChanged(QDBusMessage)));
        bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), &tracker_,
                    SLOT(nameOwnerChanged(QString, QString, QString)));
        bus_ = bus;
        return true;
    }

    std::optional<QDBusConnection> bus_;
    QString address_;
    int generation_ = 0;
    ChangeTracker tracker_;
    // Each player's state as last read, by bus name.
    QHash<QString, mpris::PlayerState> known_;
};

// The worker thread with its engine and the guard's thread, made on first use (which
// needs the host's application object) and kept for the life of the process; both
// threads are stopped when the application object goes away.
struct Workers {
    Engine* engine;
    Guard* guard;
};

QThread* startThread(const QString& name, QObject* worker)
{
    auto* thread = new QThread;
    thread->setObjectName(name);
    worker->moveToThread(thread);
    thread->start();
    return thread;
}

const Workers* workers()
{
    if (!QCoreApplication::instance())
        return nullptr;
    // Initialised once, also when the first calls come from several threads.
    static const Workers instance = [] {
        Workers w{new Engine, new Guard};
        static QThread* const engineThread = startThread(QStringLiteral("velk-nowplaying"), w.engine);
        static QThread* const guardThread = startThread(QStringLiteral("velk-nowplaying-guard"), w.guard);
        qAddPostRoutine([] {
            guardThread->quit();
            engineThread->quit();
            guardThread->wait();
            // A worker held up on a silent bus must not keep the application from exiting.
            engineThread->wait(QDeadlineTimer(answerWithinMs));
        });
        return w;
    }();
    return &instance;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void MRMediaRemoteGetNowPlayingInfo(void* context, VelkNowPlayingHandler handler)
{
    if (!handler)
        return;
    const Workers* w = workers();
    const auto pending = std::make_shared<PendingAnswer>(context, handler);
    const QDeadlineTimer answerBy(answerWithinMs);
    if (!w ||
        !QMetaObject::invokeMethod(
            w->guard, [g = w->guard, pending, answerBy] { g->watch(pending, answerBy); }, Qt::QueuedConnection) ||
        !QMetaObject::invokeMethod(
            w->engine, [e = w->engine, pending, answerBy] { e->query(answerBy, pending); }, Qt::QueuedConnection))
        pending->give(nullptr);
}

__attribute__((visibility("default"))) int MRMediaRemoteSendCommand(uint32_t command, const void*)
{
    const Workers* w = workers();
    if (!w || (command != 2 && command != 4 && command != 5))
        return 0;
    const QDeadlineTimer sendBy(answerWithinMs);
    return QMetaObject::invokeMethod(
               w->engine, [e = w->engine, sendBy, command] { e->command(sendBy, command); }, Qt::QueuedConnection)
               ? 1
               : 0;
}

} // extern "C"

#include "MprisNowPlaying.moc"
