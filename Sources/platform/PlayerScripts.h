#pragma once

#include <QString>

// The fixed scripts sent to the players, and their answer format: fields separated by
// "|||" (title, artist, album, artwork address or empty, state word); a stopped player
// answers the empty text.
namespace platform::playerscripts {

inline const QString spotifyBundle = QStringLiteral("com.spotify.client");
inline const QString musicBundle = QStringLiteral("com.apple.Music");
inline const QString separator = QStringLiteral("|||");

inline QString spotifyTrack()
{
    return QStringLiteral(
        "tell application \"Spotify\"\n"
        "    if player state is stopped then return \"\"\n"
        "    set t to current track\n"
        "    return (name of t as text) & \"|||\" & (artist of t as text) & \"|||\" & (album of t as text)"
        " & \"|||\" & (artwork url of t as text) & \"|||\" & (player state as text)\n"
        "end tell");
}

inline QString musicTrack()
{
    return QStringLiteral(
        "tell application \"Music\"\n"
        "    if player state is stopped then return \"\"\n"
        "    set t to current track\n"
        "    return (name of t as text) & \"|||\" & (artist of t as text) & \"|||\" & (album of t as text)"
        " & \"||||||\" & (player state as text)\n"
        "end tell");
}

inline QString musicArtwork()
{
    return QStringLiteral(
        "tell application \"Music\"\n"
        "    if player state is stopped then return \"\"\n"
        "    if (count of artworks of current track) > 0 then return data of artwork 1 of current track\n"
        "end tell");
}

// `application` is "Spotify" or "Music"; `command` is "playpause", "next track" or "previous track".
inline QString command(const QString& application, const QString& command)
{
    return QStringLiteral("tell application \"") + application + QStringLiteral("\" to ") + command;
}

} // namespace platform::playerscripts
