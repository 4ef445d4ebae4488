/*
 * Converts the D-Bus replies of MPRIS players into PlayerState values and makes the calls that
 * list, read and command players. listPlayers asks the bus daemon for its names and keeps the
 * player names. readPlayers sends Properties.GetAll to each given player and builds states with
 * stateFromReply, whose helpers accept only the expected D-Bus types. Each blocking call takes its
 * timeout from the caller's deadline through remainingMs.
 */
#include "platform/linux/nowplaying/MprisPlayers.h"

#include "platform/LogCategories.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QVariantMap>
#include <algorithm>

namespace platform::linux_::mpris {

namespace {

// Values nested in a variant arrive either demarshalled or as a QDBusArgument.
QVariant unwrap(const QVariant& value)
{
    // A value sent as a variant arrives wrapped in QDBusVariant; taking out its inner variant lets
    // callers test the real type, and anything else passes through unchanged.
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

std::optional<QVariantMap> asDictionary(const QVariant& raw)
{
    const QVariant value = unwrap(raw);
    if (value.userType() == QMetaType::QVariantMap)
        return value.toMap();
    // An undemarshalled argument is cast only when its signature is a{sv}; any other signature
    // gives nothing rather than a wrong map.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const auto arg = value.value<QDBusArgument>();
        if (arg.currentSignature() == QLatin1String("a{sv}"))
            return qdbus_cast<QVariantMap>(arg);
    }
    return std::nullopt;
}

std::optional<QString> asText(const QVariant& raw)
{
    const QVariant value = unwrap(raw);
    if (value.userType() == QMetaType::QString) {
        QString text = value.toString();
        if (text.size() > maxValueLength)
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

std::optional<QString> asTextOrList(const QVariant& raw)
{
    const QVariant value = unwrap(raw);
    std::optional<QString> text;
    if (value.userType() == QMetaType::QString)
        text = value.toString();
    else if (value.userType() == QMetaType::QStringList)
        text = value.toStringList().join(QStringLiteral(", "));
    else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const auto arg = value.value<QDBusArgument>();
        if (arg.currentSignature() == QLatin1String("as"))
            text = qdbus_cast<QStringList>(arg).join(QStringLiteral(", "));
    }
    // The limit applies to the joined text, so a list of names that are each short enough can
    // still exceed it and count as absent.
    if (text && text->size() > maxValueLength)
        return std::nullopt;
    return text;
}

} // namespace

PlayerState stateFromReply(const QString& service, const QDBusMessage& reply)
{
    PlayerState state;
    state.service = service;
    state.owner = reply.service();
    // Without arguments or a dictionary the state keeps only its two names and an empty status, so
    // isPlaying() is false and all metadata is absent.
    if (reply.arguments().isEmpty())
        return state;
    const auto properties = asDictionary(reply.arguments().constFirst());
    if (!properties)
        return state;
    state.status = asText(properties->value(QStringLiteral("PlaybackStatus"))).value_or(QString());
    // Without a Metadata dictionary, title, artist, album and artUrl all stay absent.
    if (const auto metadata = asDictionary(properties->value(QStringLiteral("Metadata")))) {
        state.title = asText(metadata->value(QStringLiteral("xesam:title")));
        state.artist = asTextOrList(metadata->value(QStringLiteral("xesam:artist")));
        state.album = asText(metadata->value(QStringLiteral("xesam:album")));
        state.artUrl = asText(metadata->value(QStringLiteral("mpris:artUrl")));
    }
    return state;
}

int remainingMs(const QDeadlineTimer& deadline) { return int(std::max<qint64>(1, deadline.remainingTime())); }

std::optional<QStringList> listPlayers(const QDBusConnection& bus, const QDeadlineTimer& deadline)
{
    if (!bus.isConnected() || deadline.hasExpired())
        return std::nullopt;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    // Blocks for at most the time left; a timeout or error reply gives nothing, which differs from
    // an empty list of players.
    const QDBusMessage reply = bus.call(call, QDBus::Block, remainingMs(deadline));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QStringList players;
    for (const QString& name : reply.arguments().constFirst().toStringList())
        if (isPlayerName(name))
            players << name;
    // Sorted, so players come in name order and a tie broken by position goes to the first by
    // name.
    players.sort();
    return players;
}

std::vector<PlayerState> readPlayers(const QDBusConnection& bus, const QStringList& services,
                                     const QDeadlineTimer& deadline)
{
    std::vector<PlayerState> states;
    if (!bus.isConnected())
        return states;
    std::vector<std::pair<QString, QDBusPendingCall>> calls;
    for (const QString& service : services) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
        call << playerInterface;
        // Every call is sent before any is awaited, so players answer in parallel; each call's
        // timeout is the time left when it was sent.
        calls.emplace_back(service, bus.asyncCall(call, remainingMs(deadline)));
    }
    for (auto& [service, pending] : calls) {
        // Waiting in the order sent keeps results in the order of services; a player that failed
        // or timed out is logged and left out.
        pending.waitForFinished();
        const QDBusMessage reply = pending.reply();
        if (reply.type() == QDBusMessage::ReplyMessage)
            states.push_back(stateFromReply(service, reply));
        else
            qCDebug(platform::mediaLog, "player %s gave no state: %s", qUtf8Printable(service),
                    qUtf8Printable(reply.errorMessage()));
    }
    return states;
}

bool sendPlayerCommand(const QDBusConnection& bus, const QString& service, const QString& method)
{
    if (!bus.isConnected())
        return false;
    // send() queues the call without waiting for a reply; the result says only whether it was
    // queued, not whether the player acted.
    return bus.send(QDBusMessage::createMethodCall(service, objectPath, playerInterface, method));
}

} // namespace platform::linux_::mpris
