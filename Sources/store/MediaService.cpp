/*
 * Keeps the published track, player and artwork in step with whatever is playing. refresh() sends
 * one query to the now-playing library, and applyNowPlaying() takes the answer. If the answer has
 * no title, fallbackToKnownPlayers() asks Spotify, then Music, by script on a pool thread and
 * passes the result to applyPlayerTrack(). Artwork comes from the system answer, a player script
 * or a cover download, all tied to artworkID_ so that results for a track no longer current are
 * dropped. fetchInProgress_, refreshAgain_ and changePending_ keep one query out at a time without
 * losing a change announced meanwhile.
 */
#include "store/MediaService.h"

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NowPlayingLibrary.h"
#include "platform/PlayerScripting.h"
#include "platform/PlayerScripts.h"
#include "platform/UrlLoader.h"
#include "store/Published.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <cmath>
#include <utility>

namespace scripts = platform::playerscripts;

namespace {

// Texts shown when no player has a track, and the names published as playerName. spotifyName and
// musicName also decide which player a command or a cover address belongs to.
const QString nothingPlaying = QStringLiteral("Nothing playing");
const QString openAPlayer = QStringLiteral("Open Music or Spotify");
const QString unknownArtist = QStringLiteral("Unknown artist");
const QString systemSource = QStringLiteral("Now Playing");
const QString spotifyName = QStringLiteral("Spotify");
const QString musicName = QStringLiteral("Music");

// Stands in for a missing now-playing library: never available, every query answered
// with no dictionary.
class MissingNowPlaying final : public platform::NowPlayingLibrary {
public:
    bool isAvailable() const override { return false; }
    void fetchNowPlaying(Completion completion) override
    {
        // The answer is posted to the main thread instead of being given during the call, so the
        // completion never runs inside refresh().
        platform::postToMain([completion = std::move(completion)] { completion(std::nullopt); });
    }
    void sendMediaCommand(qint64) override {}
};

// The value under `name`: the entry whose key is exactly the name, else the first, in
// the dictionary's order, whose key contains it regardless of case.
std::optional<QVariant> entry(const QVariantMap& info, const QString& name)
{
    // The exact key is tried first. Otherwise QVariantMap iterates in key order, so among several
    // keys containing the name, the alphabetically first one is used.
    const auto exact = info.constFind(name);
    if (exact != info.cend())
        return exact.value();
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        if (it.key().contains(name, Qt::CaseInsensitive))
            return it.value();
    return std::nullopt;
}

std::optional<QString> asText(const std::optional<QVariant>& value)
{
    // Only a value that is already a string counts; numbers are not turned into text, so the
    // caller's fallback applies.
    if (value && value->typeId() == QMetaType::QString)
        return value->toString();
    return std::nullopt;
}

std::optional<double> asNumber(const std::optional<QVariant>& value)
{
    if (!value)
        return std::nullopt;
    // Any numeric type or a bool counts (a bool gives 0 or 1). Strings are refused even when they
    // hold digits.
    switch (value->typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool: return value->toDouble();
    default: return std::nullopt;
    }
}

std::optional<QImage> decodeImage(const QByteArray& bytes)
{
    // Empty or undecodable bytes give nothing, so callers can move on to another artwork source.
    if (bytes.isEmpty())
        return std::nullopt;
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QUrl> coverAddress(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Parsed strictly: text that is not a valid URL gives nothing, and no download is tried.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

// One player's answer by script; source names the player that gave it.
struct MediaService::PlayingTrack {
    QString title;
    QString artist;
    QString album;
    QString coverURL;
    bool isPlaying = false;
    QString source;

    // A player's answer: fields separated by "|||"; fewer than five is no track.
    static std::optional<PlayingTrack> parse(const std::optional<QString>& answer, const QString& source)
    {
        if (!answer || answer->isEmpty())
            return std::nullopt;
        // For example, "Song|||Artist|||Album|||addr|||playing" gives five fields, and any extra
        // fields are ignored. The cover address is kept only from Spotify, and "playing" matches
        // regardless of case.
        const QStringList fields = answer->split(scripts::separator);
        if (fields.size() < 5)
            return std::nullopt;
        return PlayingTrack{fields[0],
                            fields[1],
                            fields[2],
                            source == spotifyName ? fields[3] : QString(),
                            fields[4].toLower() == QLatin1String("playing"),
                            source};
    }
};

MediaService::MediaService(const platform::Services& services, QObject* parent)
    : MediaService(services, Timing{}, parent)
{
}

// A missing clock or now-playing library is replaced by the system clock or by a library that is
// never available, so clock_ and media_ are never null. scripting_ and urlLoader_ may stay null
// and are checked at each use.
MediaService::MediaService(const platform::Services& services, Timing timing, QObject* parent)
    : QObject(parent), title_(nothingPlaying), artist_(openAPlayer),
      clock_(services.clock ? services.clock : std::make_shared<platform::SystemClock>()),
      media_(services.nowPlaying ? services.nowPlaying : std::make_shared<MissingNowPlaying>()),
      scripting_(services.playerScripting), urlLoader_(services.urlLoader), timing_(std::move(timing))
{
    // The default timer takes this object as its context, so a step still pending is dropped when
    // the service is destroyed.
    if (!timing_.schedule)
        timing_.schedule = [this](int ms, std::function<void()> work) {
            QTimer::singleShot(ms, this, std::move(work));
        };

    // Runs only while something plays (updateRefreshTimer): a paused or absent player
    // is heard of through its announcements, and nothing wakes in between.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(timing_.refreshIntervalMs);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { platform::postToMain(this, [this] { refresh(); }); });

    // The players' own change announcements.
    if (scripting_)
        scripting_->observePlayerChanges(this, [this] { mediaChanged(); });

    // The first query goes out at construction. Until it is answered, the title and artist are the
    // "nothing playing" defaults.
    refresh();
}

MediaService::~MediaService() = default;

void MediaService::setTitle(QString value) { publish(this, title_, std::move(value), &MediaService::titleChanged); }
void MediaService::setArtist(QString value) { publish(this, artist_, std::move(value), &MediaService::artistChanged); }
void MediaService::setAlbum(QString value) { publish(this, album_, std::move(value), &MediaService::albumChanged); }
void MediaService::setArtwork(std::optional<QImage> value)
{
    publish(this, artwork_, std::move(value), &MediaService::artworkChanged);
}
void MediaService::setIsPlaying(bool value)
{
    publish(this, isPlaying_, std::move(value), &MediaService::isPlayingChanged);
    // The timer follows every isPlaying change, including the immediate toggle in playPause().
    updateRefreshTimer();
}

void MediaService::updateRefreshTimer()
{
    if (!isPlaying_)
        refreshTimer_->stop();
    else if (!refreshTimer_->isActive())
        refreshTimer_->start();
}
void MediaService::setPlayerName(QString value)
{
    publish(this, playerName_, std::move(value), &MediaService::playerNameChanged);
}
void MediaService::setHasTrack(bool value)
{
    publish(this, hasTrack_, std::move(value), &MediaService::hasTrackChanged);
}

void MediaService::mediaChanged()
{
    // A flood of announcements (a player sends one per property) asks once.
    if (changePending_)
        return;
    // For example, with changeSettleMs at 100, announcements at 0, 20 and 90 ms lead to a single
    // step at 100 ms. An announcement at 150 ms starts a new wait.
    changePending_ = true;
    QPointer<MediaService> self(this);
    timing_.schedule(timing_.changeSettleMs, [self] {
        if (!self)
            return;
        self->changePending_ = false;
        // The answer under way may predate the change: ask again once it is in.
        if (self->fetchInProgress_)
            self->refreshAgain_ = true;
        else
            self->refresh();
    });
}

void MediaService::refresh()
{
    // One system query at a time: a trigger meanwhile is dropped, the next one asks again.
    if (fetchInProgress_)
        return;
    fetchInProgress_ = true;
    QPointer<MediaService> self(this);
    media_->fetchNowPlaying([self](std::optional<QVariantMap> info) {
        if (self)
            self->applyNowPlaying(info);
    });
}

void MediaService::applyNowPlaying(const std::optional<QVariantMap>& info)
{
    // Cleared before anything else, so the repeat query below is not dropped by refresh().
    fetchInProgress_ = false;
    // No dictionary, or one without a non-empty title, hands over to the players by script.
    if (!info || !applySystemInfo(*info))
        fallbackToKnownPlayers();
    // A change announced while this query was out gets exactly one more query, so its effect is
    // not missed.
    if (std::exchange(refreshAgain_, false))
        refresh();
}

bool MediaService::applySystemInfo(const QVariantMap& info)
{
    const auto title = asText(entry(info, QStringLiteral("NowPlayingInfoTitle")));
    if (!title || title->isEmpty())
        return false;
    setTitle(*title);
    setArtist(asText(entry(info, QStringLiteral("NowPlayingInfoArtist"))).value_or(unknownArtist));
    setAlbum(asText(entry(info, QStringLiteral("NowPlayingInfoAlbum"))).value_or(QString()));
    const auto rate = asNumber(entry(info, QStringLiteral("NowPlayingInfoPlaybackRate")));
    setIsPlaying(rate && *rate > 0); // NaN compares false
    setHasTrack(true);
    setPlayerName(systemSource);

    // Artwork is keyed by title, artist and album. The same track again keeps its image and skips
    // the lookups. A new key replaces artworkID_ before any fetch, so late results for the old
    // track no longer match and are dropped.
    const QString key = title_ + QLatin1Char(':') + artist_ + QLatin1Char(':') + album_;
    if (key == artworkID_ && artwork_)
        return true;
    artworkID_ = key;

    // The order is embedded bytes, then an embedded image, then the players. The system answer
    // counts as used even when no artwork is found.
    const auto data = entry(info, QStringLiteral("NowPlayingInfoArtworkData"));
    if (data && data->typeId() == QMetaType::QByteArray) {
        if (auto image = decodeImage(data->toByteArray())) {
            setArtwork(std::move(image));
            return true;
        }
    }
    const auto image = entry(info, QStringLiteral("NowPlayingInfoArtwork"));
    if (image && image->typeId() == QMetaType::QImage) {
        setArtwork(image->value<QImage>());
        return true;
    }
    // Cleared before the players are asked, so the previous track's image is not shown while the
    // new one loads.
    setArtwork(std::nullopt);
    fetchArtworkFromPlayers();
    return true;
}

QStringList MediaService::runningApplications() const
{
    return scripting_ ? scripting_->runningApplications() : QStringList();
}

template <class T>
void MediaService::detached(std::function<T()> work, std::function<void(MediaService&, T)> apply)
{
    QPointer<MediaService> self(this);
    // work runs on the global pool, off the main thread, and may use only what it captured. Its
    // result comes back through postToMain and is dropped if the service is gone by then.
    QThreadPool::globalInstance()->start([self, work = std::move(work), apply = std::move(apply)]() mutable {
        T result = work();
        platform::postToMain([self, apply = std::move(apply), result = std::move(result)]() mutable {
            if (self)
                apply(*self, std::move(result));
        });
    });
}

std::optional<QString> MediaService::scriptResult(platform::PlayerScripting* scripting, const QString& source)
{
    return scripting ? scripting->runScript(source) : std::nullopt;
}

std::optional<MediaService::PlayingTrack> MediaService::spotifyState(platform::PlayerScripting* scripting)
{
    return PlayingTrack::parse(scriptResult(scripting, scripts::spotifyTrack()), spotifyName);
}

void MediaService::fallbackToKnownPlayers()
{
    // Which players run is read here on the main thread. The scripts run on a worker holding a
    // copy of the scripting pointer, which keeps that object alive while they run.
    const QStringList running = runningApplications();
    const bool spotifyRuns = running.contains(scripts::spotifyBundle);
    const bool musicRuns = running.contains(scripts::musicBundle);
    std::shared_ptr<platform::PlayerScripting> scripting = scripting_;
    detached<std::optional<PlayingTrack>>(
        [scripting, spotifyRuns, musicRuns]() -> std::optional<PlayingTrack> {
            // A paused Spotify track wins over a playing Music one; a stopped Spotify lets Music answer.
            if (spotifyRuns)
                if (auto track = spotifyState(scripting.get()))
                    return track;
            // Music is asked only when Spotify is not running or gave no five-field answer.
            if (musicRuns)
                if (auto track = PlayingTrack::parse(scriptResult(scripting.get(), scripts::musicTrack()), musicName))
                    return track;
            return std::nullopt;
        },
        [](MediaService& service, std::optional<PlayingTrack> track) { service.applyPlayerTrack(track); });
}

void MediaService::applyPlayerTrack(const std::optional<PlayingTrack>& track)
{
    // No player gave a track, so everything returns to the defaults. artworkID_ is emptied so that
    // the next track always fetches its artwork.
    if (!track) {
        setTitle(nothingPlaying);
        setArtist(openAPlayer);
        setAlbum(QString());
        setIsPlaying(false);
        setHasTrack(false);
        setArtwork(std::nullopt);
        artworkID_.clear();
        setPlayerName(QString());
        return;
    }
    setTitle(track->title);
    setArtist(track->artist);
    setAlbum(track->album);
    setIsPlaying(track->isPlaying);
    setPlayerName(track->source);
    setHasTrack(true);

    // Unlike the system key, this one includes the source, so the same track reported by another
    // source fetches its artwork again.
    const QString key = track->source + QLatin1Char(':') + track->title + QLatin1Char(':') + track->artist +
                        QLatin1Char(':') + track->album;
    if (key == artworkID_ && artwork_)
        return;
    artworkID_ = key;
    setArtwork(std::nullopt);
    // A Spotify cover address is downloaded. Music answers carry no address, because parse keeps
    // one only for Spotify, so a Music track's artwork is asked for by script.
    if (const auto url = coverAddress(track->coverURL))
        downloadArtwork(*url, key);
    else if (track->source == musicName)
        fetchMusicArtwork(key);
}

void MediaService::fetchArtworkFromPlayers()
{
    // The key is taken now, so an answer that arrives after the track has changed no longer
    // matches and is dropped. When both players run, both are asked, and whichever matching image
    // arrives last is the one shown.
    const QString key = artworkID_;
    const QStringList running = runningApplications();
    if (running.contains(scripts::musicBundle))
        fetchMusicArtwork(key);
    if (running.contains(scripts::spotifyBundle)) {
        std::shared_ptr<platform::PlayerScripting> scripting = scripting_;
        detached<std::optional<QUrl>>(
            [scripting]() -> std::optional<QUrl> {
                const auto track = spotifyState(scripting.get());
                return track ? coverAddress(track->coverURL) : std::nullopt;
            },
            [key](MediaService& service, std::optional<QUrl> url) {
                if (url)
                    service.downloadArtwork(*url, key);
            });
    }
}

void MediaService::fetchMusicArtwork(const QString& key)
{
    std::shared_ptr<platform::PlayerScripting> scripting = scripting_;
    detached<std::optional<QByteArray>>(
        [scripting]() -> std::optional<QByteArray> {
            if (!scripting)
                return std::nullopt;
            auto bytes = scripting->runScriptForData(scripts::musicArtwork());
            if (!bytes || bytes->isEmpty())
                return std::nullopt;
            return bytes;
        },
        [key](MediaService& service, std::optional<QByteArray> bytes) {
            // Dropped when the track changed while the script ran.
            if (!bytes || service.artworkID_ != key)
                return;
            if (auto image = decodeImage(*bytes))
                service.setArtwork(std::move(image));
        });
}

void MediaService::downloadArtwork(const QUrl& url, const QString& key)
{
    if (!urlLoader_)
        return;
    // The same address for the same track: not while it loads, and after a failure
    // only once the back-off has passed. A new track may load it at once.
    const QDateTime now = clock_->now();
    ArtworkAttempt& last = artworkAttempt_;
    // For example, with artworkRetryMs at 60000, an attempt on the same address for the same track
    // that began at t = 0 s blocks repeats until t = 60 s, counted from when it began. A different
    // track or address replaces the record and loads at once.
    if (last.url == url && last.key == key &&
        (last.inFlight || (last.at.isValid() && last.at.msecsTo(now) < timing_.artworkRetryMs)))
        return;
    // The record covers only the latest download. When a newer one overwrites it, the older
    // callback leaves it untouched because its url or key differ.
    last = {url, key, now, true};
    QPointer<MediaService> self(this);
    urlLoader_->load(url, timing_.downloadTimeoutMs, [self, url, key](std::optional<QByteArray> bytes) {
        if (!self)
            return;
        ArtworkAttempt& attempt = self->artworkAttempt_;
        if (attempt.url == url && attempt.key == key)
            attempt.inFlight = false;
        // A result for a track that is no longer current is dropped.
        if (!bytes || self->artworkID_ != key)
            return;
        if (auto image = decodeImage(*bytes))
            self->setArtwork(std::move(image));
    });
}

void MediaService::playPause()
{
    // The number is the command passed to the now-playing library; the text is the script command
    // used when that library is unavailable.
    sendTransport(2, QStringLiteral("playpause"));
    // The controls follow the click; the refresh below publishes the true state.
    setIsPlaying(!isPlaying_);
    refreshAfterCommand();
}

void MediaService::next()
{
    sendTransport(4, QStringLiteral("next track"));
    refreshAfterCommand();
}

void MediaService::previous()
{
    sendTransport(5, QStringLiteral("previous track"));
    refreshAfterCommand();
}

// Through the now-playing framework when it is there, else to the player by script.
void MediaService::sendTransport(qint64 mediaCommand, const QString& playerCommand)
{
    if (media_->isAvailable())
        media_->sendMediaCommand(mediaCommand);
    else
        controlPlayer(playerCommand);
}

void MediaService::controlPlayer(const QString& command)
{
    // Any player name other than Spotify, including none or the system source, sends the command
    // to Music.
    const QString application = playerName_ == spotifyName ? spotifyName : musicName;
    const QString source = scripts::command(application, command);
    std::shared_ptr<platform::PlayerScripting> scripting = scripting_;
    // Fire and forget on the pool: the script's answer is discarded, and the real state comes from
    // refreshAfterCommand().
    QThreadPool::globalInstance()->start([scripting, source] { scriptResult(scripting.get(), source); });
}

void MediaService::refreshAfterCommand()
{
    QPointer<MediaService> self(this);
    // After commandRefreshDelayMs (350 ms by default) the system is asked again. If a query is
    // still out at that point, refresh() drops this one.
    timing_.schedule(timing_.commandRefreshDelayMs, [self] {
        if (self)
            self->refresh();
    });
}
