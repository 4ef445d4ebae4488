/*
 * Tests the compact pill in two layers. First, the free functions compactStatusLabel,
 * compactStatusSymbol and compactPieces are checked against tables of activities. Then a shown
 * root view is inspected through the fixture's object-name paths. The widget tests cover the
 * layout with and without a notch, what each end shows for one or more activities, mirroring under
 * Arabic, which taps open the preview, and the live focus countdown. They also check cropped,
 * rounded artwork, and that long titles or extreme artwork never change the pill's size.
 */
#include "shell/RootViewFixture.h"

#include "controls/VelkEqualizer.h"
#include "controls/VelkSymbols.h"
#include "store/DownloadsListing.h"
#include "store/FocusSession.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using Activity = VelkStore::NotchActivity;
using Pieces = CompactPieces;

// Each row gives an activity with its count, the playing flag and the focus seconds, followed by
// the expected label and symbol.
TEST(CompactStatus, LabelsAndSymbols)
{
    const struct {
        Activity activity;
        bool playing;
        int seconds;
        const char* label;
        const char* symbol;
    } cases[] = {
        {{Activity::downloads, 1}, false, 0, "1 loading", "arrow.down.circle"},
        {{Activity::shelf, 1}, false, 0, "1 files", "tray"}, // one suffix for every count
        {{Activity::tasks, 12}, false, 0, "12 to-dos", "checkmark.circle"},
        {{Activity::calendar, 1234567}, false, 0, "1234567 soon", "calendar"}, // no grouping
        {{Activity::music}, true, 0, "Playing", "music.note"},
        {{Activity::music}, false, 0, "Paused", "music.note"},
        {{Activity::focus}, false, 65, "01:05", "timer"},
        {{Activity::focus}, false, 3600, "60:00", "timer"}, // minutes are not capped
        {{Activity::focus}, false, 6000, "100:00", "timer"},
        {{Activity::focus}, false, 0, "00:00", "timer"},
    };
    // Focus labels are whole minutes and seconds from the seconds argument: 65 gives 01:05 and
    // 6000 gives 100:00. Every symbol must also exist in the symbol set, or nothing would be
    // drawn.
    for (const auto& c : cases) {
        EXPECT_EQ(compactStatusLabel(c.activity, c.playing, c.seconds), QString::fromUtf8(c.label));
        EXPECT_EQ(compactStatusSymbol(c.activity), QString::fromUtf8(c.symbol));
        EXPECT_TRUE(VelkSymbols::contains(compactStatusSymbol(c.activity))) << c.symbol << " would draw nothing";
    }
    // The brand symbol, shown when there is no activity, must exist too.
    EXPECT_TRUE(VelkSymbols::contains(QStringLiteral("circle.hexagongrid")));
}

TEST(CompactStatus, WhatEachEndShows)
{
    const Activity music{Activity::music}, focus{Activity::focus}, download{Activity::downloads, 1},
        shelf{Activity::shelf, 2};
    // Each case lists the activities in order and whether there is a notch, then expects the
    // leading piece, the trailing piece and a third flag. In these rows that flag is true only
    // when there is both a notch and at least one activity.
    const struct {
        QList<Activity> activities;
        bool notch;
        Pieces pieces;
    } cases[] = {
        {{}, true, {Pieces::nothing, Pieces::nothing, false}}, // no wings: the notch's own black
        {{music}, true, {Pieces::firstActivity, Pieces::equalizer, true}},
        {{shelf}, true, {Pieces::firstActivity, Pieces::nothing, true}},
        {{focus, shelf}, true, {Pieces::firstActivity, Pieces::secondActivity, true}},
        {{music, download}, true, {Pieces::firstActivity, Pieces::secondActivity, true}}, // no equalizer
        {{}, false, {Pieces::brand, Pieces::nothing, false}},
        {{music}, false, {Pieces::firstActivity, Pieces::equalizer, false}},
        {{download}, false, {Pieces::firstActivity, Pieces::nothing, false}},
        {{music, focus, download, shelf}, false, {Pieces::firstActivity, Pieces::secondActivity, false}},
    };
    // Music gets the equalizer only when it is the sole activity; otherwise the second activity
    // takes the trailing end.
    for (const auto& c : cases)
        EXPECT_EQ(compactPieces(c.activities, c.notch), c.pieces)
            << c.activities.size() << " activities, notch " << c.notch;
}

using CompactSurface = RootViewFixture;

TEST_F(CompactSurface, WithoutANotchTheBrandLineOrTheActivities)
{
    // Without a notch the pill is a fixed 240 by 40. With no activity it shows the brand symbol
    // and text at the leading end only.
    showRoot();
    EXPECT_EQ(pill().size(), QSize(240, 40));
    EXPECT_FALSE(shown("compactActivityWingLeft"));
    EXPECT_EQ(symbol("compactLeading/icon"), "circle.hexagongrid");
    EXPECT_EQ(text("compactLeading/label"), "TAVRHOLM VELK");
    EXPECT_FALSE(shown("compactTrailing"));

    playTrack(QStringLiteral("Song"), false); // music alone: the equalizer at the far end
    settle();
    EXPECT_EQ(symbol("compactLeading/icon"), "music.note");
    EXPECT_EQ(text("compactLeading/label"), "Paused");
    EXPECT_TRUE(shown("compactTrailing/equalizer"));
    // Without a notch the equalizer is 17 by 14; with a notch, below, it is 16 by 14.
    EXPECT_EQ(find("compactTrailing/equalizer").size(), QSize(17, 14));
    EXPECT_EQ(text("compactTrailing/label"), "") << "no title without a notch";
    EXPECT_FALSE(shown("compactTrailing/icon"));

    startDownload(); // two activities: the second takes the far end
    settle();
    EXPECT_EQ(text("compactLeading/label"), "Paused");
    EXPECT_EQ(symbol("compactTrailing/icon"), "arrow.down.circle");
    EXPECT_EQ(text("compactTrailing/label"), "1 loading");
    EXPECT_FALSE(shown("compactTrailing/equalizer"));
    EXPECT_EQ(pill().size(), QSize(240, 40)) << "the size never follows the activities without a notch";

    // The leading end starts 16 in, the trailing one ends 16 before the edge.
    const QWidget& leading = find("compactLeading/icon");
    const QWidget& trailing = find("compactTrailing/label");
    // Offsets are measured in the pill's coordinates: the icon's left edge is at 16 and the
    // label's right edge at 240 - 16 = 224.
    EXPECT_EQ(leading.mapTo(&pill(), QPoint(0, 0)).x(), 16);
    EXPECT_EQ(trailing.mapTo(&pill(), QPoint(trailing.width(), 0)).x(), 240 - 16);
}

TEST_F(CompactSurface, WithANotchTwoWingsAroundTheGap)
{
    useNotch();
    showRoot();
    EXPECT_EQ(pill().size(), QSize(186, 38)) << "no activities: exactly the notch";
    EXPECT_FALSE(shown("compactActivityWingLeft"));
    EXPECT_FALSE(shown("compactLine"));

    playTrack(QStringLiteral("Blue in Green"));
    settle();
    // With a notch, the pill gains a 94-wide wing on each side: 186 + 2 × 94 = 374 wide. The left
    // wing starts at x 0, the gap at 94 and the right wing at 94 + 186 = 280.
    EXPECT_EQ(pill().size(), QSize(186 + 2 * 94, 38));
    EXPECT_EQ(find("compactActivityWingLeft").geometry(), QRect(0, 0, 94, 38));
    EXPECT_EQ(find("notchGap").geometry(), QRect(94, 0, 186, 38));
    EXPECT_EQ(find("compactActivityWingRight").geometry(), QRect(280, 0, 94, 38));
    EXPECT_EQ(symbol("compactActivityWingLeft/icon"), "music.note");
    EXPECT_EQ(text("compactActivityWingLeft/label"), "Playing");
    EXPECT_EQ(find<VelkEqualizer>("compactActivityWingRight/equalizer").size(), QSize(16, 14));
    EXPECT_TRUE(find<VelkEqualizer>("compactActivityWingRight/equalizer").playing());
    EXPECT_EQ(text("compactActivityWingRight/label"), "Blue in Green");

    // Content sits 8 from the notch on both sides.
    const QWidget& leftLabel = find("compactActivityWingLeft/label");
    // The left label ends at 94 - 8 = 86, and the equalizer starts at 280 + 8 = 288.
    EXPECT_EQ(leftLabel.mapTo(&pill(), QPoint(leftLabel.width(), 0)).x(), 94 - 8);
    EXPECT_EQ(find("compactActivityWingRight/equalizer").mapTo(&pill(), QPoint(0, 0)).x(), 280 + 8);

    startDownload(); // the second activity replaces the equalizer and title
    settle();
    EXPECT_EQ(symbol("compactActivityWingRight/icon"), "arrow.down.circle");
    EXPECT_EQ(text("compactActivityWingRight/label"), "1 loading");
    EXPECT_FALSE(shown("compactActivityWingRight/equalizer"));

    // Turning the notch activity off shrinks the pill back to the notch and hides the wings.
    store->setShowNotchActivity(false);
    settle();
    EXPECT_EQ(pill().size(), QSize(186, 38));
    EXPECT_FALSE(shown("compactActivityWingLeft"));

    store->setShowNotchActivity(true);
    // Music is removed and the download list is emptied, which leaves the single file as the only
    // activity.
    media().setHasTrack(false);
    addFiles(1); // one activity that is not music: the right wing stays empty but keeps its place
    store->downloadsListing().setDownloads({});
    settle();
    EXPECT_EQ(text("compactActivityWingLeft/label"), "1 files");
    EXPECT_TRUE(shown("compactActivityWingRight"));
    EXPECT_EQ(find("compactActivityWingRight").width(), 94);
    EXPECT_EQ(text("compactActivityWingRight/label"), "");
    EXPECT_EQ(symbol("compactActivityWingRight/icon"), "(hidden)");
}

TEST_F(CompactSurface, ArabicLaysTheWingsOutRightToLeft)
{
    useNotch();
    addFiles(3);
    store->focus().setIsTimerRunning(true);
    showRoot();
    const int leftWingX = find("compactActivityWingLeft").x();
    // Left-to-right first: the left wing lies left of the right one.
    EXPECT_LT(leftWingX, find("compactActivityWingRight").x());

    // Selecting Arabic makes the root right-to-left. The wings keep their names and contents but
    // trade places, so the right wing now starts at 0.
    store->setLanguageSelection(QStringLiteral("ar"));
    settle();
    EXPECT_EQ(root->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(root->locale().language(), QLocale::Arabic);
    EXPECT_EQ(find("compactActivityWingLeft").x(), 280) << "the left wing is drawn right of the notch";
    EXPECT_EQ(find("compactActivityWingRight").x(), 0);
    // The running timer, with no remaining seconds set by the test, shows 25:00.
    EXPECT_EQ(text("compactActivityWingLeft/label"), "25:00");
    EXPECT_EQ(text("compactActivityWingRight/label"), "3 files");
    // Inside the wing the icon still leads: it now stands right of its label.
    EXPECT_GT(find("compactActivityWingLeft/icon").x(), find("compactActivityWingLeft/label").x());

    // Without a notch the leading and trailing ends mirror as well, so the leading end lies right
    // of the trailing one.
    store->setNativeNotchSize(std::nullopt);
    settle();
    EXPECT_GT(find("compactLeading").x(), find("compactTrailing").x());
}

TEST_F(CompactSurface, ATapInsideTheOutlineOpensThePreview)
{
    useNotch();
    addFiles(1); // the right wing is empty: taps there count too
    showRoot();
    const QRect r = pill().rect();
    // The points run from near the top-left corner through the centre and the right end to near
    // the bottom-right corner, covering the empty right wing.
    const QPoint inside[] = {{5, 5}, r.center(), {r.right() - 5, r.center().y()}, {r.right() - 10, r.bottom() - 3}};
    for (const QPoint at : inside) {
        // The preview is reset before each click, so each point is judged on its own.
        store->setPreview(false);
        QTest::mouseClick(&pill(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(store->preview()) << at.x() << "," << at.y();
    }
    store->setPreview(false);
    for (const QPoint at : {QPoint(1, r.bottom()), QPoint(r.right(), r.bottom())}) { // just outside the rounded corners
        // Each corner point is first confirmed to lie outside the rounded outline, with hits taken
        // at the pixel's centre (+0.5). A click there must then leave the preview closed.
        ASSERT_FALSE(pill().hits(QPointF(at) + QPointF(0.5, 0.5)));
        QTest::mouseClick(&pill(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(store->preview()) << at.x() << "," << at.y();
    }
}

TEST_F(CompactSurface, TheFocusLabelFollowsTheCountdown)
{
    // The countdown is set before showRoot, so the first label comes from the initial build. The
    // later change shows that the label refreshes.
    store->focus().setIsTimerRunning(true);
    store->focus().setSecondsRemaining(3600);
    showRoot();
    EXPECT_EQ(text("compactLeading/label"), "60:00");
    store->focus().setSecondsRemaining(65);
    settle();
    EXPECT_EQ(text("compactLeading/label"), "01:05");
}

TEST_F(CompactSurface, ArtworkFillsARoundedSquare)
{
    // Wide artwork: red in the middle square, blue at both sides that the crop drops.
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(100, 0, 100, 100, Qt::red);
    playTrack(QStringLiteral("Song"));
    media().setArtwork(image);
    showRoot();

    QWidget& icon = find("compactLeading/icon");
    EXPECT_EQ(icon.size(), QSize(16, 16));
    // With artwork, the icon has an empty symbol name and is 16 by 16.
    EXPECT_EQ(icon.property("symbol").toString(), "");
    // On the pill's black: red to the sides, black in the corners.
    const QImage shot = pill().grab(QRect(icon.mapTo(&pill(), QPoint(0, 0)), icon.size())).toImage();
    EXPECT_EQ(shot.pixelColor(8, 8), QColor(Qt::red));
    // Pixel (14, 8) lies near the right edge of the 16-wide icon. It is red only under a centred
    // square crop; a 3:1 image fitted to the square would leave blue or background there.
    EXPECT_EQ(shot.pixelColor(14, 8), QColor(Qt::red)) << "cropped, not fitted";
    // The corner pixel, outside the rounded square, shows the pill's black rather than red.
    EXPECT_LT(shot.pixelColor(0, 0).red(), 64) << "rounded corners";

    // Clearing the artwork brings back the music symbol.
    media().setArtwork(std::nullopt);
    settle();
    EXPECT_EQ(symbol("compactLeading/icon"), "music.note");
}

TEST_F(CompactSurface, BadInputNeverWidensThePill)
{
    useNotch();
    // A 10,000-character title must not widen the pill beyond the notch plus two wings: 186 + 188
    // = 374.
    const QString title = QString(10'000, QLatin1Char('x'));
    playTrack(title);
    showRoot();
    const QSize before = pill().size();
    EXPECT_EQ(before, QSize(186 + 188, 38));
    auto& label = find<VelkOneLineText>("compactActivityWingRight/label");
    EXPECT_EQ(label.text(), title);
    // The label keeps the full text but shows a prefix of it that ends in an ellipsis, U+2026.
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026))) << "cut at the end";
    EXPECT_TRUE(title.startsWith(label.shownText().chopped(1)));
    // The label's right edge stays within the right wing, which ends at 280 + 94 = 374.
    EXPECT_LE(label.mapTo(&pill(), QPoint(label.width(), 0)).x(), 280 + 94);

    // Huge and not square artwork: drawn 16 × 16 all the same.
    for (const QSize size : {QSize(8000, 8000), QSize(1, 5000), QSize(5000, 3)}) {
        QImage image(size, QImage::Format_Grayscale8); // a quarter of the memory of RGB
        image.fill(Qt::gray);
        // Each size, including extreme aspect ratios, must still give a 16 by 16 icon and leave
        // the pill's size unchanged.
        media().setArtwork(image);
        settle();
        EXPECT_EQ(find("compactActivityWingLeft/icon").size(), QSize(16, 16));
        EXPECT_EQ(pill().size(), before);
    }
    // A null image counts as no artwork and shows the note symbol.
    media().setArtwork(QImage()); // a null image: the note symbol
    settle();
    EXPECT_EQ(symbol("compactActivityWingLeft/icon"), "music.note");
}
