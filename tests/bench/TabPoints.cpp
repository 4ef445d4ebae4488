// Where a person clicks to walk through every tab of the running application: the
// surfaces built again in this process, on a store of fakes in English, laid out at the
// frames the application's window has on a 1512-wide screen. Prints
//   shelfCard X Y                  the preview's card that opens the panel
//   tab start|end X Y NAME         a tab's button, the row turned to its start or end
// for the benchmark script to click with xdotool.
#include "shell/VelkRootView.h"
#include "shell/VelkTabBar.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedLanguageEnvironment.h"

#include <QApplication>
#include <QScrollBar>
#include <cstdio>
#include <functional>

namespace {

const QRect kPreview(346, 0, 820, 165);
const QRect kPanel(414, 0, 684, 435);

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Lays the root view out at `window` and hands it to `read`.
void laidOut(VelkStore& store, QRect window, const std::function<void(QWidget&)>& read)
{
    VelkRootView root(store);
    root.setAttribute(Qt::WA_DontShowOnScreen);
    root.resize(window.size());
    root.show();
    settle();
    read(root);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FakeServices fakes;
    ScopedLanguageEnvironment language(fakes.defaults, fakes.locale);
    VelkStore store(fakes.services());

    store.showPreview();
    laidOut(store, kPreview, [](QWidget& root) {
        if (auto* card = root.findChild<QWidget*>(QStringLiteral("shelfCard"))) {
            const QPoint at = kPreview.topLeft() + card->mapTo(&root, card->rect().center());
            std::printf("shelfCard %d %d\n", at.x(), at.y());
        }
    });

    store.showTab(VelkTab::shelf);
    for (const VelkTab tab : VelkTab::allCases()) {
        // The row shows the first tabs whole at its start and the last ones at its end.
        const bool atEnd = VelkTab::Case(tab) >= VelkTab::focus;
        laidOut(store, kPanel, [&](QWidget& root) {
            auto* bar = root.findChild<VelkTabBar*>();
            if (!bar)
                return;
            bar->horizontalScrollBar()->setValue(atEnd ? bar->horizontalScrollBar()->maximum() : 0);
            settle();
            for (VelkTabButton* button : bar->buttons()) {
                if (button->tab() != tab)
                    continue;
                const QPoint at = kPanel.topLeft() + button->mapTo(&root, button->rect().center());
                std::printf("tab %s %d %d %s\n", atEnd ? "end" : "start", at.x(), at.y(), qPrintable(tab.rawValue()));
            }
        });
    }
    return 0;
}
