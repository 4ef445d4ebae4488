/*
 * Checks MediaService, which shows the track from the system now-playing query and falls back to
 * scripting the running players, Spotify before Music. A refresh issues one query at a time, and
 * its answer sets title, artist, album, playing state and artwork. When the answer has no usable
 * title or no artwork, the players' scripts run on worker threads whose results come back to the
 * main thread. Artwork is kept per title:artist:album key; cover addresses are downloaded through
 * the URL loader and retried only after a minute or for another track. Commands go to the library
 * when it is available and to player scripts otherwise.
 */
#include "store/MediaService.h"
#include "platform/PlayerScripts.h"
#include "support/FakeServices.h"

#include "support/TestImages.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace scripts = platform::playerscripts;

namespace {

// The colour of the image's first pixel, or an invalid QColor when there is no image.
QColor colourOf(const std::optional<QImage>& image) { return image ? image->pixelColor(0, 0) : QColor(); }

// Lets script workers finish and their results reach the main thread.
void settle()
{
    // Several rounds let results that start further worker tasks finish as well.
    for (int i = 0; i < 4; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

// A system answer for a playing track, with the short key names and a playback rate of 1.0.
QVariantMap track(const QString& title, const QString& artist = QStringLiteral("Artist"),
                  const QString& album = QStringLiteral("Album"))
{
    return {{QStringLiteral("NowPlayingInfoTitle"), title},
            {QStringLiteral("NowPlayingInfoArtist"), artist},
            {QStringLiteral("NowPlayingInfoAlbum"), album},
            {QStringLiteral("NowPlayingInfoPlaybackRate"), 1.0}};
}

class MediaServiceTest : public ::testing::Test {
protected:
    MediaServiceTest()
    {
        // Delayed work is queued here with its delay instead of on a timer, so each test runs the
        // items when it chooses.
        timing.schedule = [this](int ms, std::function<void()> work) { scheduled.push_back({ms, std::move(work)}); };
    }

    // Built lazily so a test can set up the fakes first; building it sends the first system query.
    MediaService& service()
    {
        if (!service_)
            service_ = std::make_unique<MediaService>(fakes.services(), timing);
        return *service_;
    }

    // A refresh answered with `info` (the constructor's first query included).
    void answer(std::optional<QVariantMap> info)
    {
        service();
        // A refresh is added only when no query is pending, such as the constructor's first one.
        if (fakes.nowPlaying->pending.empty())
            service().refresh();
        ASSERT_TRUE(fakes.nowPlaying->answer(std::move(info)));
        settle();
    }

    // The placeholder state the service shows when there is no track.
    void expectNothingPlaying()
    {
        MediaService& s = service();
        EXPECT_EQ(s.title(), "Nothing playing");
        EXPECT_EQ(s.artist(), "Open Music or Spotify");
        EXPECT_EQ(s.album(), "");
        EXPECT_FALSE(s.artwork());
        EXPECT_FALSE(s.isPlaying());
        EXPECT_EQ(s.playerName(), "");
        EXPECT_FALSE(s.hasTrack());
        EXPECT_EQ(s.artworkID(), "");
    }

    FakeServices fakes;
    MediaService::Timing timing;
    std::vector<std::pair<int, std::function<void()>>> scheduled;
    std::unique_ptr<MediaService> service_;
};

TEST_F(MediaServiceTest, StartsWithNothingPlayingAndAsksOnce)
{
    expectNothingPlaying();
    // Building the service sends exactly one query.
    EXPECT_EQ(fakes.nowPlaying->fetches, 1);
}

// Keys match when they contain the short name, in any case. Artist falls back to Unknown artist
// when it is missing or not text, while an empty string stays empty; album falls back to empty.
// Only a numeric rate above zero counts as playing: 0, text, NaN and -1 do not, while the integer
// 2 does. The artwork key is title:artist:album, and titleChanged fires once.
TEST_F(MediaServiceTest, AppliesTheSystemAnswerWithTheKeyLookupRule)
{
    struct Case {
        const char* name;
        QVariantMap info;
        QString title, artist, album;
        bool playing;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"exact keys", track("Song", "Band", "LP"), "Song", "Band", "LP", true},
        {"longer keys in another case",
         {{"kMRMEDIAREMOTEnowplayinginfoTITLE", QString("Song")},
          {"kMRMediaRemoteNowPlayingInfoArtist", QString("Band")},
          {"kMRMediaRemoteNowPlayingInfoPlaybackRate", 1}},
         "Song",
         "Band",
         "",
         true},
        {"no artist", {{"NowPlayingInfoTitle", QString("Song")}}, "Song", "Unknown artist", "", false},
        {"empty artist",
         {{"NowPlayingInfoTitle", QString("Song")}, {"NowPlayingInfoArtist", QString("")}},
         "Song",
         "",
         "",
         false},
        {"artist and album of other types",
         {{"NowPlayingInfoTitle", QString("Song")},
          {"NowPlayingInfoArtist", 7},
          {"NowPlayingInfoAlbum", QByteArray("x")}},
         "Song",
         "Unknown artist",
         "",
         false},
        {"rate 0",
         {{"NowPlayingInfoTitle", QString("S")}, {"NowPlayingInfoPlaybackRate", 0.0}},
         "S",
         "Unknown artist",
         "",
         false},
        {"rate as text",
         {{"NowPlayingInfoTitle", QString("S")}, {"NowPlayingInfoPlaybackRate", QString("1")}},
         "S",
         "Unknown artist",
         "",
         false},
        {"rate NaN",
         {{"NowPlayingInfoTitle", QString("S")}, {"NowPlayingInfoPlaybackRate", nan}},
         "S",
         "Unknown artist",
         "",
         false},
        {"rate negative",
         {{"NowPlayingInfoTitle", QString("S")}, {"NowPlayingInfoPlaybackRate", -1.0}},
         "S",
         "Unknown artist",
         "",
         false},
        {"integer rate",
         {{"NowPlayingInfoTitle", QString("S")}, {"NowPlayingInfoPlaybackRate", 2}},
         "S",
         "Unknown artist",
         "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets fresh services and a fresh service, so no state carries between rows.
        FakeServices fresh;
        MediaService s(fresh.services(), timing);
        QSignalSpy titleWrites(&s, &MediaService::titleChanged);
        ASSERT_TRUE(fresh.nowPlaying->answer(c.info));
        EXPECT_EQ(s.title(), c.title);
        EXPECT_EQ(s.artist(), c.artist);
        EXPECT_EQ(s.album(), c.album);
        EXPECT_EQ(s.isPlaying(), c.playing);
        EXPECT_TRUE(s.hasTrack());
        EXPECT_EQ(s.playerName(), "Now Playing");
        EXPECT_EQ(s.artworkID(), c.title + ":" + c.artist + ":" + c.album);
        EXPECT_EQ(titleWrites.count(), 1);
        settle();
    }
}

// A missing answer, an empty map, an empty title or a title that is not text each hand the track
// to the players. Here that is Spotify, paused, with an empty address field.
TEST_F(MediaServiceTest, AnUnusableAnswerLeavesItToThePlayers)
{
    const std::optional<QVariantMap> answers[] = {
        std::nullopt,
        QVariantMap{},
        QVariantMap{{"NowPlayingInfoTitle", QString("")}},
        QVariantMap{{"NowPlayingInfoTitle", 42}, {"NowPlayingInfoArtist", QString("Band")}},
    };
    fakes.playerScripting->setRunning({scripts::spotifyBundle});
    fakes.playerScripting->setAnswer(scripts::spotifyTrack(), "Tune|||Singer|||Record||||||paused");
    for (const auto& info : answers) {
        // The system answer is made current again before each case, so every case starts from Now
        // Playing.
        answer(track("System song"));
        ASSERT_EQ(service().playerName(), "Now Playing");
        answer(info);
        EXPECT_EQ(service().title(), "Tune");
        EXPECT_EQ(service().playerName(), "Spotify");
        EXPECT_FALSE(service().isPlaying());
    }
}

// Data under NowPlayingInfoArtworkData is decoded first, then an image object under
// NowPlayingInfoArtwork; within one track key the first image stays.
TEST_F(MediaServiceTest, ArtworkComesFromTheAnswerAndStaysForTheSameTrack)
{
    QVariantMap red = track("Song");
    red["NowPlayingInfoArtworkData"] = pngBytes(Qt::red);
    answer(red);
    EXPECT_EQ(colourOf(service().artwork()), QColor(Qt::red));

    // Same track, other bytes: the shown artwork stays, nothing is decoded again.
    QVariantMap blue = track("Song");
    blue["NowPlayingInfoArtworkData"] = pngBytes(Qt::blue);
    answer(blue);
    EXPECT_EQ(colourOf(service().artwork()), QColor(Qt::red));

    // A new track replaces it.
    QVariantMap next = track("Next song");
    next["NowPlayingInfoArtworkData"] = pngBytes(Qt::green);
    answer(next);
    EXPECT_EQ(colourOf(service().artwork()), QColor(Qt::green));

    // An image object is the second source, after undecodable data.
    QVariantMap image = track("Third");
    image["NowPlayingInfoArtworkData"] = QByteArray("not an image");
    QImage yellow(2, 2, QImage::Format_RGB32);
    yellow.fill(Qt::yellow);
    image["NowPlayingInfoArtwork"] = yellow;
    answer(image);
    EXPECT_EQ(colourOf(service().artwork()), QColor(Qt::yellow));

    // Only undecodable data: the containment rule finds the data under the image name,
    // which is no image; the players are asked instead.
    fakes.playerScripting->setRunning({scripts::spotifyBundle});
    QVariantMap broken = track("Fourth");
    broken["NowPlayingInfoArtworkData"] = QByteArray("\x89PNG broken");
    answer(broken);
    EXPECT_FALSE(service().artwork());
    EXPECT_EQ(fakes.playerScripting->runs(scripts::spotifyTrack()), 1);
}

// With no artwork in the answer, the Music artwork and Spotify track scripts run at every refresh.
// The cover address, however, is loaded only once while that load is under way, with the default
// 8000 ms timeout.
TEST_F(MediaServiceTest, ATrackWithoutArtworkAsksThePlayersAtEveryRefresh)
{
    fakes.playerScripting->setRunning({scripts::spotifyBundle, scripts::musicBundle});
    fakes.playerScripting->setAnswer(scripts::spotifyTrack(),
                                     "Song|||Artist|||Album|||https://covers.test/a.jpg|||playing");
    for (int i = 1; i <= 3; ++i) {
        answer(track("Song"));
        EXPECT_EQ(fakes.playerScripting->runs(scripts::musicArtwork()), i);
        EXPECT_EQ(fakes.playerScripting->runs(scripts::spotifyTrack()), i);
        // The address is loaded once while that load is under way.
        ASSERT_EQ(fakes.urlLoader->loads.size(), 1u);
        EXPECT_EQ(fakes.urlLoader->loads.back().url, QUrl("https://covers.test/a.jpg"));
        EXPECT_EQ(fakes.urlLoader->loads.back().timeoutMs, 8000);
    }
    // Once an image arrives for the current key, the next answer keeps it and asks nobody.
    fakes.urlLoader->loads.back().completion(pngBytes(Qt::cyan));
    EXPECT_EQ(colourOf(service().artwork()), QColor(Qt::cyan));
    answer(track("Song"));
    EXPECT_EQ(fakes.playerScripting->runs(scripts::spotifyTrack()), 3);
    EXPECT_EQ(fakes.urlLoader->loads.size(), 1u);
}

// After a failed load, refreshes of the same track leave the address alone until a minute has
// passed: 0 s and 59 s do not reload, but 60.5 s does. A new track reloads at once, even with the
// same address. Each new load is failed again with undecodable bytes, so the next step starts from
// a failure.
TEST_F(MediaServiceTest, ArtworkThatFailsIsTriedAgainOnlyAfterAMinuteOrForAnotherTrack)
{
    fakes.playerScripting->setRunning({scripts::spotifyBundle});
    fakes.playerScripting->setAnswer(scripts::spotifyTrack(),
                                     "Song|||Artist|||Album|||https://covers.test/a.jpg|||playing");
    answer(track("Song"));
    ASSERT_EQ(fakes.urlLoader->loads.size(), 1u);
    fakes.urlLoader->loads.back().completion(std::nullopt);

    const struct {
        const char* step;
        double advanceSeconds;
        QString title;
        size_t loads;
    } steps[] = {
        {"the same track at once", 0, "Song", 1},
        {"the same track 59 s later", 59, "Song", 1},
        {"the same track after a minute", 1.5, "Song", 2},
        {"another track with the same address", 0, "Other", 3},
    };
    for (const auto& step : steps) {
        fakes.clock->advance(step.advanceSeconds);
        answer(track(step.title));
        EXPECT_EQ(fakes.urlLoader->loads.size(), step.loads) << step.step;
        if (!fakes.urlLoader->loads.empty() && fakes.urlLoader->loads.back().completion)
            fakes.urlLoader->loads.back().completion(QByteArray("undecodable"));
    }
}

// The key joins the fields with colons as they are, so a:, b, c and a, :b, c both give a::b:c. The
// second track is therefore taken for the same one, and the red image stays.
TEST_F(MediaServiceTest, TheArtworkKeyIsNotEscaped)
{
    QVariantMap first = track("a:", "b", "c");
    first["NowPlayingInfoArtworkData"] = pngBytes(Qt::red);
    answer(first);
    QVariantMap second = track("a", ":b", "c");
    second["NowPlayingInfoArtworkData"] = pngBytes(Qt::blue);
    answer(second);
    EXPECT_EQ(service().title(), "a");
    EXPECT_EQ(colourOf(service().artwork()), QColor(Qt::red));
}

// A refresh while a query is pending adds none. Fifty change announcements schedule one refresh
// 100 ms later, and running it while the query is still pending adds no query. The answer to that
// query then starts one more, and the answer to that one ends the chain.
TEST_F(MediaServiceTest, OneSystemQueryAtATimeAndABurstOfAnnouncementsAsksOnce)
{
    service();
    service().refresh();
    EXPECT_EQ(fakes.nowPlaying->fetches, 1);
    EXPECT_TRUE(service().fetchInProgress());

    // A player announcing every property at once: one query, after the settle time.
    for (int i = 0; i < 50; ++i)
        fakes.playerScripting->announceChange();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].first, 100);
    scheduled[0].second();
    EXPECT_EQ(fakes.nowPlaying->fetches, 1);

    // The query under way may predate the change: it is asked once more when answered.
    ASSERT_TRUE(fakes.nowPlaying->answer(track("Song")));
    EXPECT_EQ(fakes.nowPlaying->fetches, 2);
    ASSERT_TRUE(fakes.nowPlaying->answer(track("Song")));
    EXPECT_FALSE(service().fetchInProgress());
    EXPECT_EQ(fakes.nowPlaying->fetches, 2);

    fakes.playerScripting->announceChange();
    ASSERT_EQ(scheduled.size(), 2u);
    scheduled[1].second();
    EXPECT_EQ(fakes.nowPlaying->fetches, 3);
}

// The periodic refresh timer runs only while the shown track plays.
TEST_F(MediaServiceTest, TheTimedQueryRunsOnlyWhileSomethingPlays)
{
    service();
    const auto* timer = service().findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    answer(track("Song")); // playing
    EXPECT_TRUE(timer->isActive());
    QVariantMap paused = track("Song");
    paused["NowPlayingInfoPlaybackRate"] = 0.0;
    answer(paused);
    EXPECT_FALSE(timer->isActive());
}

// The query answer arrives after the service is destroyed, and no player script runs.
TEST_F(MediaServiceTest, ALateAnswerForAGoneServiceIsDropped)
{
    fakes.playerScripting->setRunning({scripts::spotifyBundle, scripts::musicBundle});
    service();
    service_.reset();
    // Applied, the answer (no title) would ask the players.
    EXPECT_TRUE(fakes.nowPlaying->answer(QVariantMap()));
    settle();
    EXPECT_TRUE(fakes.playerScripting->scripts().isEmpty());
}

// Uses the real event loop, waiting up to 10 s for the query from the 2000 ms timer.
TEST_F(MediaServiceTest, TheRefreshTimerAsksTheLibraryEveryTwoSeconds)
{
    answer(track("Song"));
    const auto* timer = service().findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 2000);
    // The event loop runs until the timer's query comes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fakes.nowPlaying->fetches == 2; }, 10'000));
}

// Spotify is asked first when it is running, and its answer wins even when paused; an empty
// Spotify answer lets Music answer. The state field matches playing in any case. An answer needs
// at least five ||| fields, with extra ones ignored, and no answer from either player leaves
// nothing playing.
TEST_F(MediaServiceTest, AskingThePlayersFollowsTheirOrder)
{
    struct Case {
        const char* name;
        QStringList running;
        std::optional<QString> spotify, music;
        QString title;
        bool playing;
        QString player;
    };
    const Case cases[] = {
        {"Spotify paused wins over Music playing",
         {scripts::spotifyBundle, scripts::musicBundle},
         "S|||SA|||SL|||bad url|||Paused",
         "M|||MA|||ML||||||playing",
         "S",
         false,
         "Spotify"},
        {"a stopped Spotify lets Music answer",
         {scripts::spotifyBundle, scripts::musicBundle},
         "",
         "M|||MA|||ML||||||PLAYING",
         "M",
         true,
         "Music"},
        {"Spotify not asked when not running",
         {scripts::musicBundle},
         "S|||SA|||SL|||x|||playing",
         "M|||MA|||ML||||||paused",
         "M",
         false,
         "Music"},
        {"a Spotify answer with four fields is no track",
         {scripts::spotifyBundle},
         "S|||SA|||SL|||x",
         std::nullopt,
         "Nothing playing",
         false,
         ""},
        {"six fields use the first five",
         {scripts::spotifyBundle},
         "S|||SA|||SL||||||PlAyInG|||extra",
         std::nullopt,
         "S",
         true,
         "Spotify"},
        {"a player that does not answer",
         {scripts::spotifyBundle, scripts::musicBundle},
         std::nullopt,
         std::nullopt,
         "Nothing playing",
         false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServices fresh;
        fresh.playerScripting->setRunning(c.running);
        fresh.playerScripting->setAnswer(scripts::spotifyTrack(), c.spotify);
        fresh.playerScripting->setAnswer(scripts::musicTrack(), c.music);
        MediaService s(fresh.services(), timing);
        ASSERT_TRUE(fresh.nowPlaying->answer(std::nullopt));
        settle();
        EXPECT_EQ(s.title(), c.title);
        EXPECT_EQ(s.isPlaying(), c.playing);
        EXPECT_EQ(s.playerName(), c.player);
        EXPECT_EQ(s.hasTrack(), !c.player.isEmpty());
        // Spotify's script never runs when Spotify is not running.
        if (!c.running.contains(scripts::spotifyBundle)) {
            EXPECT_EQ(fresh.playerScripting->runs(scripts::spotifyTrack()), 0);
        }
    }
}

TEST_F(MediaServiceTest, PlayerTracksFetchTheirArtwork)
{
    // Music: no address, the artwork script supplies the image.
    fakes.playerScripting->setRunning({scripts::musicBundle});
    fakes.playerScripting->setAnswer(scripts::musicTrack(), "M|||MA|||ML||||||playing");
    fakes.playerScripting->setData(scripts::musicArtwork(), pngBytes(Qt::magenta));
    answer(std::nullopt);
    // A Music track's key is prefixed with Music:.
    EXPECT_EQ(service().artworkID(), "Music:M:MA:ML");
    EXPECT_EQ(colourOf(service().artwork()), QColor(Qt::magenta));
    EXPECT_TRUE(fakes.urlLoader->loads.empty());

    // Spotify with an address that is no valid URL: no artwork and no Music lookup.
    fakes.playerScripting->clearScripts();
    fakes.playerScripting->setRunning({scripts::spotifyBundle, scripts::musicBundle});
    fakes.playerScripting->setAnswer(scripts::spotifyTrack(), "S|||SA|||SL|||not a url|||playing");
    answer(std::nullopt);
    EXPECT_FALSE(service().artwork());
    EXPECT_EQ(fakes.playerScripting->runs(scripts::musicArtwork()), 0);
    EXPECT_TRUE(fakes.urlLoader->loads.empty());

    // Spotify with an address: downloaded under the track's key; a stale result is dropped.
    fakes.playerScripting->setAnswer(scripts::spotifyTrack(), "T|||TA|||TL|||https://covers.test/t.jpg|||playing");
    answer(std::nullopt);
    ASSERT_EQ(fakes.urlLoader->loads.size(), 1u);
    fakes.playerScripting->setAnswer(scripts::spotifyTrack(), "U|||UA|||UL|||https://covers.test/u.jpg|||playing");
    answer(std::nullopt);
    ASSERT_EQ(fakes.urlLoader->loads.size(), 2u);
    // The first load's red image arrives after U has replaced T, so it is dropped; U's undecodable
    // bytes show nothing either.
    fakes.urlLoader->loads[0].completion(pngBytes(Qt::red));
    EXPECT_FALSE(service().artwork());
    fakes.urlLoader->loads[1].completion(QByteArray("undecodable"));
    EXPECT_FALSE(service().artwork());
}

// Old has no artwork, so the Music artwork script runs on a worker. New brings its own artwork
// before that result is applied, and the late magenta image is not shown over the green one.
TEST_F(MediaServiceTest, MusicArtworkForAnEarlierTrackIsNotShown)
{
    fakes.playerScripting->setRunning({scripts::musicBundle});
    fakes.playerScripting->setData(scripts::musicArtwork(), pngBytes(Qt::magenta));
    service();
    ASSERT_TRUE(fakes.nowPlaying->answer(track("Old"))); // no artwork: Music is asked on a worker
    // The next track comes with its own artwork before Music's answer is applied.
    QVariantMap next = track("New");
    next["NowPlayingInfoArtworkData"] = pngBytes(Qt::green);
    service().refresh();
    ASSERT_TRUE(fakes.nowPlaying->answer(next));
    settle();
    EXPECT_EQ(fakes.playerScripting->runs(scripts::musicArtwork()), 1);
    EXPECT_EQ(colourOf(service().artwork()), QColor(Qt::green));
}

// An answer with no track while neither player runs clears title, artwork and player back to the
// placeholder.
TEST_F(MediaServiceTest, NeitherPlayerRunningResetsEverything)
{
    QVariantMap withArt = track("Song");
    withArt["NowPlayingInfoArtworkData"] = pngBytes(Qt::red);
    answer(withArt);
    ASSERT_TRUE(service().hasTrack());
    answer(std::nullopt);
    expectNothingPlaying();
}

// With empty services the first query still counts as in progress until the worker round settles;
// commands and refreshes then leave the placeholder unchanged.
TEST_F(MediaServiceTest, WithoutTheLibraryEveryQueryGoesToThePlayers)
{
    platform::Services empty; // no library, no scripting, no loader
    MediaService s(empty, timing);
    EXPECT_TRUE(s.fetchInProgress());
    settle();
    EXPECT_FALSE(s.fetchInProgress());
    EXPECT_EQ(s.title(), "Nothing playing");
    s.playPause();
    s.next();
    s.refresh();
    settle();
    EXPECT_EQ(s.title(), "Nothing playing");
    EXPECT_FALSE(s.isPlaying());
}

// playPause flips isPlaying at once and emits once, the three commands reach the library in order,
// and no script runs. Each command schedules a refresh 350 ms later, and running two of them back
// to back issues one query.
TEST_F(MediaServiceTest, CommandsGoToTheLibraryWhenItIsAvailable)
{
    service();
    fakes.nowPlaying->answer(std::nullopt);
    settle();
    QSignalSpy playing(&service(), &MediaService::isPlayingChanged);
    service().playPause();
    EXPECT_TRUE(service().isPlaying()); // flipped at once, nothing playing or not
    EXPECT_EQ(playing.count(), 1);
    service().next();
    service().previous();
    EXPECT_EQ(fakes.nowPlaying->commands, (std::vector<qint64>{2, 4, 5}));
    EXPECT_TRUE(fakes.playerScripting->scripts().isEmpty());

    // Each command refreshes 0.35 s later, subject to the in-flight rule.
    ASSERT_EQ(scheduled.size(), 3u);
    for (const auto& s : scheduled)
        EXPECT_EQ(s.first, 350);
    scheduled[0].second();
    scheduled[1].second();
    EXPECT_EQ(fakes.nowPlaying->fetches, 2);
    fakes.nowPlaying->answer(std::nullopt);
    settle();
    EXPECT_FALSE(service().isPlaying()); // the refresh undid the optimistic flip
    scheduled[2].second();
    EXPECT_EQ(fakes.nowPlaying->fetches, 3);
}

// With the library marked unavailable, playPause with no track is scripted to Music; once Spotify
// is the player, next and previous are scripted to Spotify.
TEST_F(MediaServiceTest, WithoutTheLibraryCommandsAreScripted)
{
    fakes.nowPlaying->available = false;
    service();
    service().playPause();
    settle();
    EXPECT_EQ(fakes.playerScripting->scripts(), QStringList{"tell application \"Music\" to playpause"});

    fakes.playerScripting->setRunning({scripts::spotifyBundle});
    fakes.playerScripting->setAnswer(scripts::spotifyTrack(), "S|||SA|||SL||||||playing");
    answer(std::nullopt);
    fakes.playerScripting->clearScripts();
    service().next();
    service().previous();
    settle();
    QStringList sent = fakes.playerScripting->scripts(); // run side by side, in any order
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"tell application \"Spotify\" to next track",
                                 "tell application \"Spotify\" to previous track"}));
    EXPECT_TRUE(fakes.nowPlaying->commands.empty());
}

// Pins each player script's byte length and line count, as well as the form of the command text.
TEST(PlayerScripts, AreTheFixedTexts)
{
    EXPECT_EQ(scripts::spotifyTrack().toUtf8().size(), 272);
    EXPECT_EQ(scripts::musicTrack().toUtf8().size(), 236);
    EXPECT_EQ(scripts::musicArtwork().toUtf8().size(), 174);
    EXPECT_EQ(scripts::spotifyTrack().count('\n'), 4);
    EXPECT_EQ(scripts::musicTrack().count('\n'), 4);
    EXPECT_EQ(scripts::musicArtwork().count('\n'), 3);
    EXPECT_EQ(scripts::command("Music", "playpause"), "tell application \"Music\" to playpause");
}

} // namespace
