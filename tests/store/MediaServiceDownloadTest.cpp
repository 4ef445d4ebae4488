// Artwork downloads through the real loader against a server on loopback.

#include "platform/PlayerScripts.h"
#include "platform/linux/NetworkUrlLoader.h"
#include "store/MediaService.h"
#include "support/FakeServices.h"
#include "support/LoopbackHttpServer.h"

#include "support/TestImages.h"

#include <QBuffer>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace scripts = platform::playerscripts;

namespace {

// The real loader, counting the loads that have finished.
class CountingLoader final : public platform::UrlLoader {
public:
    // Forwards to the network loader and counts in its completion, before the service's own
    // completion runs; an empty body counts as a failure.
    void load(const QUrl& url, int timeoutMs, Completion completion) override
    {
        loader.load(url, timeoutMs, [this, completion = std::move(completion)](std::optional<QByteArray> body) {
            ++finished;
            failed += !body;
            completion(std::move(body));
        });
    }
    platform::linux_::NetworkUrlLoader loader;
    int finished = 0;
    int failed = 0;
};

class MediaServiceDownload : public ::testing::Test {
protected:
    MediaServiceDownload()
    {
        fakes.playerScripting->setRunning({scripts::spotifyBundle});
        server.route("/red.png", pngBytes(Qt::red));
        // A 300 ms timeout lets the slow-server test see the failure quickly.
        timing.downloadTimeoutMs = 300; // the app waits 8 s
    }

    // Makes the Spotify script answer with the title, artist A, album L, the cover address on the
    // loopback server and the playing state, separated by |||. A system query is started only if
    // none is pending, and it is then answered with nothing so the service asks the players. The
    // helper returns once the title shows.
    void playSpotify(const QString& title, const QString& path)
    {
        fakes.playerScripting->setAnswer(scripts::spotifyTrack(),
                                         title + "|||A|||L|||" + server.url(path).toString() + "|||playing");
        if (fakes.nowPlaying->pending.empty())
            service->refresh();
        ASSERT_TRUE(fakes.nowPlaying->answer(std::nullopt));
        ASSERT_TRUE(QTest::qWaitFor([&] { return service->title() == title; }, 5000));
    }

    FakeServices fakes;
    LoopbackHttpServer server;
    MediaService::Timing timing;
    std::unique_ptr<MediaService> service;
    std::shared_ptr<CountingLoader> loader = std::make_shared<CountingLoader>();
    // Builds the service with the counting loader in place of the one from fakes.services(); tests
    // adjust timing and server routes before calling it.
    void start()
    {
        platform::Services s = fakes.services();
        s.urlLoader = loader;
        service = std::make_unique<MediaService>(s, timing);
    }
};

TEST_F(MediaServiceDownload, ShowsTheDownloadedCover)
{
    start();
    playSpotify("Song", "/red.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->artwork().has_value(); }, 5000));
    EXPECT_EQ(service->artwork()->pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(MediaServiceDownload, ASlowServerIsAbandonedAndTriedAgainAMinuteLater)
{
    // hold keeps /slow.png unanswered until release.
    server.hold("/slow.png");
    start();
    playSpotify("Song", "/slow.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests("/slow.png") == 1; }, 5000));
    // Past the time-out the load fails and nothing is shown; the same track's refreshes
    // leave the address alone for a minute, then ask again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader->finished == 1; }, 5000));
    EXPECT_EQ(loader->failed, 1);
    EXPECT_FALSE(service->artwork());
    playSpotify("Song", "/slow.png");
    QThreadPool::globalInstance()->waitForDone(); // the players were asked
    QCoreApplication::processEvents();
    // The refresh within the minute sends no second request.
    EXPECT_EQ(server.requests("/slow.png"), 1);
    // After 60 s on the clock the same address is asked for again, and it fails the same way.
    fakes.clock->advance(60);
    playSpotify("Song", "/slow.png");
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests("/slow.png") == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader->finished == 2; }, 5000));
    EXPECT_EQ(loader->failed, 2);
    // An answer after the time-out reaches nobody.
    server.route("/slow.png", pngBytes(Qt::red));
    server.release("/slow.png");
    QCoreApplication::processEvents();
    EXPECT_FALSE(service->artwork());
}

TEST_F(MediaServiceDownload, ACoverForAnEarlierTrackIsNotShown)
{
    // An 8 s timeout keeps both held loads alive. The answer for Old therefore arrives
    // successfully but after the track has changed, so it is not shown; only New's green cover is.
    timing.downloadTimeoutMs = 8000;
    server.route("/old.png", pngBytes(Qt::blue));
    server.hold("/old.png");
    server.hold("/new.png");
    server.route("/new.png", pngBytes(Qt::green));
    start();
    playSpotify("Old", "/old.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests("/old.png") == 1; }, 5000));
    playSpotify("New", "/new.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests("/new.png") == 1; }, 5000));

    server.release("/old.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader->finished == 1; }, 5000));
    EXPECT_EQ(loader->failed, 0);
    EXPECT_FALSE(service->artwork());
    server.release("/new.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->artwork().has_value(); }, 5000));
    EXPECT_EQ(service->artwork()->pixelColor(0, 0), QColor(Qt::green));
}

} // namespace
