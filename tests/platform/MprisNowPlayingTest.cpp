// The now-playing library over MPRIS, loaded through the bridge, against fake players
// on a private session bus.

#include "platform/linux/MprisPlayerScripting.h"
#include "platform/linux/VelkMediaBridge.h"
#include "store/MediaService.h"
#include "support/BuildPaths.h"
#include "support/FakeMprisPlayer.h"
#include "support/FakeServices.h"
#include "support/PrivateBus.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds the MPRIS metadata map a fake player serves. The artist defaults to a two-name list,
// which is why the tests expect "One, Two": the list is joined with a comma and a space.
QVariantMap metadata(const QString& title, const QVariant& artist = QStringList{"One", "Two"},
                     const QString& album = QStringLiteral("Album"))
{
    return {{"xesam:title", title}, {"xesam:artist", artist}, {"xesam:album", album}};
}

// Each test gets its own private session bus, and SetUp stops the test if that bus failed to
// start. The bridge, by contrast, is shared by every test in the file.
class MprisNowPlaying : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()); }

    // Registers a fake player under the given name on this test's bus and sets its status and
    // metadata before returning it. A failed registration is only an EXPECT, so the player is
    // still returned and the test carries on.
    std::unique_ptr<FakeMprisPlayer> player(const QString& name, const QString& status, const QVariant& meta)
    {
        auto p = std::make_unique<FakeMprisPlayer>(bus.address(), name);
        EXPECT_TRUE(p->isRegistered());
        p->setStatus(status);
        p->setMetadata(meta);
        return p;
    }

    // Fetches through the shared bridge and waits up to five seconds for the callback. If none
    // comes, the wait fails the test and nullopt is returned, which is indistinguishable from an
    // answer of nothing.
    std::optional<QVariantMap> query()
    {
        bool answered = false;
        std::optional<QVariantMap> result;
        bridge().fetchNowPlaying([&](std::optional<QVariantMap> info) {
            answered = true;
            result = std::move(info);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
        return result;
    }

    // A function-local static, so the library is loaded once for the whole file and stays loaded
    // until the process exits.
    static VelkMediaBridge& bridge()
    {
        static VelkMediaBridge instance{QStringLiteral(NOW_PLAYING_LIBRARY)};
        return instance;
    }

    PrivateBus bus;
};

TEST_F(MprisNowPlaying, AnswersWithThePlayingPlayersTrack)
{
    // Checked first so that a library that failed to load is reported here, not as a missing
    // answer further down.
    ASSERT_TRUE(bridge().isAvailable());
    TempFolder folder;
    // The bytes only have to come back unchanged: the test compares them exactly with
    // NowPlayingInfoArtworkData.
    const QByteArray art("\x89PNG pretend image bytes");
    QVariantMap meta = metadata("Song");
    meta["mpris:artUrl"] = QUrl::fromLocalFile(folder.write("cover.png", art)).toString();
    // The paused player is registered before the playing one, yet the playing one answers, so the
    // "Playing" status outranks registration order.
    auto paused = player("paused", "Paused", metadata("Other"));
    auto playing = player("playing", "Playing", meta);

    const auto info = query();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("NowPlayingInfoTitle"), QVariant(QString("Song")));
    EXPECT_EQ(info->value("NowPlayingInfoArtist"), QVariant(QString("One, Two")));
    EXPECT_EQ(info->value("NowPlayingInfoAlbum"), QVariant(QString("Album")));
    EXPECT_EQ(info->value("NowPlayingInfoPlaybackRate"), QVariant(1.0));
    EXPECT_EQ(info->value("NowPlayingInfoArtworkData"), QVariant(art));
}

TEST_F(MprisNowPlaying, TheServicePublishesThePlayersTrackInOneRefreshAndCommandsReachIt)
{
    TempFolder folder;
    // Unlike the raw bytes in the first test, a real image is encoded here, because the service
    // decodes artwork and the test reads a pixel from it.
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    QVariantMap meta = metadata("Song");
    meta["mpris:artUrl"] = QUrl::fromLocalFile(folder.write("cover.png", png)).toString();
    auto p = player("p", "Playing", meta);

    FakeServices fakes;
    platform::Services services = fakes.services();
    services.nowPlaying = std::make_shared<VelkMediaBridge>(QStringLiteral(NOW_PLAYING_LIBRARY));
    MediaService::Timing timing;
    timing.refreshIntervalMs = 3600 * 1000; // only the first refresh, made at creation
    // The scheduler ignores both its delay and its callback, so nothing the service schedules
    // through it ever runs.
    timing.schedule = [](int, std::function<void()>) {};
    MediaService service(services, timing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.hasTrack(); }, 5000));
    EXPECT_EQ(service.title(), "Song");
    EXPECT_EQ(service.artist(), "One, Two");
    EXPECT_EQ(service.album(), "Album");
    EXPECT_TRUE(service.isPlaying());
    // The player is registered as "p", but the service reports "Now Playing" as the player name
    // for this source.
    EXPECT_EQ(service.playerName(), "Now Playing");
    ASSERT_TRUE(service.artwork());
    EXPECT_EQ(service.artwork()->pixelColor(0, 0), QColor(Qt::red));

    // The three commands pass through the service to the fake player and arrive in the order they
    // were sent.
    service.playPause();
    service.next();
    service.previous();
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->calls() == QStringList{"PlayPause", "Next", "Previous"}; }, 5000));
}

TEST_F(MprisNowPlaying, WithNothingPlayingTheLastChangedPlayerAnswers)
{
    // Both players are paused and neither has announced a change, so the tie is broken by name:
    // "a" wins.
    auto a = player("a", "Paused", metadata("From A"));
    auto b = player("b", "Paused", metadata("From B"));
    // Among players never seen changing, the first by name.
    auto info = query();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("NowPlayingInfoTitle").toString(), "From A");

    // Once b announces a change it is the most recently changed player and answers, even though
    // "a" sorts first by name.
    b->announceChange();
    info = query();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("NowPlayingInfoTitle").toString(), "From B");
    // A paused player reports a playback rate of 0.0, where a playing one reported 1.0.
    EXPECT_EQ(info->value("NowPlayingInfoPlaybackRate"), QVariant(0.0));

    a->announceChange();
    info = query();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("NowPlayingInfoTitle").toString(), "From A");
}

// A player heard announcing its changes is read again only after it announced one;
// one never heard announcing is read at every query, so nothing it does is missed.
TEST_F(MprisNowPlaying, AnnouncingPlayersAreReadAgainOnlyAfterAChange)
{
    // p has not announced anything yet, so every query reads it again; the read count grows
    // between the two queries.
    auto p = player("p", "Paused", metadata("Song"));
    ASSERT_TRUE(query());
    int reads = p->reads();
    ASSERT_TRUE(query());
    EXPECT_GT(p->reads(), reads);

    // The query right after the announcement performs the one read it triggers. The three queries
    // after that perform no reads.
    p->announceChange();
    ASSERT_TRUE(query());
    reads = p->reads();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(query());
    EXPECT_EQ(p->reads(), reads);

    // A new announcement causes exactly one extra read, and that read picks up the new title.
    p->setMetadata(metadata("Next"));
    p->announceChange();
    const auto info = query();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("NowPlayingInfoTitle").toString(), "Next");
    EXPECT_EQ(p->reads(), reads + 1);
}

// A player that announces every property one by one, 200 times over: the service asks
// once or twice, not 200 times.
TEST_F(MprisNowPlaying, AFloodOfAnnouncementsDoesNotMultiplyReads)
{
    auto p = player("p", "Paused", metadata("Song"));
    FakeServices fakes;
    platform::Services services = fakes.services();
    services.nowPlaying = std::make_shared<VelkMediaBridge>(QStringLiteral(NOW_PLAYING_LIBRARY));
    services.playerScripting = std::make_shared<platform::linux_::MprisPlayerScripting>(bus.connect("flood"), 500);
    MediaService service(services);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.hasTrack(); }, 5000));
    p->announceChange(); // from now on it is known to announce
    // The wait lets the read triggered by that first announcement finish before the count is
    // taken.
    QTest::qWait(500);
    const int before = p->reads();

    p->setMetadata(metadata("Flooded"));
    for (int i = 0; i < 200; ++i)
        p->announceChange();
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.title() == "Flooded"; }, 5000));
    QTest::qWait(500);
    // Two hundred announcements may cost at most three reads.
    EXPECT_LE(p->reads() - before, 3);
}

TEST_F(MprisNowPlaying, CommandsReachTheChosenPlayer)
{
    auto idle = player("idle", "Paused", metadata("Idle"));
    auto playing = player("playing", "Playing", metadata("Song"));
    // Worked example: 1 << 32 | 2 is 4294967298, whose low 32 bits are 2, so it arrives as a
    // fourth PlayPause. Mapping: 2 is PlayPause, 4 is Next, 5 is Previous.
    for (qint64 command : {qint64(2), qint64(4), qint64(5), qint64(3), qint64(1) << 32 | 2})
        bridge().sendMediaCommand(command);
    // 3 is no transport command; the last one arrives as its low 32 bits, 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return playing->calls().size() >= 4; }, 5000));
    EXPECT_EQ(playing->calls(), (QStringList{"PlayPause", "Next", "Previous", "PlayPause"}));
    // Commands go only to the playing player; the idle one records no calls.
    EXPECT_TRUE(idle->calls().isEmpty());
}

TEST_F(MprisNowPlaying, PlayersThatDoNotAnswerAreLeftOut)
{
    // A playing player that never answers yields no answer at all, rather than a partial one.
    auto silent = player("silent", "Playing", metadata("Never"));
    silent->setAnswering(false);
    EXPECT_FALSE(query());

    // Once a paused player that answers is present, it is chosen over the silent playing one.
    auto paused = player("paused", "Paused", metadata("Here"));
    const auto info = query();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("NowPlayingInfoTitle").toString(), "Here");
}

TEST_F(MprisNowPlaying, APlayerThatLeavesIsNoLongerAsked)
{
    auto p = player("p", "Playing", metadata("Song"));
    ASSERT_TRUE(query());
    p->leave();
    EXPECT_FALSE(query());
}

TEST_F(MprisNowPlaying, APlayerThatVanishesMidCallGivesNoAnswer)
{
    auto p = player("p", "Playing", metadata("Song"));
    // Silencing the player keeps the call open, so it is still in flight when the player vanishes.
    p->setAnswering(false);
    bool answered = false;
    std::optional<QVariantMap> result;
    bridge().fetchNowPlaying([&](std::optional<QVariantMap> info) {
        answered = true;
        result = std::move(info);
    });
    // The test waits until the fake has logged a read, so the vanishing happens mid-call; the
    // fetch must still answer, with nullopt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->reads() > 0; }, 5000));
    p->vanish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    EXPECT_FALSE(result);
}

TEST_F(MprisNowPlaying, MetadataOfUnexpectedShapesIsLeftOut)
{
    struct Case {
        const char* name;
        QVariant status;
        QVariant meta;
        QStringList keys;
    };
    // 1 << 20 gives a title of 1,048,576 characters.
    const QString huge(1 << 20, QLatin1Char('x'));
    // QVariantMap keys come out sorted, so each expected key list is in alphabetical order. Values
    // of the wrong type are dropped, a plain-text artist is kept, a non-text status still yields a
    // rate, an empty title is kept, and art that is not an existing local file is dropped.
    const Case cases[] = {
        {"wrong value types",
         "Playing",
         QVariantMap{{"xesam:title", 5}, {"xesam:artist", 6}, {"xesam:album", QStringList{"x"}}, {"mpris:artUrl", 7}},
         {"NowPlayingInfoPlaybackRate"}},
        {"artist as plain text",
         "Playing",
         QVariantMap{{"xesam:title", "T"}, {"xesam:artist", "Solo"}},
         {"NowPlayingInfoArtist", "NowPlayingInfoPlaybackRate", "NowPlayingInfoTitle"}},
        {"metadata that is no dictionary", "Playing", QString("oops"), {"NowPlayingInfoPlaybackRate"}},
        {"status that is no text",
         3,
         QVariantMap{{"xesam:title", ""}},
         {"NowPlayingInfoPlaybackRate", "NowPlayingInfoTitle"}},
        {"art of other schemes",
         "Playing",
         QVariantMap{{"xesam:title", huge}, {"mpris:artUrl", "https://covers.test/a.png"}},
         {"NowPlayingInfoPlaybackRate", "NowPlayingInfoTitle"}},
        {"art file that is missing",
         "Paused",
         QVariantMap{{"xesam:title", "T"}, {"mpris:artUrl", "file:///nonexistent/cover.png"}},
         {"NowPlayingInfoPlaybackRate", "NowPlayingInfoTitle"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh name (odd1, odd2, ...). The status is set afterwards as a
        // QVariant so that a non-text status such as 3 can be served.
        auto p = player(QStringLiteral("odd%1").arg(++n), QString(), c.meta);
        p->setStatus(c.status);
        // A loaded machine can take longer than the library's one-second answer to move a
        // megabyte over the bus; it then answers with nothing and a later query gets it.
        auto info = query();
        // Up to five more queries, six in all, before the case fails.
        for (int attempt = 0; !info && attempt < 5; ++attempt)
            info = query();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->keys(), c.keys);
    }
}

TEST_F(MprisNowPlaying, ABusThatNeverAnswersStillGetsEveryQueryAnswered)
{
    // Connecting to a bus that accepts but stays silent holds the library's worker for
    // as long as the silence lasts; queries are answered with nothing meanwhile.
    PrivateBus silent;
    ASSERT_TRUE(silent.isRunning());
    // After the pause, the bus accepts connections but never answers.
    silent.pause();
    EXPECT_FALSE(query());
    // A second query is still answered with nothing while the first connection attempt holds the
    // worker.
    EXPECT_FALSE(query());
    silent.resume();
    auto p = std::make_unique<FakeMprisPlayer>(silent.address(), "p");
    p->setStatus("Playing");
    p->setMetadata(metadata("Back"));
    // The test polls until a query answers, since the worker has to recover from the silence
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return query().has_value(); }, 5000));
    EXPECT_EQ(query()->value("NowPlayingInfoTitle").toString(), "Back");
}

TEST(MprisNowPlayingWithoutBus, AnswersWithNothing)
{
    // The session bus address points to a path that does not exist, so no bus can be reached.
    ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/nonexistent/velk-test-bus"));
    VelkMediaBridge bridge{QStringLiteral(NOW_PLAYING_LIBRARY)};
    bool answered = false;
    // The result starts as an engaged, empty map, so the final check proves the callback really
    // set it to nullopt.
    std::optional<QVariantMap> result{QVariantMap{}};
    bridge.fetchNowPlaying([&](std::optional<QVariantMap> info) {
        answered = true;
        result = std::move(info);
    });
    // A command sent with no bus reachable still leaves the pending fetch answered.
    bridge.sendMediaCommand(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    EXPECT_FALSE(result);
}

} // namespace
