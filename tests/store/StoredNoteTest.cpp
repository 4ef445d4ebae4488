#include "store/StoredNote.h"
#include "store/StoreFixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

class StoredNoteTest : public StoreFixture {
protected:
    int writes() const { return fakes.defaults->writesOf(QStringLiteral("velk.note")); }
    std::optional<QString> stored() const { return fakes.defaults->string(QStringLiteral("velk.note")); }
};

} // namespace

// Keys change the note in place and tell observers at once; the settings get the whole
// text only when a flush asks for it (or typing rests), never once per key.
TEST_F(StoredNoteTest, EditsReachTheStoreAtOnceAndTheSettingsOnlyOnAFlush)
{
    auto store = makeStore();
    store->setNote(QStringLiteral("hello world"));
    ASSERT_EQ(writes(), 2); // the launch's empty note, then this one
    QSignalSpy changed(store.get(), &VelkStore::noteChanged);

    const struct {
        qsizetype from, removed;
        const char* added;
        const char* note;
    } edits[] = {
        {5, 0, ",", "hello, world"},
        {0, 1, "H", "Hello, world"},
        {12, 0, "!", "Hello, world!"},
        {7, 5, "Velk", "Hello, Velk!"},
        {40, 3, ".", "Hello, Velk!."}, // past the end: added at the end
        {-2, 1, "", "ello, Velk!."},   // before the start: from the start
        {4, 99, "", "ello"},           // more than is there: up to the end
        {2, 0, "\U0001F600", "el\U0001F600lo"},
    };
    for (const auto& e : edits) {
        store->editNote(e.from, e.removed, QString::fromUtf8(e.added));
        EXPECT_EQ(store->note(), QString::fromUtf8(e.note)) << e.note;
    }
    EXPECT_EQ(changed.count(), int(std::size(edits)));
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(stored(), QStringLiteral("hello world"));

    fakes.defaults->flush();
    EXPECT_EQ(writes(), 3);
    EXPECT_EQ(stored(), store->note());
    fakes.defaults->flush(); // nothing new: nothing handed over
    EXPECT_EQ(writes(), 3);

    // A store that goes (the end of the application) hands over what it holds.
    store->editNote(0, 0, QStringLiteral("H"));
    store.reset();
    EXPECT_EQ(stored(), QStringLiteral("Hel\U0001F600lo"));
}

// Typing that rests hands the note over by itself, as a copy of its own; typing that
// never rests still does, at the latest `longest` after the first key not handed over.
TEST_F(StoredNoteTest, TheSettingsGetTheNoteWhenTypingRestsAndWhileItGoesOn)
{
    StoredNote note(*fakes.defaults, QStringLiteral("velk.note"), 30ms, 120ms);
    note.set(QStringLiteral("a"));
    const int before = writes();
    note.edit(1, 0, u"b");
    EXPECT_EQ(writes(), before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored() == QStringLiteral("ab"); }, 5000));
    EXPECT_FALSE(note.isHandOverPending());
    // The settings got a copy: the next key does not copy the whole note first.
    EXPECT_TRUE(note.text().isDetached());

    // Keys every 5 ms for longer than `longest`: typing never rests that long.
    const int during = writes();
    QElapsedTimer typing;
    typing.start();
    while (typing.elapsed() < 600) {
        note.edit(note.text().size(), 0, u"c");
        QTest::qWait(5);
    }
    EXPECT_GT(writes(), during) << "nothing handed over while typing went on";
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored() == note.text(); }, 5000));
}

// At a signal the settings are flushed from another thread while the main thread may
// still be typing: the hand-over takes a whole text, never a torn one.
TEST_F(StoredNoteTest, AFlushFromAnotherThreadWhileTypingTakesAWholeText)
{
    StoredNote note(*fakes.defaults, QStringLiteral("velk.note"));
    note.set(QString(1000, QLatin1Char('x')));
    std::atomic<bool> done = false;
    std::vector<QString> seen;
    std::thread flusher([&] {
        while (!done) {
            fakes.defaults->flush();
            seen.push_back(stored().value_or(QString()));
        }
    });
    // Growing and shrinking: the text's storage moves while the other thread reads it.
    for (int i = 0; i < 2000; ++i) {
        note.edit(i % 500, 0, u"yy");
        note.edit(i % 500, 2, u"");
    }
    done = true;
    flusher.join();
    for (const QString& text : seen) {
        ASSERT_TRUE(text.size() == 1000 || text.size() == 1002) << text.size();
        ASSERT_EQ(text.count(QLatin1Char('x')) + text.count(QLatin1Char('y')), text.size());
    }
}
