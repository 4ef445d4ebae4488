#include "controls/VelkEqualizer.h"

#include <QEvent>
#include <QEventLoop>
#include <QPaintEvent>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// Counts the equalizer's frames and collects what the window around it repaints.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* window, QWidget* equalizer) : window_(window), equalizer_(equalizer)
    {
        window->installEventFilter(this);
        equalizer->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (watched == equalizer_)
                ++frames;
            else if (watched == window_)
                windowRegion += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    int frames = 0;
    QRegion windowRegion;

private:
    QWidget* window_;
    QWidget* equalizer_;
};

// Runs the event loop idle for `ms`, so the CPU time counted is what the widgets cost.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The equalizer in a pill-sized window, shown and settled, then watched for one second
// of the real event loop.
void watchEqualizer(benchmark::State& state, bool playing)
{
    for (auto _ : state) {
        QWidget window;
        window.resize(300, 32);
        auto* equalizer = new VelkEqualizer(playing, &window);
        equalizer->setGeometry(200, 9, 16, 14);
        window.show();
        runFor(100);
        PaintWatch watch(&window, equalizer);
        runFor(1000);
        const QRegion outside = watch.windowRegion.subtracted(equalizer->geometry());
        int outsidePixels = 0;
        for (const QRect& r : outside)
            outsidePixels += r.width() * r.height();
        state.counters["frames_per_s"] = watch.frames;
        state.counters["window_repaint_px"] =
            watch.windowRegion.boundingRect().width() * watch.windowRegion.boundingRect().height();
        state.counters["repaint_outside_own_rect_px"] = outsidePixels;
    }
}

void BM_EqualizerAtRest(benchmark::State& state) { watchEqualizer(state, false); }
void BM_EqualizerPlaying(benchmark::State& state) { watchEqualizer(state, true); }

} // namespace

BENCHMARK(BM_EqualizerAtRest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EqualizerPlaying)->Iterations(1)->Unit(benchmark::kMillisecond);
