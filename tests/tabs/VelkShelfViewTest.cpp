/*
 * Checks the shelf tab: which page of its stacked layout shows, how file tiles are laid out and
 * kept as the store's file list changes, and what clicks, the tile menu, the reveal button and
 * drag data send to the fake workspace. The fixture builds a store and a shown, panel-sized host
 * that holds the view. Files are real files written under the fixture's temporary home and handed
 * to the store with setFiles. Each change to the store is followed by settleEvents before any
 * widget is read.
 */
#include "tabs/VelkShelfView.h"
#include "controls/VelkClampedText.h"
#include "controls/VelkIconButton.h"
#include "store/StoreFixture.h"
#include "tabs/TabTestHelpers.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTest>

namespace {

class VelkShelfViewTest : public StoreFixture {
protected:
    VelkShelfViewTest()
    {
        store = makeStore();
        host.resize(640, 263);
        view = new VelkShelfView(*store, &host);
        view->resize(640, 263);
        host.show();
        settleEvents();
    }

    // Files that exist, in the folder `folder` of the temporary home.
    QList<VelkFile> shelve(int count, const QString& folder = QStringLiteral("Documents"),
                           const QString& stem = QStringLiteral("file"))
    {
        // Each call replaces the store's whole list with new files named stem0.pdf, stem1.pdf and
        // so on in the given folder; callers that want both sets keep the returned lists and pass
        // them back together.
        QList<VelkFile> files;
        for (int i = 0; i < count; ++i)
            files << VelkFile(QUuid::createUuid(),
                              home.write(QStringLiteral("%1/%2%3.pdf").arg(folder, stem).arg(i), "%PDF"));
        store->setFiles(files);
        settleEvents();
        return files;
    }

    // The page the view's stacked layout named pages shows at the moment.
    QWidget* page() const { return child<QStackedLayout>(*view, "pages").currentWidget(); }

    // Declared before host, so the host and its child view are destroyed before the store they
    // show.
    std::unique_ptr<VelkStore> store;
    QWidget host;
    VelkShelfView* view;
};

} // namespace

TEST_F(VelkShelfViewTest, ShowsTheDropViewTheEmptyCardOrTheGrid)
{
    EXPECT_EQ(page()->objectName(), QStringLiteral("shelfContents"));
    EXPECT_TRUE(child<QWidget>(*view, "emptyCard").isVisible());
    EXPECT_FALSE(child<QWidget>(*view, "grid").isVisible());

    shelve(2);
    EXPECT_FALSE(child<QWidget>(*view, "emptyCard").isVisible());
    EXPECT_TRUE(child<QWidget>(*view, "grid").isVisible());

    // While files are dragged over the panel only the drop view shows, files or not.
    store->setIsReceivingFiles(true);
    settleEvents();
    EXPECT_EQ(page()->objectName(), QStringLiteral("receivingFilesView"));
    EXPECT_FALSE(child<QWidget>(*view, "grid").isVisible());
    EXPECT_EQ(child<VelkClampedText>(*view, "releaseTitle").text(), QStringLiteral("Release to add to Shelf"));

    store->setIsReceivingFiles(false);
    settleEvents();
    EXPECT_TRUE(child<QWidget>(*view, "grid").isVisible());
}

TEST_F(VelkShelfViewTest, TilesFillRowsOfFiveInReadingOrderAtEqualWidths)
{
    // Six files: five fill the first row, and the sixth wraps to the first column of the second
    // row.
    const QList<VelkFile> files = shelve(6);
    QList<VelkShelfTile*> tiles = view->tiles();
    ASSERT_EQ(tiles.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(tiles[i]->file(), files[i]);
    for (int i = 1; i < 5; ++i) {
        EXPECT_GT(tiles[i]->x(), tiles[i - 1]->x());
        EXPECT_EQ(tiles[i]->y(), tiles[0]->y());
        EXPECT_EQ(tiles[i]->width(), tiles[0]->width());
    }
    EXPECT_EQ(tiles[5]->x(), tiles[0]->x());
    // The second row sits one tile height plus a gap of 10 below the first.
    EXPECT_EQ(tiles[5]->y(), tiles[0]->y() + tiles[0]->height() + 10);
    EXPECT_EQ(tiles[5]->width(), tiles[0]->width());
    // A tile's height is fixed amounts plus its name label's height, so only the name can change
    // it.
    EXPECT_EQ(tiles[0]->height(), 10 + 37 + 5 + child<VelkClampedText>(*tiles[0], "name").height() + 10);

    // Right to left, the first tile is at the right.
    host.setLayoutDirection(Qt::RightToLeft);
    settleEvents();
    EXPECT_GT(tiles[0]->x(), tiles[1]->x());
    EXPECT_EQ(tiles[5]->x(), tiles[0]->x());
}

TEST_F(VelkShelfViewTest, TilesKeepTheirIdentityWhileTheListChanges)
{
    QList<VelkFile> files = shelve(3);
    const QList<VelkShelfTile*> before = view->tiles();
    const VelkFile newest(QUuid::createUuid(), home.write(QStringLiteral("new.txt"), "x"));
    // The new file goes first; the tiles already made must be reused, shifted one place, not
    // rebuilt.
    store->setFiles(QList<VelkFile>{newest} + files);
    settleEvents();
    const QList<VelkShelfTile*> after = view->tiles();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after.mid(1), before);
    EXPECT_EQ(after[0]->file(), newest);
}

// However the list changes (the picker, a drop, a removal, while the grid is out of
// sight), the next turn shows every tile in its own cell.
TEST_F(VelkShelfViewTest, TheGridReflowsAtOnceOnEveryChangeOfTheList)
{
    // Every tile visible, wider than 20 and overlapping no other tile means each one has been
    // given its own cell.
    const auto expectApart = [&](const char* when, int count) {
        const QList<VelkShelfTile*> tiles = view->tiles();
        ASSERT_EQ(tiles.size(), count) << when;
        for (int i = 0; i < tiles.size(); ++i) {
            EXPECT_TRUE(tiles[i]->isVisible()) << when << ": tile " << i;
            EXPECT_GT(tiles[i]->width(), 20) << when << ": tile " << i;
            for (int j = i + 1; j < tiles.size(); ++j)
                EXPECT_FALSE(tiles[i]->geometry().intersects(tiles[j]->geometry()))
                    << when << ": tiles " << i << " and " << j << " overlap";
        }
    };
    shelve(1);
    expectApart("one file", 1);

    // The fake picker answers the next request with this file, so clicking addFiles adds it
    // without a dialog.
    fakes.filePicker->answer = QStringList{home.write(QStringLiteral("picked.txt"), "p")};
    QTest::mouseClick(&child<VelkIconButton>(*view, "addFiles"), Qt::LeftButton);
    settleEvents();
    expectApart("added with the picker", 2);

    // The file is added while the host is hidden; the grid must be right as soon as the host shows
    // again.
    host.hide();
    store->addFiles({home.write(QStringLiteral("while-hidden.txt"), "h")});
    settleEvents();
    host.show();
    settleEvents();
    expectApart("added while out of sight", 3);

    store->removeFile(store->files().first());
    settleEvents();
    expectApart("one removed", 2);
}

TEST_F(VelkShelfViewTest, AClickOpensAndTheMenuOpensOrRemovesOnlyThatEntry)
{
    const QList<VelkFile> files = shelve(3);
    VelkShelfTile* second = view->tiles()[1];

    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(fakes.workspace->opened, QList<QUrl>{files[1].url()});

    // The context menu event is sent straight to the tile with its local and global positions, as
    // a right click would deliver it.
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5), second->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(second, &right);
    auto& menu = child<QMenu>(*view, "tileMenu");
    QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Open"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Remove from shelf"));
    // Open from the menu opens the same file a second time.
    actions[0]->trigger();
    EXPECT_EQ(fakes.workspace->opened.size(), 2);
    EXPECT_EQ(fakes.workspace->opened[1], files[1].url());

    // Remove drops only the second entry from the store; the menu is closed before events settle.
    actions[1]->trigger();
    menu.close();
    settleEvents();
    EXPECT_EQ(store->files(), (QList<VelkFile>{files[0], files[2]}));
    EXPECT_TRUE(QFileInfo::exists(files[1].path)); // nothing happens on disk
    EXPECT_EQ(view->tiles().size(), 2);
}

TEST_F(VelkShelfViewTest, RevealShowsEveryFileInShelfOrderAndADragCarriesTheFile)
{
    auto& reveal = child<VelkIconButton>(*view, "openFinder");
    EXPECT_EQ(reveal.accessibleName(), VelkLanguage::text(QStringLiteral("Open Finder")));
    // With an empty shelf the reveal still reaches the workspace, with an empty list.
    QTest::mouseClick(&reveal, Qt::LeftButton);
    ASSERT_EQ(fakes.workspace->revealedFiles.size(), 1);
    EXPECT_TRUE(fakes.workspace->revealedFiles[0].isEmpty());

    QList<VelkFile> files = shelve(2, QStringLiteral("Documents"));
    files += shelve(1, QStringLiteral("Music"), QStringLiteral("song"));
    // The Music file moves to the front, so the revealed order must follow the shelf, not the
    // folders.
    files.prepend(files.takeLast());
    store->setFiles(files);
    settleEvents();
    QTest::mouseClick(&reveal, Qt::LeftButton);
    EXPECT_EQ(fakes.workspace->revealedFiles[1], (QList<QUrl>{files[0].url(), files[1].url(), files[2].url()}));

    // dragData returns a new object that the unique_ptr then owns and frees.
    std::unique_ptr<QMimeData> data(VelkShelfTile::dragData(files[1]));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/uri-list")));
    EXPECT_EQ(data->urls(), QList<QUrl>{files[1].url()});
    // Building drag data leaves the shelf unchanged.
    EXPECT_EQ(store->files(), files);
}

TEST_F(VelkShelfViewTest, OddPathsShowTilesWithTheirStoredNames)
{
    // A file that has gone, a name with a line break, one whose bytes were not UTF-8
    // (they come to the shelf as replacement characters), 27 names of 300 characters.
    QList<VelkFile> files{VelkFile(QUuid::createUuid(), home.file(QStringLiteral("gone.pdf"))),
                          VelkFile(QUuid::createUuid(), home.write(QStringLiteral("two\nlines.txt"), "x")),
                          VelkFile(QUuid::createUuid(), home.file(QStringLiteral("caf\uFFFD.txt")))};
    for (int i = 0; i < 27; ++i)
        files << VelkFile(QUuid::createUuid(), home.write(QString(300, QChar(u'a' + i % 26)), "x"));
    store->setFiles(files);
    settleEvents();

    // Thirty tiles in rows of five make six rows, more than the 263-pixel view holds.
    const QList<VelkShelfTile*> tiles = view->tiles();
    ASSERT_EQ(tiles.size(), 30);
    EXPECT_EQ(child<VelkClampedText>(*tiles[0], "name").text(), QStringLiteral("gone.pdf"));
    // The missing file still gets an icon.
    EXPECT_FALSE(tiles[0]->icon().isNull());
    for (VelkShelfTile* tile : tiles) {
        const auto& name = child<VelkClampedText>(*tile, "name");
        // Each name, however long or with a line break, is clamped to one line, and no name widens
        // its tile.
        EXPECT_EQ(name.lines().size(), 1);
        EXPECT_EQ(tile->width(), tiles[0]->width());
    }
    EXPECT_EQ(child<VelkClampedText>(*tiles[2], "name").text(), QStringLiteral("caf\uFFFD.txt"));
    // The 300-character name is cut short with an ellipsis.
    EXPECT_TRUE(child<VelkClampedText>(*tiles[3], "name").lines()[0].endsWith(QChar(0x2026)));
    // Six rows do not fit: the grid scrolls.
    EXPECT_GT(child<QScrollArea>(*view, "grid").verticalScrollBar()->maximum(), 0);

    QTest::mouseClick(tiles[0], Qt::LeftButton);
    EXPECT_EQ(fakes.workspace->opened, QList<QUrl>{files[0].url()});
    // The line break travels encoded, and back to the same path.
    std::unique_ptr<QMimeData> data(VelkShelfTile::dragData(files[1]));
    // The line break is percent-encoded as %0A in the raw list, and decoding the URL gives back
    // the stored path.
    EXPECT_TRUE(data->data(QStringLiteral("text/uri-list")).contains("two%0Alines.txt"));
    EXPECT_EQ(data->urls().value(0).toLocalFile(), files[1].path);
}
