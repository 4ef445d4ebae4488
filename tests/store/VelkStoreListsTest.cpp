/*
 * Tests the store's file shelf, task list and note, and counts writes to each defaults key to
 * check when changes are saved. Files are real, created under the fixture's home. Stored bytes are
 * decoded back to confirm that what was saved matches the list in memory.
 */
#include "store/StoreFixture.h"
#include "support/Mapped.h"

#include <QSignalSpy>

namespace {

} // namespace

class StoreLists : public StoreFixture {
protected:
    // Each test gets a fresh store built on the fixture's fakes.
    void SetUp() override { store = makeStore(); }
    // Reading this before and after an action gives the number of saves it made.
    int writes(const char* key) const { return fakes.defaults->writesOf(QString::fromLatin1(key)); }
    QStringList storedPaths() const
    {
        // value() throws if the key was never written or the stored list fails to decode.
        return mapped(VelkFile::decodeList(fakes.defaults->data("velk.files").value()).value(), &VelkFile::path);
    }
    QString file(const QString& name) const { return home.write(name, "x"); }

    std::unique_ptr<VelkStore> store;
};

// With b already shelved, {a, b, c, a} adds a and c once each, newest first, giving c, a, b. That
// is three writes: one for each path added plus one at the end. A missing path and an empty string
// add nothing, yet still cause that final write.
TEST_F(StoreLists, DropPutsNewPathsFirstAndSavesOncePerAdditionPlusOnce)
{
    const QString a = file("a"), b = file("b"), c = file("c");
    store->addFiles({b});
    const int before = writes("velk.files");

    store->addFiles({a, b, c, a});
    EXPECT_EQ(mapped(store->files(), &VelkFile::path), (QStringList{c, a, b}));
    EXPECT_EQ(writes("velk.files"), before + 3);
    EXPECT_EQ(storedPaths(), (QStringList{c, a, b}));

    store->addFiles({home.file("missing"), QString()});
    EXPECT_EQ(writes("velk.files"), before + 4);
    EXPECT_EQ(mapped(store->files(), &VelkFile::path), (QStringList{c, a, b}));
}

// Adding x and y to thirty files drops the two oldest, f0 and f1, leaving y, x, f29 down to f2.
TEST_F(StoreLists, ShelfKeepsTheThirtyNewest)
{
    QStringList first;
    for (int i = 0; i < 30; ++i)
        first.append(file(QStringLiteral("f%1").arg(i)));
    store->addFiles(first);
    const QString x = file("x"), y = file("y");
    store->addFiles({x, y});
    const QStringList kept = mapped(store->files(), &VelkFile::path);
    ASSERT_EQ(kept.size(), 30);
    EXPECT_EQ(kept.mid(0, 3), (QStringList{y, x, first[29]}));
    EXPECT_EQ(kept.last(), first[2]);
    EXPECT_EQ(storedPaths(), kept);

    // first[2] is still on the shelf when the drop begins, so it is not added again
    // even though the drop pushes it off the end.
    const QString z = file("z");
    // z pushes first[2] off the end, and first[2] does not come back.
    store->addFiles({z, first[2]});
    EXPECT_EQ(mapped(store->files(), &VelkFile::path).mid(0, 2), (QStringList{z, y}));
    EXPECT_FALSE(mapped(store->files(), &VelkFile::path).contains(first[2]));
}

// Of a thousand paths, only the last thirty (970 to 999) are kept, the last one first.
TEST_F(StoreLists, ADropOfAThousandPathsKeepsThirtyNewestFirst)
{
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many.append(file(QStringLiteral("many/%1").arg(i)));
    store->addFiles(many);
    const QStringList kept = mapped(store->files(), &VelkFile::path);
    ASSERT_EQ(kept.size(), 30);
    EXPECT_EQ(kept.first(), many.last());
    EXPECT_EQ(kept.last(), many[970]);
    EXPECT_EQ(storedPaths(), kept);
}

// A copy with a changed path still removes a, because only the id is compared. An unknown id
// removes nothing but still saves. Opening a file leaves the shelf unchanged.
TEST_F(StoreLists, RemoveFindsTheEntryByIdAloneAndAlwaysSaves)
{
    const QString a = file("a"), b = file("b");
    store->addFiles({a, b});
    VelkFile copy = store->files().at(1);
    copy.path = QStringLiteral("/somewhere/else");
    store->removeFile(copy);
    EXPECT_EQ(mapped(store->files(), &VelkFile::path), QStringList{b});

    const int before = writes("velk.files");
    store->removeFile(VelkFile(QUuid::createUuid(), b));
    EXPECT_EQ(mapped(store->files(), &VelkFile::path), QStringList{b});
    EXPECT_EQ(writes("velk.files"), before + 1);

    store->openFile(store->files().at(0));
    EXPECT_EQ(fakes.workspace->opened, QList<QUrl>{QUrl::fromLocalFile(b)});
    EXPECT_EQ(store->files().size(), 1);
}

// A cancelled picker shows once and saves nothing. Chosen paths, a folder among them, are added
// with the later one first.
TEST_F(StoreLists, PickerAddsTheChosenPathsAndACancelChangesNothing)
{
    const int before = writes("velk.files");
    store->addFilesWithPicker();
    EXPECT_EQ(fakes.filePicker->shown, 1);
    EXPECT_EQ(writes("velk.files"), before);

    const QString a = file("a"), folder = home.file("folder");
    QDir().mkpath(folder);
    fakes.filePicker->answer = QStringList{a, folder};
    store->addFilesWithPicker();
    EXPECT_EQ(mapped(store->files(), &VelkFile::path), (QStringList{folder, a}));
}

// Text made only of whitespace, including an em space and a no-break space, is dropped without a
// save. Titles are trimmed and appended in order.
TEST_F(StoreLists, TasksAreTrimmedToggledAndRemovedById)
{
    const int start = writes("velk.tasks");
    store->addTask(QStringLiteral(" \t\n\u2003\u00a0"));
    EXPECT_TRUE(store->tasks().isEmpty());
    EXPECT_EQ(writes("velk.tasks"), start);

    store->addTask(QStringLiteral("  Buy milk\n"));
    store->addTask(QStringLiteral("Call"));
    ASSERT_EQ(store->tasks().size(), 2);
    EXPECT_EQ(store->tasks().at(0).title, QStringLiteral("Buy milk"));
    EXPECT_EQ(store->tasks().at(1).title, QStringLiteral("Call"));
    EXPECT_EQ(writes("velk.tasks"), start + 2);

    // An unknown id changes nothing and saves nothing when toggling, while each real toggle saves.
    store->toggleTask(QUuid::createUuid());
    EXPECT_EQ(writes("velk.tasks"), start + 2);

    const QUuid id = store->tasks().at(0).id;
    store->toggleTask(id);
    EXPECT_TRUE(store->tasks().at(0).done);
    EXPECT_TRUE(VelkTask::decodeList(fakes.defaults->data("velk.tasks").value()).value().at(0).done);
    store->toggleTask(id);
    EXPECT_FALSE(store->tasks().at(0).done);
    EXPECT_EQ(writes("velk.tasks"), start + 4);

    // Removing an unknown id still saves, unlike toggling one.
    store->removeTask(QUuid::createUuid());
    EXPECT_EQ(writes("velk.tasks"), start + 5);
    store->removeTask(id);
    ASSERT_EQ(store->tasks().size(), 1);
    EXPECT_EQ(store->tasks().at(0).title, QStringLiteral("Call"));
}

// A repeated text still counts as an edit, so three calls make three writes.
TEST_F(StoreLists, EveryNoteEditIsStored)
{
    const int before = writes("velk.note");
    for (const QString& text : {QStringLiteral("H"), QStringLiteral("Hi"), QStringLiteral("Hi")})
        store->setNote(text);
    EXPECT_EQ(writes("velk.note"), before + 3);
    EXPECT_TRUE(fakes.defaults->value("velk.note") == platform::DefaultsValue(QStringLiteral("Hi")));
}
