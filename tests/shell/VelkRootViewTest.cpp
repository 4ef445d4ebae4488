#include "shell/RootViewFixture.h"

#include "controls/VelkLiquidBackdrop.h"
#include "shell/VelkExpandedView.h"
#include "shell/VelkPreviewView.h"

#include <QGraphicsOpacityEffect>

namespace {

QList<QPropertyAnimation*> fades(const VelkRootView& root)
{
    return root.findChildren<QPropertyAnimation*>(QStringLiteral("surfaceFade"));
}

} // namespace

using RootView = RootViewFixture;

TEST_F(RootView, ShowsExactlyOneSurfaceForEachPresentationState)
{
    const struct {
        bool expanded, preview;
        const char* surface;
        QSize size;
    } cases[] = {
        {false, false, "compactSurface", {240, 40}},
        {false, true, "VelkPreviewView", {820, 165}},
        {true, false, "expandedSurface", {684, 435}},
        {true, true, "expandedSurface", {684, 435}}, // the panel counts as expanded
        {false, false, "compactSurface", {240, 40}},
    };
    showRoot();
    for (const auto& c : cases) {
        store->setExpanded(c.expanded);
        store->setPreview(c.preview);
        settle();
        QStringList visible;
        for (QWidget* child : root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                visible << child->objectName();
        EXPECT_EQ(visible, QStringList{c.surface}) << c.expanded << c.preview;
        EXPECT_EQ(root->surface()->objectName(), c.surface);
        EXPECT_EQ(root->surface()->size(), c.size);
        EXPECT_EQ(root->surface()->pos(), QPoint((900 - c.size.width()) / 2, 0)) << "hangs from the top centre";
        EXPECT_EQ(root->surface()->graphicsEffect(), nullptr) << "settled surfaces draw straight";
    }
    EXPECT_EQ(root->findChildren<VelkPreviewView*>().size(), 0) << "the preview leaves once faded out";
}

TEST_F(RootView, SurfacesCrossFadeOnPresentationChangesOnly)
{
    showRoot();
    store->showPreview();
    QCoreApplication::processEvents();
    auto running = fades(*root);
    ASSERT_EQ(running.size(), 2) << "the pill fades out while the preview fades in";
    for (QPropertyAnimation* fade : running)
        EXPECT_EQ(fade->duration(), 280);
    EXPECT_TRUE(pill().isVisible());
    EXPECT_TRUE(root->surface()->isVisible());
    for (QPropertyAnimation* fade : running)
        fade->setCurrentTime(140);
    const auto* incoming = qobject_cast<QGraphicsOpacityEffect*>(root->surface()->graphicsEffect());
    ASSERT_NE(incoming, nullptr);
    EXPECT_GT(incoming->opacity(), 0.5) << "a quick start that settles gently";
    EXPECT_LT(incoming->opacity(), 1.0);
    settle();

    // Switching to the panel opens too; back to the pill closes, more slowly.
    store->showTab(VelkTab::shelf);
    QCoreApplication::processEvents();
    for (QPropertyAnimation* fade : fades(*root))
        EXPECT_EQ(fade->duration(), 280);
    settle();
    store->dismissPanel();
    QCoreApplication::processEvents();
    ASSERT_EQ(fades(*root).size(), 2);
    for (QPropertyAnimation* fade : fades(*root))
        EXPECT_EQ(fade->duration(), 340);
    settle();

    // Content changes of the pill are not animated.
    addFiles(2);
    store->setSelectedTab(VelkTab::notes);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fades(*root).isEmpty());
}

TEST_F(RootView, ASurfaceCalledBackWhileFadingOutTurnsRound)
{
    showRoot();
    store->showPreview();
    QCoreApplication::processEvents();
    fades(*root).first()->setCurrentTime(100);
    store->dismissPanel(); // the preview fades out from where it is
    QCoreApplication::processEvents();
    store->showPreview(); // and comes back before it is gone
    QCoreApplication::processEvents();
    settle();
    EXPECT_EQ(root->findChildren<VelkPreviewView*>().size(), 1);
    EXPECT_TRUE(root->surface()->isVisible());
    EXPECT_FALSE(pill().isVisible());
}

TEST_F(RootView, LanguageAndDirectionComeFromTheChoice)
{
    store->setLanguageSelection(QStringLiteral("ur"));
    showRoot();
    EXPECT_EQ(root->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(pill().layoutDirection(), Qt::RightToLeft) << "inherited";
    EXPECT_EQ(pill().locale().language(), QLocale::Urdu);

    store->setLanguageSelection(QStringLiteral("fr"));
    settle();
    EXPECT_EQ(root->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(pill().locale().language(), QLocale::French);
}

TEST_F(RootView, TheSurfacesFollowTheStoresAppearance)
{
    store->setAppearance(QStringLiteral("Light"));
    store->showTab(VelkTab::media);
    showRoot();
    auto* backdrop = root->surface()->findChild<VelkLiquidBackdrop*>();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->isLight());
    store->setAppearance(QStringLiteral("Dark"));
    settle();
    EXPECT_FALSE(backdrop->isLight());
}
