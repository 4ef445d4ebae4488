/*
 * Tests the camera mirror tab against a FakeCamera that the fixture installs as the default camera
 * factory, so every tab it opens reaches that one fake. The free rules come first: which state a
 * pair of flags yields, and where aspectFillRect puts a picture in the 315 by 207 camera box. The
 * fixture tests open the tab in a 684 by 300 panel and check which child of the box shows, the
 * privacy button, the session's call log as tab and panel show and hide, and how a frame is drawn.
 * They wait on the fake's call count or live sessions, because the camera works on a queue of its
 * own.
 */
#include "tabs/VelkMirrorView.h"
#include "store/VelkCameraManager.h"
#include "support/FakeCamera.h"
#include "support/FakeServices.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/ThreadCount.h"
#include "tabs/TabTestHelpers.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using platform::CameraAuthorization;

namespace {

// The tab on a fake camera, in a window of its own standing for the panel.
class MirrorViewTest : public ::testing::Test {
protected:
    MirrorViewTest()
    {
        // The lambda holds its own copy of the shared pointer, so the fake outlives any tab that
        // asked for it; the destructor empties the factory so nothing after this fixture gets this
        // camera.
        platform::setDefaultCameraFactory([camera = camera] { return camera; });
        panel.resize(684, 300);
    }
    ~MirrorViewTest() override { platform::setDefaultCameraFactory({}); }

    // The tab is a child of panel, so panel would delete it; tests own it through unique_ptr or
    // delete, which takes it out of panel first. settleEvents runs the show events before
    // returning, since the state is chosen on showing.
    VelkMirrorView* openTab()
    {
        auto* view = new VelkMirrorView(&panel);
        view->setGeometry(22, 14, 640, 263);
        panel.show();
        view->show();
        settleEvents();
        return view;
    }

    // Waits for the camera queue, not for the clock: every session has been let go.
    bool sessionsReleased()
    {
        return QTest::qWaitFor([&] { return camera->liveSessions() == 0; }, 10000);
    }

    std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
    FakeServices fakes;
    // Declared after fakes because it takes fakes' defaults and locale, and members are built in
    // declaration order.
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    // Declared last, so destroyed first: a tab still parented here goes before the camera it uses.
    QWidget panel;
};

// A picture whose halves and top band are told apart by colour.
QImage leftRedRightBlueGreenTop()
{
    // Traced through aspectFillRect into the 315 by 207 box: scale is max(315/640, 207/480) =
    // 0.492, so the picture is 315 by 236.25 at y = -14.625; red meets blue at x = 157.5, and the
    // 20-row green band spans y -14.6 to -4.8, wholly above the box.
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 320, 480, Qt::red);
    p.fillRect(320, 0, 320, 480, Qt::blue);
    p.fillRect(0, 0, 640, 20, Qt::green);
    return image;
}

// Each channel must be within 39 of the wanted one, so (230, 20, 10) still counts as red.
bool near(QColor seen, QColor wanted)
{
    return qAbs(seen.red() - wanted.red()) < 40 && qAbs(seen.green() - wanted.green()) < 40 &&
           qAbs(seen.blue() - wanted.blue()) < 40;
}

} // namespace

// A true first argument gives accessDenied whatever the second is, so refusal outranks a missing
// device.
TEST(MirrorViewRules, StateAndAspectFill)
{
    EXPECT_EQ(mirrorState(false, false), VelkMirrorState::preview);
    EXPECT_EQ(mirrorState(true, false), VelkMirrorState::accessDenied);
    EXPECT_EQ(mirrorState(false, true), VelkMirrorState::noCamera);
    EXPECT_EQ(mirrorState(true, true), VelkMirrorState::accessDenied);

    // Same size as the cameraBox; each picture is scaled by the larger of the two ratios and
    // centred. 1920 by 1080: max(0.164, 0.192) = 0.192 gives 368 by 207, and (315 - 368) / 2 =
    // -26.5. Portrait 480 by 640: 0.656 gives 315 by 420 at y = -106.5. Zero width yields an empty
    // rect.
    const QSizeF box(315, 207);
    struct Case {
        QSizeF picture;
        QRectF placed;
    };
    const Case cases[] = {
        {{640, 480}, {0, -14.625, 315, 236.25}}, // wider box: cropped top and bottom
        {{1920, 1080}, {-26.5, 0, 368, 207}},    // wider picture: cropped at the sides
        {{315, 207}, {0, 0, 315, 207}},          // exact
        {{480, 640}, {0, -106.5, 315, 420}},     // portrait: fills the width
        {{0, 480}, {}},                          // no picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width());
        const QRectF placed = aspectFillRect(c.picture, box);
        EXPECT_NEAR(placed.x(), c.placed.x(), 0.01);
        EXPECT_NEAR(placed.y(), c.placed.y(), 0.01);
        EXPECT_NEAR(placed.width(), c.placed.width(), 0.01);
        EXPECT_NEAR(placed.height(), c.placed.height(), 0.01);
    }
}

TEST_F(MirrorViewTest, ShowsExactlyOneOfPreviewRefusalAndNoCamera)
{
    struct Case {
        const char* name;
        CameraAuthorization status;
        bool device;
        const char* shown; // the visible child of the box
        const char* text;
    };
    const Case cases[] = {
        {"granted", CameraAuthorization::authorized, true, "cameraPreview", nullptr},
        {"denied", CameraAuthorization::denied, true, "permissionDenied", "Camera access denied"},
        {"restricted", CameraAuthorization::restricted, true, "permissionDenied", "Camera access denied"},
        {"no camera", CameraAuthorization::authorized, false, "cameraMissing", "No camera found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the tab opens, since the state is chosen when it is shown.
        camera->status = c.status;
        camera->device->present = c.device;
        // A fresh tab for each case, deleted at the end of the iteration, so no state carries
        // over.
        std::unique_ptr<VelkMirrorView> view(openTab());
        const QWidget& box = child<QWidget>(*view, "cameraBox");
        EXPECT_EQ(box.size(), QSize(315, 207));
        QStringList visible;
        // Collecting the visible children makes the check fail both when none shows and when two
        // do.
        for (const char* name : {"cameraPreview", "permissionDenied", "cameraMissing"})
            if (child<QWidget>(box, name).isVisible())
                visible.append(QString::fromLatin1(name));
        EXPECT_EQ(visible, QStringList{QString::fromLatin1(c.shown)});
        if (c.text) {
            const char* label = QByteArray(c.shown) == "permissionDenied" ? "permissionDeniedText" : "cameraMissing";
            EXPECT_EQ(child<QLabel>(box, label).text(), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(child<QLabel>(*view, "privacyNote").text(),
                  QStringLiteral("The camera stream stays on this computer. No photos or video are recorded."));
    }
}

TEST_F(MirrorViewTest, OpenPrivacySettingsAsksTheCamera)
{
    camera->status = CameraAuthorization::denied;
    std::unique_ptr<VelkMirrorView> view(openTab());
    auto& button = child<QPushButton>(*view, "openPrivacySettings");
    EXPECT_EQ(button.text(), QStringLiteral("Open Privacy Settings"));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(camera->privacySettingsOpened, 1);
}

TEST_F(MirrorViewTest, TheCameraRunsOnlyWhileTheTabIsOnScreen)
{
    std::unique_ptr<VelkMirrorView> view(openTab());
    auto session = camera->lastSession();
    // Calls arrive from the camera queue, so each step waits for the log to reach a count: showing
    // adds isRunning and start, hiding adds isRunning and stop.
    ASSERT_TRUE(session->waitForCalls(3));
    EXPECT_TRUE(session->running());

    view->hide(); // another tab
    ASSERT_TRUE(session->waitForCalls(5));
    EXPECT_FALSE(session->running());

    // configure does not appear again: the session made at the first showing is reused.
    view->show(); // back: started again, not configured again
    settleEvents();
    ASSERT_TRUE(session->waitForCalls(7));
    EXPECT_TRUE(session->running());

    panel.hide(); // the panel closes around the tab
    ASSERT_TRUE(session->waitForCalls(9));
    EXPECT_FALSE(session->running());
    EXPECT_EQ(session->calls(), (QStringList{"configure", "isRunning", "start", "isRunning", "stop", "isRunning",
                                             "start", "isRunning", "stop"}));

    panel.show(); // opened again on the same tab
    settleEvents();
    ASSERT_TRUE(session->waitForCalls(11));
    EXPECT_TRUE(session->running());
    // Deleting a shown tab, then dropping the test's own reference to the session, must leave no
    // live session.
    view.reset(); // the tab is taken down while shown
    session.reset();
    EXPECT_TRUE(sessionsReleased());
    EXPECT_EQ(camera->runningSessions(), 0);
}

// Tabs switched ten times a second with the camera on: each showing stops what it
// started, and every session, with its device, is let go.
TEST_F(MirrorViewTest, SwitchingTabsQuicklyLeavesNothingRunning)
{
    // The first tab is deleted at once so the queue's thread is already counted in threadsBefore.
    delete openTab(); // the camera queue's thread exists from its first use on
    ASSERT_TRUE(sessionsReleased());
    const qsizetype threadsBefore = runningThreadCount();
    camera->device->delayMs = 2; // a slow device: the queue falls behind the tab
    // Twenty tabs, each deleted at the end of its iteration; those with i = 0, 3, ..., 18 (seven)
    // are hidden first, the other thirteen deleted while shown.
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<VelkMirrorView> view(openTab());
        if (i % 3 == 0)
            view->hide();
    }
    EXPECT_TRUE(sessionsReleased());
    EXPECT_EQ(camera->runningSessions(), 0);
    EXPECT_LE(runningThreadCount(), threadsBefore);
}

TEST_F(MirrorViewTest, ThePictureFillsTheRoundedBoxCroppedAndUnmirrored)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        panel.setLayoutDirection(direction);
        std::unique_ptr<VelkMirrorView> view(openTab());
        auto& preview = child<VelkCameraPreview>(*view, "cameraPreview");
        view->camera().session()->frames()->publish(leftRedRightBlueGreenTop());
        settleEvents();
        const QImage shown = preview.grab().toImage();
        ASSERT_EQ(shown.size(), QSize(315, 207));
        // With the picture 315 wide, red ends at x = 157.5, so red at x = 60 and blue at x = 255
        // in both directions shows the picture is not mirrored.
        EXPECT_TRUE(near(shown.pixelColor(60, 103), Qt::red));
        EXPECT_TRUE(near(shown.pixelColor(255, 103), Qt::blue));
        EXPECT_FALSE(near(shown.pixelColor(157, 2), Qt::green)) << "the top band is cropped away";
        EXPECT_FALSE(near(shown.pixelColor(1, 1), Qt::red)) << "the corner is rounded off";
    }
}

TEST_F(MirrorViewTest, NoFrameOrAVanishedCameraLeavesTheBoxBlack)
{
    std::unique_ptr<VelkMirrorView> view(openTab());
    auto session = camera->lastSession();
    ASSERT_TRUE(session->waitForCalls(3));
    auto& preview = child<VelkCameraPreview>(*view, "cameraPreview");
    const auto boxCentre = [&] { return child<QWidget>(*view, "cameraBox").grab().toImage().pixelColor(157, 103); };
    EXPECT_TRUE(preview.picture().isNull()); // never a frame
    EXPECT_TRUE(near(boxCentre(), Qt::black));

    session->frames()->publish(leftRedRightBlueGreenTop());
    settleEvents();
    EXPECT_FALSE(preview.picture().isNull());
    // Once the session vanishes the preview drops its last frame instead of keeping it on screen.
    session->vanish();
    settleEvents();
    EXPECT_TRUE(preview.picture().isNull());
    EXPECT_TRUE(near(boxCentre(), Qt::black));
    EXPECT_EQ(view->state(), VelkMirrorState::preview); // decided again only at the next showing
}
