#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/PlayerScripting.h"

#include <QDBusConnection>
#include <QList>
#include <QPointer>
#include <memory>

namespace platform::linux_ {

// Stands in for the players' scripting on Linux: the fixed player scripts are answered
// from the named player's MPRIS service, in the scripts' answer format. Spotify is
// org.mpris.MediaPlayer2.spotify; no Linux player stands for Music, so Music never runs.
// Running applications are the players present on the bus, Spotify under its bundle
// identifier and every other player under its bus name; they are followed through the
// bus's name-change signals, so asking for them never waits on the bus.
class MprisPlayerScripting final : public PlayerScripting {
public:
    static inline const QString spotifyService = QStringLiteral("org.mpris.MediaPlayer2.spotify");

    explicit MprisPlayerScripting(QDBusConnection bus, int timeoutMs = 1000);
    ~MprisPlayerScripting() override;

    QStringList runningApplications() override;
    std::optional<QString> runScript(const QString& source) override;
    std::optional<QByteArray> runScriptForData(const QString& source) override;
    void observePlayerChanges(QObject* context, std::function<void()> changed) override;

private:
    std::optional<QString> spotifyTrack();
    std::optional<QString> command(const QString& source);

    class RunningPlayers;

    QDBusConnection bus_;
    int timeoutMs_;
    std::unique_ptr<RunningPlayers> players_;
    QList<QPointer<QObject>> relays_;
};

} // namespace platform::linux_
