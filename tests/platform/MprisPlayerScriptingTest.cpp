#include "platform/linux/MprisPlayerScripting.h"
#include "platform/PlayerScripts.h"
#include "support/FakeMprisPlayer.h"
#include "support/PrivateBus.h"

#include <QTest>
#include <future>
#include <gtest/gtest.h>

namespace scripts = platform::playerscripts;
using platform::linux_::MprisPlayerScripting;

namespace {

class MprisScripting : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()); }

    // Registers the fake under the name "spotify". runningApplications reports it as
    // scripts::spotifyBundle.
    std::unique_ptr<FakeMprisPlayer> spotify(const QString& status, const QVariant& meta)
    {
        auto p = std::make_unique<FakeMprisPlayer>(bus.address(), "spotify");
        EXPECT_TRUE(p->isRegistered());
        p->setStatus(status);
        p->setMetadata(meta);
        return p;
    }

    // Scripts block: run them off the main thread, as the service does.
    std::optional<QString> run(const QString& source)
    {
        // Because get() blocks the main thread, these tests pass only if runScript completes
        // without the main event loop running.
        return std::async(std::launch::async, [&] { return scripting.runScript(source); }).get();
    }

    PrivateBus bus;
    // The bus is declared before the scripting object, so the bus is already constructed when
    // bus.connect runs in this initializer.
    MprisPlayerScripting scripting{bus.connect("scripting"), 500};
};

TEST_F(MprisScripting, RunningApplicationsAreThePlayersOnTheBus)
{
    // Spotify appears under its bundle id, while any other player appears under its full MPRIS bus
    // name.
    const QStringList both{scripts::spotifyBundle, "org.mpris.MediaPlayer2.vlc"};
    EXPECT_TRUE(scripting.runningApplications().isEmpty());
    auto s = spotify("Playing", QVariantMap());
    auto vlc = std::make_unique<FakeMprisPlayer>(bus.address(), "vlc");
    EXPECT_TRUE(QTest::qWaitFor([&] { return scripting.runningApplications() == both; }, 5000));

    // Players already on the bus when the stand-in starts are listed too.
    MprisPlayerScripting later{bus.connect("later"), 500};
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.runningApplications() == both; }, 5000));

    // Asking never waits on the bus: while it is stuck, the players known so far are
    // given at once.
    bus.pause();
    // This is checked at once, with no wait, while the bus is paused.
    EXPECT_EQ(scripting.runningApplications(), both);
    bus.resume();

    vlc.reset();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return later.runningApplications() == QStringList{scripts::spotifyBundle}; }, 5000));
}

TEST_F(MprisScripting, TheSpotifyScriptIsAnsweredInTheAnswerFormat)
{
    struct Case {
        const char* name;
        QString status;
        QVariantMap meta;
        std::optional<QString> answer;
    };
    // Five fields separated by "|||". With no metadata the first four fields are empty, giving
    // twelve pipes before the state. "Stopped" gives an empty string, not nullopt.
    const Case cases[] = {
        {"playing",
         "Playing",
         {{"xesam:title", "T"},
          {"xesam:artist", QStringList{"A", "B"}},
          {"xesam:album", "L"},
          {"mpris:artUrl", "https://i.test/c.jpg"}},
         "T|||A, B|||L|||https://i.test/c.jpg|||playing"},
        {"paused without metadata", "Paused", {}, "||||||||||||paused"},
        {"stopped", "Stopped", {{"xesam:title", "T"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = spotify(c.status, c.meta);
        EXPECT_EQ(run(scripts::spotifyTrack()), c.answer);
    }
}

// A whole image sent as the address is no address: nothing to fetch.
TEST_F(MprisScripting, AnAddressOfSeveralMegabytesIsLeftOut)
{
    auto s =
        spotify("Playing", QVariantMap{{"xesam:title", "T"},
                                       {"mpris:artUrl", "data:image/png;base64," + QString(3 * 1024 * 1024, 'A')}});
    MprisPlayerScripting patient{bus.connect("patient"), 10'000};
    const auto answer =
        std::async(std::launch::async, [&] { return patient.runScript(scripts::spotifyTrack()); }).get();
    // The title is kept, but the art field is empty.
    EXPECT_EQ(answer, "T||||||||||||playing");
}

TEST_F(MprisScripting, PlayersThatAreAbsentOrSilentGiveNoAnswer)
{
    // With no Spotify player on the bus, the script returns nullopt.
    EXPECT_EQ(run(scripts::spotifyTrack()), std::nullopt);
    auto s = spotify("Playing", QVariantMap{{"xesam:title", "T"}});
    s->setAnswering(false);
    EXPECT_EQ(run(scripts::spotifyTrack()), std::nullopt);
    // Music has no stand-in on Linux.
    EXPECT_EQ(run(scripts::musicTrack()), std::nullopt);
    // runScriptForData is called directly, not through run().
    EXPECT_EQ(scripting.runScriptForData(scripts::musicArtwork()), std::nullopt);
    EXPECT_EQ(run("display dialog \"hello\""), std::nullopt);
}

TEST_F(MprisScripting, CommandScriptsReachSpotify)
{
    auto s = spotify("Playing", QVariantMap());
    for (const char* word : {"playpause", "next track", "previous track"}) {
        // A Spotify command answers with an empty string; the same command aimed at Music answers
        // with nullopt.
        EXPECT_EQ(run(scripts::command("Spotify", word)), QString(""));
        EXPECT_EQ(run(scripts::command("Music", word)), std::nullopt);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->calls().size() == 3; }, 5000));
    EXPECT_EQ(s->calls(), (QStringList{"PlayPause", "Next", "Previous"}));
}

TEST_F(MprisScripting, ChangeAnnouncementsReachTheObserverWhileItLives)
{
    auto s = spotify("Playing", QVariantMap());
    int changes = 0;
    auto context = std::make_unique<QObject>();
    // Deliveries to this callback are tied to the lifetime of context.
    scripting.observePlayerChanges(context.get(), [&] { ++changes; });
    // The subscription reaches the bus in its own time: announce until one is heard.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (changes == 0)
                s->announceChange();
            return changes > 0;
        },
        20000));
    // After the context is destroyed, neither the same player's announcement nor one from a
    // different player is counted.
    context.reset();
    const int heard = changes;
    s->announceChange();
    FakeMprisPlayer other(bus.address(), "other");
    other.announceChange();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, heard);
}

TEST_F(MprisScripting, ChangeAnnouncementsEndWithTheStandIn)
{
    auto s = spotify("Playing", QVariantMap());
    const QDBusConnection connection = bus.connect("shared");
    // A second stand-in on the same connection hears each announcement in the same
    // dispatch: once it has, the first would have too.
    MprisPlayerScripting witness{connection, 500};
    auto standIn = std::make_unique<MprisPlayerScripting>(connection, 500);
    QObject context;
    int heard = 0;
    int witnessed = 0;
    standIn->observePlayerChanges(&context, [&] { ++heard; });
    witness.observePlayerChanges(&context, [&] { ++witnessed; });
    std::async(std::launch::async, [&] { return witness.runScript(scripts::spotifyTrack()); }).get();

    s->announceChange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard == 1 && witnessed == 1; }, 5000));
    // standIn is destroyed while the shared context still lives; the witness on the same
    // connection keeps hearing announcements.
    standIn.reset();
    s->announceChange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return witnessed == 2; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);
}

} // namespace
