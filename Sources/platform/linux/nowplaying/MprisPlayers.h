#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Reading media players over MPRIS: every player owns a bus name under
// "org.mpris.MediaPlayer2." and serves its state at /org/mpris/MediaPlayer2.
// Every call is bounded by the caller's deadline; a player that does not answer in
// time is left out, and values of unexpected D-Bus types count as absent, as do texts
// longer than maxValueLength (a whole image sent as a data: address is no artwork
// address and no title).
namespace platform::linux_::mpris {

inline const QString servicePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline constexpr qsizetype maxValueLength = 1024 * 1024;

struct PlayerState {
    QString service; // well-known name
    QString owner;   // unique name of the connection that answered
    QString status;  // "Playing", "Paused", "Stopped", or empty when not a text
    std::optional<QString> title;
    std::optional<QString> artist; // a list of artists is joined with ", "
    std::optional<QString> album;
    std::optional<QString> artUrl;

    bool isPlaying() const { return status == QLatin1String("Playing"); }
};

// True for a player's well-known bus name.
inline bool isPlayerName(const QString& name)
{
    return name.startsWith(servicePrefix) && name.size() > servicePrefix.size();
}

// A player's state from its answer to Properties.GetAll of the Player interface.
PlayerState stateFromReply(const QString& service, const QDBusMessage& reply);

// Milliseconds left before `deadline`, at least 1 so that a call still fails fast.
int remainingMs(const QDeadlineTimer& deadline);

// The players on the bus; nothing when the bus did not answer in time.
std::optional<QStringList> listPlayers(const QDBusConnection& bus, const QDeadlineTimer& deadline);

// Asks every player at once; the ones that answered in time, in the order given.
std::vector<PlayerState> readPlayers(const QDBusConnection& bus, const QStringList& services,
                                     const QDeadlineTimer& deadline);

// Fire-and-forget call of a Player method ("PlayPause", "Next", "Previous").
bool sendPlayerCommand(const QDBusConnection& bus, const QString& service, const QString& method);

} // namespace platform::linux_::mpris
