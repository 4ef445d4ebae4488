#include "shell/VelkCompactSurface.h"
#include "shell/VelkRootView.h"
#include "store/FocusSession.h"
#include "store/MediaService.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"

#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

// A root view showing the pill beside a notch, with music playing and three files on
// the shelf: two activities, both wings filled.
struct PillOnScreen {
    PillOnScreen()
    {
        store.setNativeNotchSize(QSizeF(186, 38));
        store.media().setTitle(QStringLiteral("Blue in Green"));
        store.media().setHasTrack(true);
        QList<VelkFile> files;
        for (int i = 0; i < 3; ++i)
            files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/tmp/file%1.pdf").arg(i)));
        store.setFiles(files);
        root.resize(store.compactSize().toSize());
        root.show();
        runFor(50);
    }

    static void runFor(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    TempFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path()};
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    VelkStore store{fakes.services()};
    VelkRootView root{store};
};

// Counts paint events on the pill and everything drawn inside it.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* pill)
    {
        pill->installEventFilter(this);
        for (QWidget* child : pill->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};

void BM_PillPaintTwoActivities(benchmark::State& state)
{
    PillOnScreen screen;
    QWidget& pill = *screen.root.compactSurface();
    QImage image(pill.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        pill.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Store changes the pill does not show, each followed by the event loop: the pill must
// not repaint. A change it shows (one more file) is measured beside them for contrast.
void BM_PillRepaintsOnStoreChanges(benchmark::State& state)
{
    PillOnScreen screen;
    VelkStore& store = screen.store;
    const std::function<void()> unrelated[] = {
        [&] { store.setNote(QStringLiteral("a note")); },
        [&] { store.setClipboardItems({QStringLiteral("copied")}); },
        [&] { store.setSelectedTab(VelkTab::notes); },
        [&] { store.setPinned(true); },
        [&] { store.focus().setSecondsRemaining(1200); }, // the focus timer is not running
        [&] { store.setFiles(store.files()); },           // written again, same count
        [&] { store.media().setArtist(QStringLiteral("Miles Davis")); },
    };
    for (auto _ : state) {
        PaintCounter counter(screen.root.compactSurface());
        for (const auto& change : unrelated) {
            change();
            PillOnScreen::runFor(20);
        }
        const int unrelatedPaints = counter.paints;
        QList<VelkFile> files = store.files();
        files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/tmp/more.pdf")));
        store.setFiles(files);
        PillOnScreen::runFor(20);
        state.counters["unrelated_changes"] = double(std::size(unrelated));
        state.counters["pill_paints_on_unrelated"] = unrelatedPaints;
        state.counters["pill_paints_on_shelf_change"] = counter.paints - unrelatedPaints;
    }
}

} // namespace

BENCHMARK(BM_PillPaintTwoActivities)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PillRepaintsOnStoreChanges)->Iterations(1)->Unit(benchmark::kMillisecond);
