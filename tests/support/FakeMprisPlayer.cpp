/*
 * Fakes an MPRIS player on a D-Bus bus: a virtual object answers Properties reads and records
 * Player method calls, while FakeMprisPlayer owns the connection, the thread the object lives on
 * and the bus name. The setters and readers lock the object's mutex because its messages are
 * handled away from the test's thread. The destructor, leave and vanish give up the name or the
 * whole connection in different ways, and disconnect always unregisters the object before closing
 * the connection.
 */
#include "support/FakeMprisPlayer.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QUuid>
#include <mutex>

namespace {
const QString playerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

class FakeMprisPlayerObject : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // The whole handling runs under the lock, so a setter on the test's thread never changes
        // status or metadata halfway through a reply.
        std::lock_guard lock(mutex);
        if (message.interface() == propertiesInterface) {
            // Reads are counted before the answering check, so reads left unanswered still show in
            // reads().
            ++reads;
            if (!answering)
                return true; // never answered
            QVariantMap properties{{QStringLiteral("PlaybackStatus"), status}, {QStringLiteral("Metadata"), metadata}};
            if (message.member() == QLatin1String("GetAll")) {
                connection.send(message.createReply(QVariant::fromValue(properties)));
                return true;
            }
            // Get carries the interface and the property name; an unknown name yields an invalid
            // QVariant, which is still sent back wrapped.
            if (message.member() == QLatin1String("Get") && message.arguments().size() == 2) {
                const QVariant value = properties.value(message.arguments().at(1).toString());
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
                return true;
            }
            // Other Properties members, such as Set, are reported as not handled.
            return false;
        }
        if (message.interface() == playerInterface) {
            // Every Player method is recorded, also while the player is not answering.
            calls << message.member();
            if (answering)
                connection.send(message.createReply());
            return true;
        }
        return false;
    }

    mutable std::mutex mutex;
    QVariant status = QStringLiteral("Stopped");
    QVariant metadata = QVariantMap();
    bool answering = true;
    QStringList calls;
    int reads = 0;
};

// A UUID makes each connection name unique, so several players can live in one process, each on
// its own connection.
FakeMprisPlayer::FakeMprisPlayer(const QString& busAddress, const QString& name)
    : connectionName_(QStringLiteral("fake-player-") + QUuid::createUuid().toString(QUuid::Id128)),
      busName_(QStringLiteral("org.mpris.MediaPlayer2.") + name)
{
    thread_.start();
    object_ = new FakeMprisPlayerObject;
    object_->moveToThread(&thread_);
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName_);
    // Registration short-circuits: the object is registered only on a live connection and the name
    // is requested only once the object is in place.
    registered_ = bus.isConnected() && bus.registerVirtualObject(playerPath, object_, QDBusConnection::SingleNode) &&
                  bus.registerService(busName_);
}

FakeMprisPlayer::~FakeMprisPlayer()
{
    // Released by a call, so that the name is free for the next player once this returns.
    if (!vanished_) {
        QDBusConnection(connectionName_).unregisterService(busName_);
        disconnect();
    }
    // The thread is stopped before the object living on it is deleted.
    thread_.quit();
    thread_.wait();
    delete object_;
}

void FakeMprisPlayer::setStatus(const QVariant& status)
{
    std::lock_guard lock(object_->mutex);
    object_->status = status;
}

void FakeMprisPlayer::setMetadata(const QVariant& metadata)
{
    std::lock_guard lock(object_->mutex);
    object_->metadata = metadata;
}

void FakeMprisPlayer::setAnswering(bool answering)
{
    std::lock_guard lock(object_->mutex);
    object_->answering = answering;
}

void FakeMprisPlayer::announceChange()
{
    QDBusConnection bus(connectionName_);
    QDBusMessage signal =
        QDBusMessage::createSignal(playerPath, propertiesInterface, QStringLiteral("PropertiesChanged"));
    // The status is copied under the lock and the signal is built and sent outside it.
    QVariant status;
    {
        std::lock_guard lock(object_->mutex);
        status = object_->status;
    }
    // PropertiesChanged carries the interface, the changed properties and an empty list of
    // invalidated ones.
    signal << playerInterface << QVariantMap{{QStringLiteral("PlaybackStatus"), status}} << QStringList();
    bus.send(signal);
    // A round trip to the bus on the same connection: the signal has been routed once it returns.
    bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                            QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
             QDBus::Block, 5000);
}

void FakeMprisPlayer::leave() { QDBusConnection(connectionName_).unregisterService(busName_); }

void FakeMprisPlayer::vanish()
{
    // Marked first, so the destructor does not unregister the name or disconnect again.
    vanished_ = true;
    disconnect();
}

void FakeMprisPlayer::disconnect()
{
    // The connection is closed later on the D-Bus thread, which then still walks its
    // registered objects: unregister the player first, or that walk may reach it after
    // it is deleted here.
    QDBusConnection(connectionName_).unregisterObject(playerPath);
    QDBusConnection::disconnectFromBus(connectionName_);
}

QStringList FakeMprisPlayer::calls() const
{
    std::lock_guard lock(object_->mutex);
    return object_->calls;
}

int FakeMprisPlayer::reads() const
{
    std::lock_guard lock(object_->mutex);
    return object_->reads;
}
