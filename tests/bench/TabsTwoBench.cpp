// Opening the To-dos tab with a thousand to-dos and the Downloads tab with a full list
// (each should fit in a 16 ms frame), and one tick of the Focus tab while the timer runs.
#include "store/DownloadsListing.h"
#include "store/FocusSession.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"
#include "tabs/VelkDownloadsView.h"
#include "tabs/VelkFocusView.h"
#include "tabs/VelkTasksView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <benchmark/benchmark.h>

namespace {

struct Bench {
    TempFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path()};
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    VelkStore store{fakes.services()};
};

// Builds the view, shows it at the tab's size and lets it lay out and paint once: what
// the user waits for when the tab is picked. build_ms is the construction alone.
template <class View>
void openTab(benchmark::State& state, Bench& bench)
{
    double worst = 0, build = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        View view(bench.store);
        view.resize(640, 263);
        const qint64 built = timer.nsecsElapsed();
        view.show();
        QApplication::processEvents(); // lays it out and paints it on screen
        const qint64 shown = timer.nsecsElapsed();
        worst = std::max(worst, shown / 1e6);
        build += built / 1e6;
    }
    state.counters["worst_ms"] = worst;
    state.counters["build_ms"] = benchmark::Counter(build, benchmark::Counter::kAvgIterations);
}

void BM_OpenTasksTabWithAThousandToDos(benchmark::State& state)
{
    Bench bench;
    QList<VelkTask> tasks;
    for (int i = 0; i < 1000; ++i)
        tasks.append(
            {QUuid::createUuid(), QStringLiteral("To-do number %1, with a few more words to wrap").arg(i), i % 4 == 0});
    bench.store.setTasks(tasks);
    openTab<VelkTasksView>(state, bench);
}
BENCHMARK(BM_OpenTasksTabWithAThousandToDos)->Unit(benchmark::kMillisecond);

void BM_OpenDownloadsTabWithSixteenFiles(benchmark::State& state)
{
    Bench bench;
    const QString folder = bench.home.path() + QStringLiteral("/Downloads");
    QList<VelkDownload> downloads;
    const char* names[] = {"report.pdf", "photo.jpg",  "song.mp3",  "archive.zip",
                           "notes.txt",  "sheet.xlsx", "movie.mp4", "setup.iso"};
    for (int i = 0; i < 16; ++i) {
        const QString name = QStringLiteral("%1-%2").arg(i).arg(QString::fromLatin1(names[i % 8]));
        downloads.append({bench.home.write(QStringLiteral("Downloads/") + name, "x"), name,
                          bench.fakes.clock->now().addSecs(-97 * i * i), i % 5 == 0});
    }
    bench.store.downloadsListing().setDownloads(downloads);
    openTab<VelkDownloadsView>(state, bench);
}
BENCHMARK(BM_OpenDownloadsTabWithSixteenFiles)->Unit(benchmark::kMillisecond);

// One countdown step with the Focus tab on screen: the store's tick, the view's refresh
// and the repaint, with the area repainted (the ring's 190 × 190 is all it should be).
void BM_FocusTickWithTheTabShown(benchmark::State& state)
{
    Bench bench;
    bench.store.focus().setUseSystemDoNotDisturb(false);
    VelkFocusView view(bench.store);
    view.resize(640, 263);
    view.show();
    QApplication::processEvents();
    bench.store.focus().startPauseTimer();
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents(); // the start's own repaints come before the watch

    struct Watch : QObject {
        QRegion painted;
        QWidget* root = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted +=
                    static_cast<QPaintEvent*>(e)->region().translated(static_cast<QWidget*>(o)->mapTo(root, QPoint()));
            return false;
        }
    } watch;
    watch.root = &view;
    view.installEventFilter(&watch);
    for (QWidget* w : view.findChildren<QWidget*>())
        w->installEventFilter(&watch);

    // The clock steps a second forward and back again, so every tick shows a new time
    // and the session never ends.
    double step = 1;
    for (auto _ : state) {
        bench.fakes.clock->advance(step);
        step = -step;
        bench.store.tick();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    const QRect area = watch.painted.boundingRect();
    state.counters["repainted_w"] = area.width();
    state.counters["repainted_h"] = area.height();
}
BENCHMARK(BM_FocusTickWithTheTabShown)->Unit(benchmark::kMicrosecond);

} // namespace
