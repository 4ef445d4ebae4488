/*
 * Measures two things about the window controller under Google Benchmark: what one idle pointer
 * poll costs, and how many animation steps one opening of the preview takes on the real event
 * loop. A replaced global operator new counts every allocation, so the idle benchmark can report
 * allocations per poll, and an event filter counts the moves, resizes and repaints that reach the
 * panel. Panel builds the store and controller either on fakes or, on an X display, on the real
 * clock, screens, pointer and window system. Its members are declared so that the temporary home
 * and the HOME variable exist before the fakes and the store are made.
 */
#include "platform/Clock.h"
#include "platform/linux/CursorPointer.h"
#include "platform/linux/DesktopScreens.h"
#include "platform/linux/X11WindowSystem.h"
#include "shell/VelkPanel.h"
#include "shell/VelkWindowController.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

// Every allocation of the process is counted, so a benchmark can tell whether its loop
// allocates.
namespace {
// Relaxed ordering is enough because only the running total is read, never used to order other
// memory.
std::atomic<long long> allocations{0};
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request is rounded up to one byte so that operator new still returns a distinct
    // non-null pointer.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both the plain and the sized delete release with std::free, matching the malloc in the counting
// operator new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Counts what reaches the panel's window: moves, resizes, repaints.
class WindowWatch : public QObject {
public:
    explicit WindowWatch(QWidget& panel) { panel.installEventFilter(this); }
    // Returning false lets every event go on to the panel unchanged; the watch only counts.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize: ++geometryChanges; break;
        case QEvent::Paint:
        case QEvent::UpdateRequest: ++paints; break;
        default: break;
        }
        return false;
    }
    int geometryChanges = 0;
    int paints = 0;
};

// Runs a nested event loop for `ms` milliseconds, so that timers, posted events and animations
// advance meanwhile.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The store on fakes; on an X display with its real screens, pointer and window system.
struct Panel {
    explicit Panel(bool realDesktop)
    {
        platform::Services s = fakes.services();
        if (realDesktop) {
            s.clock = std::make_shared<platform::SystemClock>();
            s.screens = std::make_shared<platform::linux_::DesktopScreens>();
            s.pointer = std::make_shared<platform::linux_::CursorPointer>(false);
            s.windowSystem = std::make_shared<platform::linux_::X11WindowSystem>();
        } else {
            // On fakes the pointer is put at a fixed position, which the idle benchmark relies on
            // for "pointer away".
            fakes.pointer->position = QPointF(756, 700);
        }
        store = std::make_unique<VelkStore>(s);
        controller = std::make_unique<VelkWindowController>(*store);
        // Stopping the hover timer leaves the benchmark's own checkMouse calls as the only polls.
        controller->hoverTimer().stop();
    }

    TempFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path()};
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    std::unique_ptr<VelkStore> store;
    std::unique_ptr<VelkWindowController> controller;
};

// One poll with the pill shown and the pointer away: nothing to change.
void measureIdlePoll(benchmark::State& state, bool realDesktop)
{
    // On any platform but xcb the real-desktop variant is skipped, since it builds its services on
    // X.
    if (realDesktop && QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X display (QT_QPA_PLATFORM=xcb)");
        return;
    }
    Panel panel(realDesktop);
    runFor(100);
    VelkWindowController& controller = *panel.controller;
    // Without this untimed poll, the first poll's extra work would be counted in the loop.
    controller.checkMouse(); // settles the first poll's bookkeeping
    WindowWatch watch(controller.panel());
    const long long before = allocations.load();
    for (auto _ : state)
        controller.checkMouse();
    // For example, 3000 allocations over 1000 iterations report 3 per poll; a loop that does not
    // allocate reports 0.
    state.counters["allocations_per_poll"] =
        benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
    // Counts only window events during the timed loop, because the watch is installed after the
    // settling poll.
    state.counters["window_events"] = watch.geometryChanges + watch.paints;
}

void BM_CheckMouseIdle(benchmark::State& state) { measureIdlePoll(state, false); }
void BM_CheckMouseIdleOnX11(benchmark::State& state) { measureIdlePoll(state, true); }

// One opening of the preview, on the real event loop: the frame's steps in its 0.28 s.
void BM_PreviewOpeningSteps(benchmark::State& state)
{
    for (auto _ : state) {
        // Uses the real desktop when running on xcb, and the fakes otherwise.
        Panel panel(QGuiApplication::platformName() == QLatin1String("xcb"));
        runFor(200);
        VelkWindowController& controller = *panel.controller;
        QPropertyAnimation& animation = controller.frameAnimation();
        int steps = 0;
        QObject::connect(&animation, &QVariantAnimation::valueChanged, [&] { ++steps; });
        QElapsedTimer clock;
        clock.start();
        controller.setPreview();
        QEventLoop loop;
        QObject::connect(&animation, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
        // The 2000 ms timer ends the wait if the animation never reports finished.
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["steps"] = steps;
        state.counters["duration_ms"] = double(clock.elapsed());
        // Reports 0 when the controller has no active screen.
        state.counters["screen_hz"] = controller.activeScreen() ? controller.activeScreen()->refreshRate : 0;
    }
}

} // namespace

BENCHMARK(BM_CheckMouseIdle);
BENCHMARK(BM_CheckMouseIdleOnX11);
// Runs once and reports in milliseconds, because each iteration builds a whole panel and waits for
// a full animation.
BENCHMARK(BM_PreviewOpeningSteps)->Iterations(1)->Unit(benchmark::kMillisecond);
