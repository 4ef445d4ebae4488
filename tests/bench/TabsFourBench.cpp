#include "store/VelkCameraManager.h"
#include "store/VelkStore.h"
#include "support/FakeCamera.h"
#include "support/FakeServices.h"
#include "support/ScopedLanguageEnvironment.h"
#include "tabs/VelkMirrorView.h"
#include "tabs/VelkSettingsView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

void reportStretches(benchmark::State& state, std::vector<double> stretches)
{
    std::sort(stretches.begin(), stretches.end());
    state.counters["main_max_us"] = stretches.back();
    state.counters["main_p99_us"] = stretches[stretches.size() * 99 / 100];
    state.counters["main_median_us"] = stretches[stretches.size() / 2];
}

// Opening and leaving the Mirror tab view on a fake camera whose every session call
// blocks 5 ms, as a slow device does. The figures are the main thread's stretches, in
// µs: building and showing the tab, each event-loop turn while it is shown (painting
// a 640 × 480 frame among them), hiding it, taking it down. The goal: none over 5 ms.
void BM_MirrorViewOpenAndLeave(benchmark::State& state)
{
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    auto camera = std::make_shared<FakeCamera>();
    camera->device->delayMs = 5;
    platform::setDefaultCameraFactory([camera] { return camera; });
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::darkCyan);
    QWidget panel;
    panel.resize(684, 300);
    panel.show();

    std::vector<double> stretches;
    std::map<std::string, double> longest; // per step
    QElapsedTimer timer;
    auto measure = [&](const char* step, auto&& work) {
        timer.start();
        work();
        const double us = timer.nsecsElapsed() / 1e3;
        stretches.push_back(us);
        longest[step] = std::max(longest[step], us);
    };
    auto turn = [&] { measure("turn_max_us", [] { QCoreApplication::processEvents(); }); };

    // The process's first tab loads fonts, styles and symbols once: a figure of its own.
    timer.start();
    delete new VelkMirrorView(&panel);
    QCoreApplication::processEvents();
    state.counters["first_build_us"] = timer.nsecsElapsed() / 1e3;

    for (auto _ : state) {
        VelkMirrorView* view = nullptr;
        measure("open_max_us", [&] {
            view = new VelkMirrorView(&panel);
            view->setGeometry(22, 14, 640, 263);
            view->show();
        });
        turn();
        view->camera().session()->frames()->publish(frame);
        turn();
        turn();
        measure("hide_max_us", [&] { view->hide(); });
        measure("close_max_us", [&] { delete view; });
        turn();
    }
    // Let the queue catch up before the next run; this wait is not a figure.
    while (camera->liveSessions() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    platform::setDefaultCameraFactory({});
    reportStretches(state, std::move(stretches));
    for (const auto& [step, us] : longest)
        state.counters[step] = us;
}
BENCHMARK(BM_MirrorViewOpenAndLeave)->Unit(benchmark::kMillisecond)->Iterations(100);

// Building the Settings tab and laying it out for its first frame. Goal: under 16 ms.
void BM_SettingsViewBuild(benchmark::State& state)
{
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    VelkStore store(fakes.services());
    QWidget panel;
    panel.resize(640, 263);
    panel.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        auto* view = new VelkSettingsView(store, &panel);
        view->setGeometry(panel.rect());
        view->show();
        QCoreApplication::processEvents(); // layout and the first paint
        state.PauseTiming();
        delete view;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsViewBuild)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
