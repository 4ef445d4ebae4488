#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <QThread>
#include <QVariant>

class FakeMprisPlayerObject;

// A media player on a test bus: owns org.mpris.MediaPlayer2.<name> on a connection of
// its own and answers the Properties and Player calls from its own thread, so the
// test's thread may block on it. Status and metadata are sent as given, wrong D-Bus
// types included.
class FakeMprisPlayer {
public:
    FakeMprisPlayer(const QString& busAddress, const QString& name);
    ~FakeMprisPlayer();
    FakeMprisPlayer(const FakeMprisPlayer&) = delete;
    FakeMprisPlayer& operator=(const FakeMprisPlayer&) = delete;

    bool isRegistered() const { return registered_; }
    QString busName() const { return busName_; }

    void setStatus(const QVariant& status);
    void setMetadata(const QVariant& metadata);
    // A player that stops answering: calls wait until the caller gives up.
    void setAnswering(bool answering);
    // PropertiesChanged on the player interface; returns once the bus has routed it.
    void announceChange();
    // Gives up the bus name; the connection stays.
    void leave();
    // The whole connection goes away, as when the player quits mid-call.
    void vanish();
    // Player methods called so far ("PlayPause", "Next", "Previous").
    QStringList calls() const;
    // Property reads that arrived so far.
    int reads() const;

private:
    void disconnect();

    QString connectionName_;
    QString busName_;
    QThread thread_;
    FakeMprisPlayerObject* object_ = nullptr;
    bool registered_ = false;
    bool vanished_ = false;
};
