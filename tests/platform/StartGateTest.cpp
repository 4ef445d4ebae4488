/*
 * Tests StartGate and the gated wrappers that hold back platform services until the gate opens.
 * The gate holds callbacks and runs them in order when opened, or at once after that.
 * GatedNowPlaying and GatedPlayerScripting make their underlying object through a factory, either
 * at opening or earlier when a call cannot wait, and then pass queued queries and observers to it.
 * GatedCalendarStore and GatedFolders hold back their reads. The last two tests wire the wrappers
 * into MediaService and VelkStore to show that the first reads start only after the gate opens and
 * their results still arrive.
 */
#include "platform/linux/StartGate.h"
#include "platform/linux/GatedNowPlaying.h"
#include "platform/linux/GatedPlayerScripting.h"
#include "platform/linux/GatedReads.h"
#include "store/DownloadsListing.h"
#include "store/MediaService.h"
#include "store/VelkStore.h"
#include "support/FakeNowPlaying.h"
#include "support/FakePlayerScripting.h"
#include "support/FakeServices.h"

#include <QTest>
#include <gtest/gtest.h>

using platform::linux_::GatedCalendarStore;
using platform::linux_::GatedFolders;
using platform::linux_::GatedNowPlaying;
using platform::linux_::GatedPlayerScripting;
using platform::linux_::StartGate;

namespace {

// A now-playing info map with a title and a playback rate of 1.0; the media service test expects
// this to read as playing.
QVariantMap playing(const QString& title)
{
    return {{QStringLiteral("NowPlayingInfoTitle"), title}, {QStringLiteral("NowPlayingInfoPlaybackRate"), 1.0}};
}

} // namespace

TEST(StartGate, RunsWhatItHoldsInOrderOnceOpenAndLaterWorkAtOnce)
{
    StartGate gate;
    std::vector<int> ran;
    gate.hold([&] { ran.push_back(1); });
    // This job holds another from inside open. The expected order 1, 2, 3 shows the new job runs
    // in the same opening, after the ones already held.
    gate.hold([&] {
        ran.push_back(2);
        // Work held while the gate opens does not wait for another opening.
        gate.hold([&] { ran.push_back(3); });
    });
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(gate.isOpen());

    gate.open();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // The second open must not repeat any job: 1 to 3 appear once, and 4 is added once.
    gate.hold([&] { ran.push_back(4); });
    gate.open();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(GatedNowPlaying, QueriesWaitForTheGateAndReachTheLibraryInOrder)
{
    StartGate gate;
    auto library = std::make_shared<FakeNowPlaying>();
    int loads = 0;
    // The factory counts its calls so the test can check that the library is made exactly once, at
    // opening, and not before.
    const auto gated = GatedNowPlaying::create(gate, [&] {
        ++loads;
        return library;
    });
    std::vector<QString> answers;
    const auto record = [&](std::optional<QVariantMap> info) {
        answers.push_back(info ? info->value(QStringLiteral("NowPlayingInfoTitle")).toString() : QStringLiteral("-"));
    };
    gated->fetchNowPlaying(record);
    gated->fetchNowPlaying(record);
    // Two queries are queued and no library has been made.
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(gated->isLoaded());

    gate.open();
    EXPECT_EQ(loads, 1);
    // Both queued queries reach the library at opening. The expected answers show the first answer
    // going to the first query and the second to the second.
    ASSERT_EQ(library->pending.size(), 2u);
    library->answer(playing(QStringLiteral("first")));
    // A nullopt answer reaches the callback as no info, which record writes as "-".
    library->answer(std::nullopt);
    // A query made after opening goes straight to the library already made.
    gated->fetchNowPlaying(record);
    library->answer(playing(QStringLiteral("after")));
    EXPECT_EQ(answers, (std::vector<QString>{"first", "-", "after"}));
    // Later queries reuse the library, so the factory has still been called once.
    EXPECT_EQ(loads, 1);
}

// A command cannot wait for the pill: it loads the library at once, and the queries
// already waiting go with it.
TEST(GatedNowPlaying, ACommandOrTheQuestionWhetherItIsThereLoadsItAtOnce)
{
    // Runs once with a media command and once with an isAvailable question, both asked while the
    // gate is still shut.
    for (const bool command : {true, false}) {
        SCOPED_TRACE(command ? "command" : "isAvailable");
        StartGate gate;
        auto library = std::make_shared<FakeNowPlaying>();
        library->available = true;
        const auto gated = GatedNowPlaying::create(gate, [&] { return library; });
        gated->fetchNowPlaying([](std::optional<QVariantMap>) {});
        if (command)
            gated->sendMediaCommand(2);
        else
            EXPECT_TRUE(gated->isAvailable());
        // Either call makes the library before the gate opens.
        EXPECT_TRUE(gated->isLoaded());
        EXPECT_EQ(library->commands, command ? std::vector<qint64>{2} : std::vector<qint64>{});
        // The fetch queued earlier is passed on when the library is made, so it is already pending
        // there before opening.
        EXPECT_EQ(library->pending.size(), 1u);
        gate.open();
        // Opening afterwards adds no second fetch: the queued query was sent only once.
        EXPECT_EQ(library->fetches, 1);
    }
}

TEST(GatedNowPlaying, WithoutALibraryEveryQueryIsAnsweredWithNothingLater)
{
    StartGate gate;
    // A factory returning a null library, so the wrapper has nothing to forward to.
    const auto gated = GatedNowPlaying::create(gate, [] { return std::shared_ptr<platform::NowPlayingLibrary>(); });
    gate.open();
    EXPECT_FALSE(gated->isAvailable());
    bool answered = false;
    // Starts as an empty map rather than nullopt, so has_value being false later proves the
    // callback set it.
    std::optional<QVariantMap> info = QVariantMap{};
    gated->fetchNowPlaying([&](std::optional<QVariantMap> given) {
        answered = true;
        info = std::move(given);
    });
    EXPECT_FALSE(answered); // never before the call returns
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }));
    EXPECT_FALSE(info.has_value());
    // With no library, a command must simply return; nothing else is checked.
    gated->sendMediaCommand(4);
}

TEST(GatedPlayerScripting, ObserversAskedForEarlyAreSubscribedWhenItIsMadeWhileTheirContextLives)
{
    StartGate gate;
    auto players = std::make_shared<FakePlayerScripting>();
    int makes = 0;
    const auto gated = GatedPlayerScripting::create(gate, [&] {
        ++makes;
        return players;
    });
    // kept counts calls to the observer whose context outlives the opening; gone counts calls to
    // the one whose context is destroyed first.
    int kept = 0, gone = 0;
    QObject keptContext;
    auto goneContext = std::make_unique<QObject>();
    gated->observePlayerChanges(&keptContext, [&] { ++kept; });
    gated->observePlayerChanges(goneContext.get(), [&] { ++gone; });
    // This context is destroyed before opening, so its observer must never be subscribed.
    goneContext.reset();
    players->setRunning({QStringLiteral("com.spotify.client")});
    players->setAnswer(QStringLiteral("script"), QStringLiteral("answer"));
    // No player answers a worker before the players are known.
    EXPECT_EQ(gated->runScript(QStringLiteral("script")), std::nullopt);
    // Neither script call makes the players object: makes stays 0, and both answers are empty.
    EXPECT_EQ(gated->runScriptForData(QStringLiteral("script")), std::nullopt);
    EXPECT_EQ(makes, 0);

    gate.open();
    EXPECT_EQ(makes, 1);
    // The fake's change notice reaches only the observer whose context is still alive.
    players->announceChange();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(gone, 0);
    // After opening, the answer set on the fake for this script comes through.
    EXPECT_EQ(gated->runScript(QStringLiteral("script")), QStringLiteral("answer"));
    EXPECT_EQ(gated->runningApplications(), QStringList{QStringLiteral("com.spotify.client")});
    EXPECT_EQ(makes, 1);
}

TEST(GatedPlayerScripting, AskingWhichPlayersRunMakesItAtOnce)
{
    StartGate gate;
    auto players = std::make_shared<FakePlayerScripting>();
    players->setRunning({QStringLiteral("org.mpris.MediaPlayer2.vlc")});
    const auto gated = GatedPlayerScripting::create(gate, [&] { return players; });
    // Asking which players run cannot wait, so the object is made before the gate opens, as isMade
    // confirms.
    EXPECT_EQ(gated->runningApplications(), QStringList{QStringLiteral("org.mpris.MediaPlayer2.vlc")});
    EXPECT_TRUE(gated->isMade());
    gate.open();
    // After opening, the same one-entry list is still reported.
    EXPECT_EQ(gated->runningApplications().size(), 1);
}

// What the pill shows: a track already playing at the start is there as soon as the
// gate opens and the library answers; before that the service asks nothing of it.
TEST(GatedNowPlaying, ATrackPlayingAtTheStartShowsOnceTheGateOpens)
{
    StartGate gate;
    auto library = std::make_shared<FakeNowPlaying>();
    auto players = std::make_shared<FakePlayerScripting>();
    platform::Services services;
    // Both wrappers share one gate, so opening it releases the service's first fetch and its
    // player subscription together.
    services.nowPlaying = GatedNowPlaying::create(gate, [&] { return library; });
    services.playerScripting = GatedPlayerScripting::create(gate, [&] { return players; });
    MediaService media(services);
    // fetches stays 0 until the gate opens and then becomes 1, so the service's first request
    // waits at the gate.
    EXPECT_EQ(library->fetches, 0);
    EXPECT_FALSE(media.hasTrack());

    gate.open();
    ASSERT_EQ(library->fetches, 1);
    library->answer(playing(QStringLiteral("Already on")));
    EXPECT_TRUE(media.hasTrack());
    EXPECT_EQ(media.title(), QStringLiteral("Already on"));
    EXPECT_TRUE(media.isPlaying());
    // The players' announcements reach the service through the subscription made at the opening.
    players->announceChange();
    // Waited for, since the fetch that follows a change notice need not happen inside
    // announceChange.
    EXPECT_TRUE(QTest::qWaitFor([&] { return library->fetches == 2; }));
}

// The store's first reads of the calendar and of the Downloads folder start once the
// gate opens, and their results land in the store as they would have at once.
TEST(GatedReads, TheStoresFirstCalendarAndDownloadsReadsWaitForTheGate)
{
    FakeServices fakes;
    // Grants full access, so a calendar query is expected once the gate opens.
    fakes.calendarStore->status = platform::CalendarAuthorization::fullAccess;
    // Puts one file into the fake Downloads folder, so the store's listing has something to show
    // once the read happens.
    fakes.folders->contents[fakes.folders->homeFolder + QStringLiteral("/Downloads")] = {
        {QStringLiteral("report.pdf"), 1'700'000'000, 0}};
    StartGate gate;
    platform::Services services = fakes.services();
    // The gated wrappers wrap the fakes, so the counters on the fakes show when real reads happen.
    services.calendarStore = std::make_shared<GatedCalendarStore>(gate, fakes.calendarStore);
    services.folders = std::make_shared<GatedFolders>(gate, fakes.folders);
    VelkStore store(services);
    // Building the store has read nothing yet.
    EXPECT_TRUE(fakes.calendarStore->queries.isEmpty());
    EXPECT_EQ(fakes.folders->listings, 0);
    EXPECT_TRUE(store.downloadsListing().downloads().isEmpty());
    // What needs no read goes straight through.
    EXPECT_EQ(services.folders->downloads(), fakes.folders->downloads());
    EXPECT_EQ(services.calendarStore->authorizationStatus(), platform::CalendarAuthorization::fullAccess);

    gate.open();
    EXPECT_EQ(fakes.calendarStore->queries.size(), 1);
    EXPECT_EQ(fakes.folders->listings, 1);
    // The listing reaches the store only after the read completes, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.downloadsListing().downloads().isEmpty(); }));
    EXPECT_EQ(store.downloadsListing().downloads().first().name, QStringLiteral("report.pdf"));
}
