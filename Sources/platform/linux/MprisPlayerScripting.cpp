#include "MprisPlayerScripting.h"

#include "MprisPlayers.h"
#include "PlayerScripts.h"

#include <QDeadlineTimer>

namespace platform::linux_ {

namespace {

// Receives the players' change signals on the context's thread and lives as its child.
class ChangeRelay : public QObject {
    Q_OBJECT
public:
    ChangeRelay(QObject* context, std::function<void()> changed) : QObject(context), changed_(std::move(changed)) {}

public slots:
    void fire() { changed_(); }

private:
    std::function<void()> changed_;
};

} // namespace

MprisPlayerScripting::MprisPlayerScripting(QDBusConnection bus, int timeoutMs) : bus_(std::move(bus)), timeoutMs_(timeoutMs) {}

QStringList MprisPlayerScripting::runningApplications()
{
    // The bus itself answers this, not a player, so it is quick even when a player hangs.
    const auto players = mpris::listPlayers(bus_, QDeadlineTimer(timeoutMs_));
    QStringList running;
    for (const QString& name : players.value_or(QStringList()))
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
    bus_.connect(QString(), mpris::objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("PropertiesChanged"), relay, SLOT(fire()));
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
