#pragma once

#include "platform/Services.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

// What is playing on the machine: asked from the system's now-playing library whenever
// a player announces a change (a burst of announcements asks once) and shortly after
// each transport command, and every 2.0 s while something plays, for players that do
// not announce; when the system has no usable answer, the Spotify and Music players
// are asked by script. Main thread only. Every setter stores, then emits its signal,
// on every call.
class MediaService : public QObject {
    Q_OBJECT

public:
    // Intervals the service runs on; tests shorten or take over the timed steps.
    struct Timing {
        int refreshIntervalMs = 2000;
        int commandRefreshDelayMs = 350;
        int downloadTimeoutMs = 8000;
        // Announcements within this time of the first are answered by one query.
        int changeSettleMs = 100;
        // An artwork address that failed is not loaded again for the same track sooner.
        int artworkRetryMs = 60'000;
        // Runs `work` on the main thread after `ms`; empty means a single-shot timer.
        std::function<void(int ms, std::function<void()> work)> schedule;
    };

    explicit MediaService(const platform::Services& services, QObject* parent = nullptr);
    MediaService(const platform::Services& services, Timing timing, QObject* parent = nullptr);
    ~MediaService() override;

    const QString& title() const { return title_; }
    void setTitle(QString value);
    const QString& artist() const { return artist_; }
    void setArtist(QString value);
    const QString& album() const { return album_; }
    void setAlbum(QString value);
    const std::optional<QImage>& artwork() const { return artwork_; }
    void setArtwork(std::optional<QImage> value);
    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool value);
    const QString& playerName() const { return playerName_; }
    void setPlayerName(QString value);
    bool hasTrack() const { return hasTrack_; }
    void setHasTrack(bool value);

    // Asks the system once, unless a query is outstanding; the answer comes later.
    void refresh();

    void playPause();
    void next();
    void previous();

    // The key of the track whose artwork is shown or being fetched.
    const QString& artworkID() const { return artworkID_; }
    bool fetchInProgress() const { return fetchInProgress_; }

signals:
    void titleChanged();
    void artistChanged();
    void albumChanged();
    void artworkChanged();
    void isPlayingChanged();
    void playerNameChanged();
    void hasTrackChanged();

private:
    struct PlayingTrack;

    void mediaChanged();
    void applyNowPlaying(const std::optional<QVariantMap>& info);
    bool applySystemInfo(const QVariantMap& info);
    void fallbackToKnownPlayers();
    void applyPlayerTrack(const std::optional<PlayingTrack>& track);
    void fetchArtworkFromPlayers();
    void fetchMusicArtwork(const QString& key);
    void downloadArtwork(const QUrl& url, const QString& key);
    void sendTransport(qint64 mediaCommand, const QString& playerCommand);
    void controlPlayer(const QString& command);
    void refreshAfterCommand();
    void updateRefreshTimer();
    QStringList runningApplications() const;

    // Runs `work` on a script worker and hands its result to `apply` on the main
    // thread, while the service exists.
    template <class T>
    void detached(std::function<T()> work, std::function<void(MediaService&, T)> apply);

    static std::optional<PlayingTrack> spotifyState(platform::PlayerScripting* scripting);
    static std::optional<QString> scriptResult(platform::PlayerScripting* scripting, const QString& source);

    QString title_;
    QString artist_;
    QString album_;
    std::optional<QImage> artwork_;
    bool isPlaying_ = false;
    QString playerName_;
    bool hasTrack_ = false;

    QTimer* refreshTimer_ = nullptr;
    QString artworkID_;
    bool fetchInProgress_ = false;
    // A change announced while a query was out: asked again once it is answered.
    bool changePending_ = false;
    bool refreshAgain_ = false;
    // The last artwork download: one at a time per address and track, and one that
    // failed waits before it is tried again.
    struct ArtworkAttempt {
        QUrl url;
        QString key;
        QDateTime at;
        bool inFlight = false;
    };
    ArtworkAttempt artworkAttempt_;
    std::shared_ptr<platform::Clock> clock_;
    std::shared_ptr<platform::NowPlayingLibrary> media_;
    std::shared_ptr<platform::PlayerScripting> scripting_;
    std::shared_ptr<platform::UrlLoader> urlLoader_;
    Timing timing_;
};
