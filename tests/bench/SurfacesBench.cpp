// Opening the live preview (building it and painting it the first time) and switching
// the expanded panel's tab (the leaving view destroyed, the new one built, laid out and
// painted). The goal for both is one frame, 16 ms.
#include "shell/VelkExpandedView.h"
#include "shell/VelkPreviewView.h"
#include "store/MediaService.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

struct Desk {
    Desk()
    {
        store.media().setTitle(QStringLiteral("Blue in Green"));
        store.media().setArtist(QStringLiteral("Miles Davis"));
        store.media().setArtwork(QImage(600, 600, QImage::Format_RGB32));
        store.media().setHasTrack(true);
        host.resize(900, 480);
        host.show();
        QCoreApplication::processEvents();
    }

    // Renders `surface` as the screen would at device pixel ratio 2.
    void paint(QWidget& surface)
    {
        if (image.size() != surface.size() * 2) {
            image = QImage(surface.size() * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
        }
        image.fill(Qt::transparent);
        surface.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }

    TempFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path()};
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    VelkStore store{fakes.services()};
    QWidget host;
    QImage image;
};

void BM_PreviewOpenAndFirstPaint(benchmark::State& state)
{
    Desk desk;
    for (auto _ : state) {
        auto* preview = new VelkPreviewView(desk.store, &desk.host);
        preview->show();
        QCoreApplication::processEvents(); // the coalesced refresh
        desk.paint(*preview);
        state.PauseTiming();
        delete preview;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewOpenAndFirstPaint)->Unit(benchmark::kMillisecond);

// Round the tabs (all but the camera's), one switch per iteration.
void BM_TabSwitch(benchmark::State& state)
{
    Desk desk;
    desk.store.setSelectedTab(VelkTab::media);
    VelkExpandedView panel(desk.store, &desk.host);
    panel.show();
    QCoreApplication::processEvents();
    std::size_t next = 0;
    for (auto _ : state) {
        VelkTab tab = VelkTab::allCases()[++next % 10];
        if (tab == VelkTab::mirror)
            tab = VelkTab::allCases()[++next % 10];
        desk.store.setSelectedTab(tab);
        QCoreApplication::processEvents();
        desk.paint(panel);
    }
}
BENCHMARK(BM_TabSwitch)->Unit(benchmark::kMillisecond);

} // namespace
