#include "platform/linux/MprisPlayerScripting.h"

#include "platform/PlayerScripts.h"
#include "platform/linux/nowplaying/MprisPlayers.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QSet>

namespace platform::linux_ {

namespace {

const QString dbusService = QStringLiteral("org.freedesktop.DBus");
const QString dbusPath = QStringLiteral("/org/freedesktop/DBus");
const QString nameOwnerChangedSignal = QStringLiteral("NameOwnerChanged");
const char* const nameOwnerChangedSlot = SLOT(nameOwnerChanged(QString, QString, QString));
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString propertiesChangedSignal = QStringLiteral("PropertiesChanged");
const char* const fireSlot = SLOT(fire());

// Receives the players' change signals on the context's thread and lives as its child.
class ChangeRelay : public QObject {
    Q_OBJECT
public:
    ChangeRelay(QObject* context, std::function<void()> changed) : QObject(context), changed_(std::move(changed)) {}

public slots:
    void fire() { changed_(); }
    // A player that comes or goes changes what is playing as much as one that announces.
    void nameOwnerChanged(const QString& name, const QString&, const QString&)
    {
        if (mpris::isPlayerName(name))
            changed_();
    }

private:
    std::function<void()> changed_;
};

} // namespace

// The players on the bus, kept current by the bus's NameOwnerChanged signals on the
// thread that made it, after one listing at the start. A listing that fails is tried
// again on the next look; names that changed while a listing was under way keep what
// their signals said, which is newer than the listing.
class MprisPlayerScripting::RunningPlayers : public QObject {
    Q_OBJECT
public:
    RunningPlayers(const QDBusConnection& bus, int timeoutMs) : bus_(bus), timeoutMs_(timeoutMs)
    {
        if (!bus_.isConnected())
            return;
        bus_.connect(dbusService, dbusPath, dbusService, nameOwnerChangedSignal, this, nameOwnerChangedSlot);
        list();
    }

    ~RunningPlayers() override
    {
        // Unsubscribed while whole, before QObject's teardown: a close of the connection
        // on its own thread then no longer reaches this object as it is freed here.
        bus_.disconnect(dbusService, dbusPath, dbusService, nameOwnerChangedSignal, this, nameOwnerChangedSlot);
    }

    QStringList names()
    {
        if (!listed_ && !listing_)
            list();
        QStringList names(present_.cbegin(), present_.cend());
        names.sort();
        return names;
    }

public slots:
    void nameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
    {
        if (!mpris::isPlayerName(name))
            return;
        if (newOwner.isEmpty())
            present_.remove(name);
        else
            present_.insert(name);
        if (listing_)
            changedWhileListing_.insert(name);
    }

private:
    void list()
    {
        if (!bus_.isConnected())
            return;
        listing_ = true;
        changedWhileListing_.clear();
        const QDBusMessage call =
            QDBusMessage::createMethodCall(dbusService, dbusPath, dbusService, QStringLiteral("ListNames"));
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeoutMs_), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            listing_ = false;
            const QDBusPendingReply<QStringList> reply = *w;
            if (reply.isError())
                return;
            listed_ = true;
            for (const QString& name : reply.value())
                if (mpris::isPlayerName(name) && !changedWhileListing_.contains(name))
                    present_.insert(name);
            changedWhileListing_.clear();
        });
    }

    QDBusConnection bus_;
    int timeoutMs_;
    bool listing_ = false;
    bool listed_ = false;
    QSet<QString> present_;
    QSet<QString> changedWhileListing_;
};

MprisPlayerScripting::MprisPlayerScripting(QDBusConnection bus, int timeoutMs)
    : bus_(std::move(bus)), timeoutMs_(timeoutMs), players_(std::make_unique<RunningPlayers>(bus_, timeoutMs_))
{
}

MprisPlayerScripting::~MprisPlayerScripting()
{
    // Relays live on with their contexts. Unsubscribed here, they hear nothing more, and
    // a close of the connection on its own thread never walks one that is being freed.
    for (const QPointer<QObject>& relay : std::as_const(relays_))
        if (relay) {
            bus_.disconnect(QString(), mpris::objectPath, propertiesInterface, propertiesChangedSignal, relay,
                            fireSlot);
            bus_.disconnect(dbusService, dbusPath, dbusService, nameOwnerChangedSignal, relay, nameOwnerChangedSlot);
        }
}

QStringList MprisPlayerScripting::runningApplications()
{
    QStringList running;
    for (const QString& name : players_->names())
        running << (name == spotifyService ? playerscripts::spotifyBundle : name);
    return running;
}

std::optional<QString> MprisPlayerScripting::runScript(const QString& source)
{
    if (source == playerscripts::spotifyTrack())
        return spotifyTrack();
    return command(source);
}

std::optional<QByteArray> MprisPlayerScripting::runScriptForData(const QString&)
{
    // The only data script asks Music, which has no stand-in here.
    return std::nullopt;
}

void MprisPlayerScripting::observePlayerChanges(QObject* context, std::function<void()> changed)
{
    if (!context || !bus_.isConnected())
        return;
    auto* relay = new ChangeRelay(context, std::move(changed));
    relays_.removeIf([](const QPointer<QObject>& r) { return r.isNull(); });
    if (bus_.connect(QString(), mpris::objectPath, propertiesInterface, propertiesChangedSignal, relay, fireSlot)) {
        bus_.connect(dbusService, dbusPath, dbusService, nameOwnerChangedSignal, relay, nameOwnerChangedSlot);
        relays_.append(relay);
    }
}

std::optional<QString> MprisPlayerScripting::spotifyTrack()
{
    const auto states = mpris::readPlayers(bus_, {spotifyService}, QDeadlineTimer(timeoutMs_));
    if (states.empty())
        return std::nullopt; // not running, or no answer: a script error
    const mpris::PlayerState& s = states.front();
    if (s.status == QLatin1String("Stopped"))
        return QString();
    const QStringList fields{s.title.value_or(QString()), s.artist.value_or(QString()), s.album.value_or(QString()),
                             s.artUrl.value_or(QString()), s.status.toLower()};
    return fields.join(playerscripts::separator);
}

std::optional<QString> MprisPlayerScripting::command(const QString& source)
{
    static const std::pair<const char*, const char*> words[] = {
        {"playpause", "PlayPause"}, {"next track", "Next"}, {"previous track", "Previous"}};
    for (const auto& [word, method] : words) {
        if (source != playerscripts::command(QStringLiteral("Spotify"), QLatin1String(word)))
            continue;
        if (!mpris::sendPlayerCommand(bus_, spotifyService, QLatin1String(method)))
            return std::nullopt;
        return QString();
    }
    // Music's scripts and anything else: no such application here.
    return std::nullopt;
}

} // namespace platform::linux_

#include "MprisPlayerScripting.moc"
