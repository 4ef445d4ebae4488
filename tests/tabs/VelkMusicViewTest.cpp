/*
 * Tests the media tab over a MediaService built on fake services, where the fake now-playing
 * source holds each query until the test answers it. The Timing's schedule only stores work in
 * scheduled, and these tests never run it, so nothing fires late. The cases check the texts, play
 * button, equalizer and dot for each known state, the commands the buttons send, the clamping of
 * long texts, artwork cropping and retranslation.
 */
#include "tabs/VelkMusicView.h"
#include "controls/VelkClampedText.h"
#include "controls/VelkDot.h"
#include "controls/VelkEqualizer.h"
#include "controls/VelkPalette.h"
#include "store/MediaService.h"
#include "store/VelkLanguage.h"
#include "support/FakeServices.h"
#include "support/ScopedLanguageEnvironment.h"
#include "tabs/TabTestHelpers.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The artist is fixed; in the cases below a rate of 1.0 shows as playing and 0.0 as paused.
QVariantMap track(const QString& title, const QString& album, double rate)
{
    return {{QStringLiteral("NowPlayingInfoTitle"), title},
            {QStringLiteral("NowPlayingInfoArtist"), QStringLiteral("Nina Simone")},
            {QStringLiteral("NowPlayingInfoAlbum"), album},
            {QStringLiteral("NowPlayingInfoPlaybackRate"), rate}};
}

class VelkMusicViewTest : public ::testing::Test {
protected:
    VelkMusicViewTest()
    {
        // The delay is ignored and the work kept, never run here.
        timing.schedule = [this](int, std::function<void()> work) { scheduled.push_back(std::move(work)); };
        media = std::make_unique<MediaService>(fakes.services(), timing);
        view = std::make_unique<VelkMusicView>(*media);
        view->resize(640, 263);
        view->show();
        settleEvents();
    }

    // The system's answer to the service's outstanding query.
    void answer(const QVariantMap& info)
    {
        // Without an outstanding query there is nothing to answer, so refresh asks for one first.
        if (fakes.nowPlaying->pending.empty())
            media->refresh();
        // An ASSERT inside a helper returns from the helper only; the test goes on.
        ASSERT_TRUE(fakes.nowPlaying->answer(info));
        settleEvents();
    }

    QString text(const char* name) { return child<VelkClampedText>(*view, name).text(); }
    VelkSymbolButton& play() { return child<VelkSymbolButton>(*view, "playPause"); }

    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    MediaService::Timing timing;
    std::vector<std::function<void()>> scheduled;
    std::unique_ptr<MediaService> media;
    // Declared after media so it is destroyed before the service it was built on.
    std::unique_ptr<VelkMusicView> view;
};

} // namespace

TEST_F(VelkMusicViewTest, ShowsWhatTheServiceKnowsPlayingPausedOrNothing)
{
    struct Case {
        const char* what;
        std::optional<QVariantMap> info;
        QString heading, title, artist, album, symbol, help, caption;
        bool albumShown, playing;
    };
    // Looked up through VelkLanguage, so the expected caption is whatever the current language
    // gives.
    const QString fallback = VelkLanguage::text(QStringLiteral("Works with macOS media playback"));
    const std::vector<Case> cases{
        {"nothing known", std::nullopt, "MEDIA PLAYER", "Nothing playing", "Open any media player", "", "play.fill",
         "Play", fallback, false, false},
        {"playing", track("Feeling Good", "I Put a Spell on You", 1.0), "NOW PLAYING", "Feeling Good", "Nina Simone",
         "I Put a Spell on You", "pause.fill", "Pause", "Now Playing", true, true},
        {"paused, no album", track("Sinnerman", "", 0.0), "MEDIA PLAYER", "Sinnerman", "Nina Simone", "", "play.fill",
         "Play", "Now Playing", false, false},
    };
    // The cases run in order on one view: nothing known comes first, before any answer, and each
    // later answer replaces the track before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.info)
            answer(*c.info);
        EXPECT_EQ(text("heading"), c.heading);
        EXPECT_EQ(text("title"), c.title);
        EXPECT_EQ(text("artist"), c.artist);
        EXPECT_EQ(child<VelkClampedText>(*view, "album").isVisible(), c.albumShown);
        if (c.albumShown) {
            EXPECT_EQ(text("album"), c.album);
        }
        EXPECT_EQ(play().symbol(), c.symbol);
        EXPECT_EQ(play().toolTip(), c.help);
        EXPECT_EQ(play().accessibleName(), c.help);
        EXPECT_EQ(child<VelkEqualizer>(*view, "equalizer").playing(), c.playing);
        EXPECT_EQ(child<VelkDot>(*view, "dot").color(), c.playing ? VelkPalette::paleGoldInk() : VelkPalette::muted());
        EXPECT_EQ(text("caption"), c.caption);
    }
    // The fallback says what is true here.
    EXPECT_FALSE(fallback.contains(QStringLiteral("macOS"))) << fallback.toStdString();

    // A player name, once set, replaces the caption.
    media->setPlayerName(QStringLiteral("Spotify"));
    settleEvents();
    EXPECT_EQ(text("caption"), QStringLiteral("Spotify"));
}

TEST_F(VelkMusicViewTest, ButtonsReachTheServiceAndPlayFollowsAtOnce)
{
    QTest::mouseClick(&child<VelkSymbolButton>(*view, "previous"), Qt::LeftButton);
    QTest::mouseClick(&play(), Qt::LeftButton);
    QTest::mouseClick(&child<VelkSymbolButton>(*view, "next"), Qt::LeftButton);
    // The fake records command codes in click order: previous, play, next.
    EXPECT_EQ(fakes.nowPlaying->commands, (std::vector<qint64>{5, 2, 4}));

    // The service flipped to playing before any answer: the controls follow it.
    settleEvents();
    // No answer came, yet the service already counts as playing, and both the button and the
    // heading follow it.
    EXPECT_TRUE(media->isPlaying());
    EXPECT_EQ(play().symbol(), QStringLiteral("pause.fill"));
    EXPECT_EQ(text("heading"), QStringLiteral("NOW PLAYING"));
}

TEST_F(VelkMusicViewTest, LongTextsAreCutAndArtworkFillsTheRoundedSquare)
{
    answer(track(
        QStringLiteral(
            "A title long enough to need more than the two lines the column gives it, and then some more words"),
        QStringLiteral("An album name that will not fit on one line of the column, however wide the panel is"), 1.0));
    const auto& title = child<VelkClampedText>(*view, "title");
    // At most two lines for the title and one for the album, each cut line ending in an ellipsis,
    // U+2026.
    ASSERT_EQ(title.lines().size(), 2);
    EXPECT_TRUE(title.lines()[1].endsWith(QChar(0x2026)));
    const auto& album = child<VelkClampedText>(*view, "album");
    ASSERT_EQ(album.lines().size(), 1);
    EXPECT_TRUE(album.lines()[0].endsWith(QChar(0x2026)));

    // A wide image fills the square (cut at its sides), inside the rounded corners.
    QImage wide(300, 100, QImage::Format_RGB32);
    // For a square of side s the scale is max(s/300, s/100) = s/100, so the picture is 3s wide
    // with its sides cut off, and both the top middle and the left middle are red.
    wide.fill(QColor(200, 30, 30));
    media->setArtwork(wide);
    settleEvents();
    const QImage square = child<QWidget>(*view, "artwork").grab().toImage();
    EXPECT_EQ(square.pixelColor(square.width() / 2, 2), QColor(200, 30, 30));
    EXPECT_EQ(square.pixelColor(2, square.height() / 2), QColor(200, 30, 30));
    EXPECT_NE(square.pixelColor(0, 0), QColor(200, 30, 30)); // the corner is cut
}

TEST_F(VelkMusicViewTest, TextsFollowTheChosenLanguage)
{
    // Sent straight to the view, the event makes it read its texts again in the language now
    // stored under the key.
    fakes.defaults->setString(VelkLanguage::defaultsKey, QStringLiteral("ar"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(view.get(), &change);
    EXPECT_EQ(text("heading"), VelkLanguage::text(QStringLiteral("MEDIA PLAYER")));
    EXPECT_NE(text("heading"), QStringLiteral("MEDIA PLAYER"));
    EXPECT_NE(text("caption"), QStringLiteral("Works with macOS media playback"));
    EXPECT_NE(play().toolTip(), QStringLiteral("Play"));
    // Track data is shown as published; the hint to start a player is translated.
    EXPECT_EQ(text("title"), QStringLiteral("Nothing playing"));
    EXPECT_EQ(text("artist"), VelkLanguage::text(QStringLiteral("Open Music or Spotify")));
    EXPECT_NE(text("artist"), QStringLiteral("Open Music or Spotify"));
}
