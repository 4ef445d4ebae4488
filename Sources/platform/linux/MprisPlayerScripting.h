#pragma once

#include "PlayerScripting.h"

#include <QDBusConnection>

namespace platform::linux_ {

// Stands in for the players' scripting on Linux: the fixed player scripts are answered
// from the named player's MPRIS service, in the scripts' answer format. Spotify is
// org.mpris.MediaPlayer2.spotify; no Linux player stands for Music, so Music never runs.
// Running applications are the players present on the bus, Spotify under its bundle
// identifier and every other player under its bus name.
class MprisPlayerScripting final : public PlayerScripting {
public:
    static inline const QString spotifyService = QStringLiteral("org.mpris.MediaPlayer2.spotify");

    explicit MprisPlayerScripting(QDBusConnection bus, int timeoutMs = 1000);

    QStringList runningApplications() override;
    std::optional<QString> runScript(const QString& source) override;
    std::optional<QByteArray> runScriptForData(const QString& source) override;
    void observePlayerChanges(QObject* context, std::function<void()> changed) override;

private:
    std::optional<QString> spotifyTrack();
    std::optional<QString> command(const QString& source);

    QDBusConnection bus_;
    int timeoutMs_;
};

} // namespace platform::linux_
