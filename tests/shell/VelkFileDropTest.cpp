/*
 * Tests dragging files onto the panel. First the hosting view runs on its own: synthetic drag
 * events are sent to its window, and the test checks which callbacks fire and what each event
 * answers. The rest goes through the whole panel. A file drag expands the panel onto the shelf at
 * once, and a drop shelves the existing files, each put first. A leave starts a 400 ms single-shot
 * timer whose firing, judged by the pointer's position, the pin and whether the panel was open
 * before, decides whether receiving ends and the panel folds back to the pill. The last tests feed
 * bad input: a thousand files, a name that is not UTF-8, a name with a newline, and a folder.
 */
#include "shell/PanelFixture.h"

#include "shell/VelkFileDropHostingView.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace {

// One local file URL per path, in the given order; the unique_ptr keeps the data alive across the
// several Drag calls made on it.
std::unique_ptr<QMimeData> filesData(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Drag events as the window system delivers them: to the panel's window, at a point in it.
struct Drag {
    // Neither pointer is owned; the window and the mime data must outlive every event sent through
    // the Drag.
    QWindow* window;
    const QMimeData* data;

    struct Answer {
        bool accepted;
        Qt::DropAction action;
    };
    // Every event offers copy, move and link; the answer records whether the receiver accepted and
    // which of those actions it chose. Points are in the window's own coordinates.
    Answer enter(QPoint at = {120, 20}) const
    {
        QDragEnterEvent e(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &e);
        return {e.isAccepted(), e.dropAction()};
    }
    Answer move(QPoint at = {130, 30}) const
    {
        QDragMoveEvent e(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &e);
        return {e.isAccepted(), e.dropAction()};
    }
    void leave() const
    {
        QDragLeaveEvent e;
        QCoreApplication::sendEvent(window, &e);
    }
    Answer drop(QPoint at = {130, 30}) const
    {
        QDropEvent e(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton,
                     Qt::NoModifier);
        QCoreApplication::sendEvent(window, &e);
        return {e.isAccepted(), e.dropAction()};
    }
};

} // namespace

// The hosting view on its own: what it calls and answers.
TEST(FileDropHostingView, CallsBackForFileDragsOnlyAndHandsOverTheFilesInOrder)
{
    // The view is parented to the window and so is deleted with it.
    QWidget window;
    auto* view = new VelkFileDropHostingView(new QWidget, &window);
    window.resize(300, 100);
    view->resize(300, 100);
    window.show();
    int entered = 0, exited = 0, ended = 0;
    QList<QUrl> dropped;
    view->fileDragEntered = [&] { ++entered; };
    view->fileDragExited = [&] { ++exited; };
    view->fileDragEnded = [&] { ++ended; };
    view->filesDropped = [&](const QList<QUrl>& urls) {
        dropped = urls;
        return true;
    };

    // A drag of plain text alone is refused at entry, move and drop, and no callback runs.
    QMimeData text;
    text.setText(QStringLiteral("/etc/hostname"));
    const Drag textDrag{window.windowHandle(), &text};
    EXPECT_FALSE(textDrag.enter().accepted);
    EXPECT_FALSE(textDrag.move().accepted);
    EXPECT_FALSE(textDrag.drop().accepted);
    EXPECT_EQ(entered, 0);
    EXPECT_TRUE(dropped.isEmpty());

    // Three files among a web address and plain text, in the drag's order.
    QMimeData mixed;
    const QList<QUrl> files = {QUrl::fromLocalFile("/tmp/c"), QUrl::fromLocalFile("/tmp/a"),
                               QUrl::fromLocalFile("/tmp/b")};
    // The web address is left out, and the three local files reach filesDropped in the drag's
    // order, c before a before b.
    mixed.setUrls({files[0], QUrl("https://example.org/x"), files[1], files[2]});
    mixed.setText(QStringLiteral("three files"));
    const Drag fileDrag{window.windowHandle(), &mixed};
    const Drag::Answer onEntry = fileDrag.enter();
    EXPECT_TRUE(onEntry.accepted);
    // Of the three actions offered, the view picks copy.
    EXPECT_EQ(onEntry.action, Qt::CopyAction);
    EXPECT_TRUE(fileDrag.move().accepted);
    EXPECT_TRUE(fileDrag.move({140, 40}).accepted);
    EXPECT_EQ(entered, 3); // once on entry, once per move
    const Drag::Answer atDrop = fileDrag.drop();
    EXPECT_TRUE(atDrop.accepted);
    EXPECT_EQ(atDrop.action, Qt::CopyAction);
    EXPECT_EQ(dropped, files);
    EXPECT_EQ(ended, 1);

    // A refusal is the drop's answer; the end still follows.
    view->filesDropped = [](const QList<QUrl>&) { return false; };
    fileDrag.enter();
    EXPECT_FALSE(fileDrag.drop().accepted);
    EXPECT_EQ(ended, 2);

    // Leaving is told; the next plain entry of the pointer ends the drag that left.
    fileDrag.enter();
    fileDrag.leave();
    // A leave reports exited but not ended, since the drag may come back.
    EXPECT_EQ(exited, 1);
    EXPECT_EQ(ended, 2);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_EQ(ended, 3);
    // The drag that left has already ended, so a second entry counts nothing.
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_EQ(ended, 3);
}

class FileDrop : public PanelFixture {
protected:
    void SetUp() override { start(); }

    // Aimed at the panel's own window, so the events take the same path as from the window system.
    Drag drag(const QMimeData& data) const { return Drag{controller->panel().windowHandle(), &data}; }
    QStringList shelf() const
    {
        QStringList paths;
        for (const VelkFile& f : store->files())
            paths.append(f.path);
        return paths;
    }
    // Checks the exit timer is running, single-shot, at 400 ms, then emits its timeout at once
    // instead of waiting.
    void fireDragExitTimer()
    {
        QTimer& timer = controller->dragExitTimer();
        ASSERT_TRUE(timer.isActive());
        EXPECT_TRUE(timer.isSingleShot());
        EXPECT_EQ(timer.interval(), 400);
        QMetaObject::invokeMethod(&timer, "timeout");
    }

    TempFolder files;
};

TEST_F(FileDrop, ATextDragIsRefused)
{
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    EXPECT_FALSE(drag(text).enter().accepted);
    EXPECT_FALSE(store->isReceivingFiles());
    // The panel stays the compact pill for a text drag.
    EXPECT_EQ(controller->presentation(), VelkPresentation::compact);
    EXPECT_FALSE(drag(text).drop().accepted);
    EXPECT_TRUE(store->files().isEmpty());
}

TEST_F(FileDrop, AFileDragExpandsOnTheShelfAtOnceAndADropShelvesTheFilesInOrder)
{
    const QString a = files.write("a.txt", "a"), b = files.write("b.txt", "b"), c = files.write("c.txt", "c");
    const auto data = filesData({a, b, c});
    EXPECT_TRUE(drag(*data).enter().accepted);
    EXPECT_TRUE(store->isReceivingFiles());
    EXPECT_TRUE(store->expanded());
    EXPECT_EQ(store->selectedTab(), VelkTab::shelf);
    // Expanded without animating: the 684-wide frame from x 414 is centred on x 756 (414 + 342).
    EXPECT_NE(controller->frameAnimation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(frame(), QRect(414, 0, 684, 435));

    // The poll neither opens nor closes while files are over the panel.
    EXPECT_EQ(pollsAt(away, 20), QList<int>(20, 2));

    // The pointer is placed on the panel before the drop, so the drag's end keeps the panel open.
    fakes.pointer->position = QPointF(500, 100);
    EXPECT_TRUE(drag(*data).move({300, 100}).accepted);
    EXPECT_TRUE(drag(*data).drop({300, 100}).accepted);
    // Dropped as a, b, c, each placed first, so the shelf reads c, b, a.
    EXPECT_EQ(shelf(), QStringList({c, b, a})); // each goes first
    EXPECT_FALSE(store->isReceivingFiles());
    EXPECT_TRUE(store->expanded());
    // The grace starts again at the drop.
    EXPECT_EQ(pollsAt(away, 18), QList<int>(17, 2) << 0);
}

TEST_F(FileDrop, MissingFilesAreSkippedAndADropOfNoneIsRefused)
{
    const QString kept = files.write("kept.txt", "k");
    const QString gone = files.write("gone.txt", "g");
    const auto data = filesData({gone, kept});
    drag(*data).enter();
    // Removed after entry, so existence is checked at the drop, and only the kept file lands.
    QFile::remove(gone);
    fakes.pointer->position = QPointF(500, 100);
    EXPECT_TRUE(drag(*data).drop().accepted);
    EXPECT_EQ(shelf(), QStringList({kept}));

    // Both paths are missing: gone was deleted above and never.txt was never written.
    const auto none = filesData({gone, files.file("never.txt")});
    drag(*none).enter();
    EXPECT_TRUE(store->isReceivingFiles());
    const Drag::Answer refused = drag(*none).drop();
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.action, Qt::IgnoreAction) << "the source is told that nothing was copied";
    EXPECT_EQ(shelf(), QStringList({kept}));
    // The drag's end, with the pointer on the panel, ends receiving and keeps it open.
    EXPECT_FALSE(store->isReceivingFiles());
    EXPECT_TRUE(store->expanded());
}

TEST_F(FileDrop, ADragThatComesBackWithin04sStaysReceiving)
{
    const auto data = filesData({files.write("a.txt", "a")});
    drag(*data).enter();
    drag(*data).leave();
    EXPECT_TRUE(controller->dragExitTimer().isActive());
    // Re-entering within the 400 ms stops the timer before it fires, so nothing changes.
    drag(*data).enter();
    EXPECT_FALSE(controller->dragExitTimer().isActive());
    EXPECT_TRUE(store->isReceivingFiles());
    EXPECT_EQ(controller->presentation(), VelkPresentation::expanded);
}

namespace {

// One exit scenario: whether the panel was open before the drag, the pin, where the pointer is
// when the timer fires, and the expected receiving state and presentation afterwards.
struct ExitCase {
    const char* name;
    bool expandedBefore;
    bool pinned;
    QPointF pointerWhenTheTimerFires;
    bool stillReceiving;
    VelkPresentation presentationAfter;
};

// Gives gtest the case's name to print instead of its bytes.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

} // namespace

class FileDragExit : public FileDrop, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(FileDragExit, WhenTheTimerFires)
{
    const ExitCase& c = GetParam();
    // The panel is opened on notes first; the drag still moves it to the shelf, as checked below.
    if (c.expandedBefore) {
        controller->setExpanded(true);
        store->setSelectedTab(VelkTab::notes);
        settle();
    }
    store->setPinned(c.pinned);
    const auto data = filesData({files.write("a.txt", "a")});
    drag(*data).enter();
    drag(*data).leave();
    fakes.pointer->position = c.pointerWhenTheTimerFires;
    fireDragExitTimer();
    EXPECT_EQ(store->isReceivingFiles(), c.stillReceiving);
    EXPECT_EQ(controller->presentation(), c.presentationAfter);
    EXPECT_EQ(store->selectedTab(), VelkTab::shelf);
    EXPECT_FALSE(controller->dragExitTimer().isActive());
    // Folding back animates for 340 ms; once settled the pill is 240 wide at x 636, which is 756
    // less 120.
    if (c.presentationAfter == VelkPresentation::compact) {
        EXPECT_EQ(controller->frameAnimation().duration(), 340);
        settle();
        EXPECT_EQ(frame(), QRect(636, 0, 240, 40));
    }
}

// The expanded panel spans x 414 to 1098 and y 0 to 435; the drag counts as at its edge
// within 6 points of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileDragExit,
    ::testing::Values(
        ExitCase{"far away, the drag opened it", false, false, {756, 700}, false, VelkPresentation::compact},
        ExitCase{"far away, pinned", false, true, {756, 700}, false, VelkPresentation::expanded},
        ExitCase{"far away, expanded before", true, false, {756, 700}, false, VelkPresentation::expanded},
        ExitCase{"within 6 points", false, false, {1103, 440}, true, VelkPresentation::expanded},
        ExitCase{"just beyond 6 points", false, false, {1104, 200}, false, VelkPresentation::compact}),
    [](const auto& info) { return testName(info.param.name); });

TEST_F(FileDrop, ThePointerComingBackWithoutTheDragEndsIt)
{
    const auto data = filesData({files.write("a.txt", "a")});
    drag(*data).enter();
    drag(*data).leave();
    // Inside the expanded frame (414 to 1098, 0 to 435), so the timer leaves the drag receiving
    // until something else ends it.
    fakes.pointer->position = QPointF(700, 200);
    fireDragExitTimer();
    ASSERT_TRUE(store->isReceivingFiles()); // still at the panel
    QEvent enter(QEvent::Enter);
    // A plain entry of the pointer into the hosting view ends the drag that left, while the panel
    // stays expanded.
    QCoreApplication::sendEvent(&controller->hosting(), &enter);
    EXPECT_FALSE(store->isReceivingFiles());
    EXPECT_EQ(controller->presentation(), VelkPresentation::expanded);
}

// Bad input: a thousand files, names no text can hold, a folder.
TEST_F(FileDrop, AThousandFilesLeaveTheShelfAtThirty)
{
    // Of a thousand files the shelf keeps thirty, and since each goes first, the last path dropped
    // heads it.
    QStringList paths;
    for (int i = 0; i < 1000; ++i)
        paths.append(files.write(QStringLiteral("f%1").arg(i), "x"));
    const auto data = filesData(paths);
    drag(*data).enter();
    EXPECT_TRUE(drag(*data).drop().accepted);
    ASSERT_EQ(store->files().size(), 30);
    EXPECT_EQ(store->files().first().path, paths.last());
}

TEST_F(FileDrop, OddNamesAndFolders)
{
    const QString newline = files.write(QStringLiteral("two\nlines.txt"), "n");
    const QString folder = files.file(QStringLiteral("folder"));
    QDir().mkpath(folder);
    // A name that is not UTF-8 cannot be held as text, so it cannot go on the shelf.
    const std::string rawName = files.path().toStdString() + "/bad\xff\xfe name";
    std::ofstream(std::filesystem::path(rawName)) << "b";
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(rawName)));

    QMimeData data;
    // The URI list is written by hand, with the bad name's bytes percent-encoded, because no QUrl
    // built from text could carry them.
    data.setData(QStringLiteral("text/uri-list"),
                 QUrl::fromLocalFile(newline).toEncoded() + "\r\n" + QUrl::fromLocalFile(files.path()).toEncoded() +
                     "/bad%FF%FE%20name\r\n" + QUrl::fromLocalFile(folder).toEncoded() + "\r\n");
    drag(data).enter();
    EXPECT_TRUE(drag(data).drop().accepted);
    // The bad name is skipped; the newline name and then the folder are each put first, so the
    // folder heads the shelf.
    EXPECT_EQ(shelf(), QStringList({folder, newline}));

    QMimeData onlyBad;
    onlyBad.setData(QStringLiteral("text/uri-list"),
                    QUrl::fromLocalFile(files.path()).toEncoded() + "/bad%FF%FE%20name\r\n");
    drag(onlyBad).enter();
    // With only the unreadable name there is nothing to shelve, so the drop is refused and the
    // shelf keeps its two entries.
    EXPECT_FALSE(drag(onlyBad).drop().accepted);
    EXPECT_EQ(store->files().size(), 2);
    std::filesystem::remove(std::filesystem::path(rawName)); // the temporary folder cannot name it
}
