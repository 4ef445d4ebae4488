// Where the accent texts whose contrast contrast-on-x11.sh reads lie on screen: the
// surfaces built again in this process, on a store of fakes in English, laid out at the
// frame the application's panel has on a 1512-wide screen. Prints, for each tab of the
// first row,
//   area TAB title X Y W H       the selected tab's title, on its capsule
//   area notes badge X Y W H     the Notes badge ("AUTOSAVED"), on its surface
// for the script to measure in the X server's pixels.
#include "shell/VelkRootView.h"
#include "shell/VelkTabBar.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedLanguageEnvironment.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <cstdio>

namespace {

const QRect kPanel(414, 0, 684, 435);

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

void print(const char* tab, const char* what, QRect area)
{
    std::printf("area %s %s %d %d %d %d\n", tab, what, area.x(), area.y(), area.width(), area.height());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FakeServices fakes;
    ScopedLanguageEnvironment language(fakes.defaults, fakes.locale);
    VelkStore store(fakes.services());

    for (const VelkTab tab : {VelkTab::shelf, VelkTab::clipboard, VelkTab::notes, VelkTab::tasks}) {
        store.showTab(tab);
        VelkRootView root(store);
        root.setAttribute(Qt::WA_DontShowOnScreen);
        root.resize(kPanel.size());
        root.show();
        settle();
        const QByteArray name = tab.rawValue().toLower().toUtf8();
        if (auto* bar = root.findChild<VelkTabBar*>()) {
            bar->horizontalScrollBar()->setValue(0);
            settle();
            for (VelkTabButton* button : bar->buttons()) {
                if (button->tab() != tab)
                    continue;
                // The title stands at the trailing end of the button, after the symbol.
                const int text = QFontMetrics(button->font()).horizontalAdvance(button->title());
                const QRect box(button->width() - 10 - text, 4, text, VelkTabButton::height - 8);
                print(name.constData(), "title", box.translated(kPanel.topLeft() + button->mapTo(&root, QPoint())));
            }
        }
        if (tab == VelkTab::notes)
            if (auto* badge = root.findChild<QWidget*>(QStringLiteral("autosaved")))
                print(name.constData(), "badge",
                      badge->rect().translated(kPanel.topLeft() + badge->mapTo(&root, QPoint())));
    }
    return 0;
}
