#include "controls/VelkClampedText.h"
#include "platform/linux/HugePages.h"
#include "platform/linux/JsonFileDefaults.h"
#include "store/StoredNote.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"
#include "tabs/VelkClipboardView.h"
#include "tabs/VelkNotesView.h"
#include "tabs/VelkShelfView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

void report(benchmark::State& state, std::vector<double> samples, const char* unit)
{
    std::sort(samples.begin(), samples.end());
    if (samples.empty())
        return;
    state.counters[std::string("median_") + unit] = samples[samples.size() / 2];
    state.counters[std::string("p90_") + unit] = samples[samples.size() * 9 / 10];
}

// One key typed at the end of a 100 KB note: the editor, the binding, the store and
// the defaults (median_ms, the GUI thread's part; the file is written behind), and the
// same with the file written before the next key (with_file_ms).
void BM_NotesViewKeystroke(benchmark::State& state)
{
    TempFolder home;
    ScopedEnvironment homeVariable("HOME", home.path());
    TempFolder config;
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    platform::Services services = fakes.services();
    auto defaults =
        std::make_shared<platform::linux_::JsonFileDefaults>(config.file(QStringLiteral("velk/defaults.json")));
    services.defaults = defaults;
    VelkStore store(services);
    QString note;
    while (note.size() < 100 * 1024)
        note += QStringLiteral("A line of the note, as someone would write it, in plain words.\n");
    store.setNote(note);

    VelkNotesView view(store);
    view.resize(640, 263);
    view.show();
    QPlainTextEdit* editor = view.editor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    defaults->flush();

    std::vector<double> gui, withFile;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        QTest::keyClick(editor, Qt::Key_K);
        QApplication::processEvents(); // the coalesced refresh
        gui.push_back(double(timer.nsecsElapsed()) / 1e6);
        defaults->flush();
        withFile.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, std::move(withFile), "with_file_ms");
    report(state, std::move(gui), "ms");
    state.counters["note_kB"] = double(store.note().size()) / 1024;
}
BENCHMARK(BM_NotesViewKeystroke)->Unit(benchmark::kMillisecond)->Iterations(200);

// A note that is one long line (a pasted log) of `range(0)` MB: the Notes tab opened on
// it (open_ms: built, laid out and drawn) and keys typed in its middle (median_ms and
// p90_ms of GUI-thread time per key), then the key typed right after typing rested and
// the note went to the settings (after_handover_ms: the one key that copies the note,
// which the settings' writer now shares, while the writer writes it; after_write_ms: the
// same once the file is written). Checks that nothing of the note was lost.
void BM_NotesViewOneLongLine(benchmark::State& state)
{
    TempFolder home;
    ScopedEnvironment homeVariable("HOME", home.path());
    TempFolder config;
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    platform::Services services = fakes.services();
    auto defaults =
        std::make_shared<platform::linux_::JsonFileDefaults>(config.file(QStringLiteral("velk/defaults.json")));
    services.defaults = defaults;
    services.largeBuffers = &platform::linux_::preferHugePages;
    VelkStore store(services);
    const qsizetype bytes = qsizetype(state.range(0)) << 20;
    QString note;
    note.reserve(bytes);
    const QString words = QStringLiteral("2026-12-16T23:59:59Z worker[4242]: request served in 12 ms; ");
    while (note.size() < bytes)
        note += words;
    store.setNote(note);
    defaults->flush();

    QWidget panel;
    panel.resize(640, 263);
    panel.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    auto* view = new VelkNotesView(store, &panel);
    view->setGeometry(panel.rect());
    view->show();
    QApplication::processEvents();
    panel.repaint();
    const double openMs = double(timer.nsecsElapsed()) / 1e6;

    QPlainTextEdit* editor = view->editor();
    editor->setFocus();
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(int(note.size() / 2));
    editor->setTextCursor(cursor);
    QApplication::processEvents();

    std::vector<double> gui;
    for (auto _ : state) {
        timer.start();
        QTest::keyClick(editor, Qt::Key_K);
        QApplication::processEvents(); // the coalesced refresh
        panel.repaint();
        gui.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    QTest::qWait(int(StoredNote::kQuiet.count()) + 200); // typing rests: the note is handed over
    timer.start();
    QTest::keyClick(editor, Qt::Key_K);
    QApplication::processEvents();
    panel.repaint();
    state.counters["after_handover_ms"] = double(timer.nsecsElapsed()) / 1e6;
    // The same once the file is written: the copy alone, without the writer's work beside it.
    QTest::qWait(int(StoredNote::kQuiet.count()) + 200);
    defaults->flush();
    timer.start();
    QTest::keyClick(editor, Qt::Key_K);
    QApplication::processEvents();
    panel.repaint();
    state.counters["after_write_ms"] = double(timer.nsecsElapsed()) / 1e6;
    const qsizetype typed = qsizetype(gui.size()) + 2;
    if (store.note().size() != note.size() + typed || !defaults->flush())
        state.SkipWithError("the note lost text");
    if (platform::linux_::JsonFileDefaults(defaults->path()).string(QStringLiteral("velk.note"))->size() !=
        note.size() + typed)
        state.SkipWithError("the saved note lost text");
    state.counters["open_ms"] = openMs;
    report(state, std::move(gui), "ms");
    state.counters["note_MB"] = double(bytes >> 20);
    delete view;
}
BENCHMARK(BM_NotesViewOneLongLine)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(30);

// The Shelf tab built, laid out and drawn with 30 files, icons included, in a panel
// that is already on screen (as when the tab is chosen).
void BM_ShelfViewWithThirtyFiles(benchmark::State& state)
{
    TempFolder home;
    ScopedEnvironment homeVariable("HOME", home.path());
    const QStringList kinds{QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("png"),
                            QStringLiteral("zip"), QStringLiteral("mp3"), QStringLiteral("odt")};
    QList<VelkFile> files;
    for (int i = 0; i < 30; ++i)
        files << VelkFile(QUuid::createUuid(),
                          home.write(QStringLiteral("Documents/file %1.%2").arg(i).arg(kinds[i % kinds.size()]), "x"));
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    VelkStore store(fakes.services());
    store.setFiles(files);
    QWidget panel;
    panel.resize(640, 263);
    panel.show();
    QApplication::processEvents();

    std::vector<double> samples;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        auto* view = new VelkShelfView(store, &panel);
        view->setGeometry(panel.rect());
        view->show();
        QApplication::processEvents();
        panel.repaint();
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        delete view;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // The first build also loads the icon theme and decodes its images, once per run.
    state.counters["first_ms"] = samples.empty() ? 0.0 : samples.front();
    report(state, std::move(samples), "ms");
}
BENCHMARK(BM_ShelfViewWithThirtyFiles)->Unit(benchmark::kMillisecond)->Iterations(30);

// Two lines of a 19,999-character clipboard entry.
void BM_ClampLongClipboardEntry(benchmark::State& state)
{
    const QString entry = QString(QStringLiteral("word ")).repeated(3999) + QStringLiteral("last");
    const QFont font = QApplication::font();
    for (auto _ : state)
        benchmark::DoNotOptimize(VelkClampedText::clampLines(entry, font, 580, 2));
}
BENCHMARK(BM_ClampLongClipboardEntry)->Unit(benchmark::kMicrosecond);

} // namespace
