// The tray icon on a light and a dark tray, and the status menu.
#include "tools/snapshot/Snapshot.h"

#include "controls/VelkAssets.h"
#include "shell/VelkAppDelegate.h"
#include "store/VelkStore.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// A 64×28 patch of tray colour with the status icon tinted for it, drawn at 18×18 points with a
// device pixel ratio of 2, so 36×36 pixels.
QLabel* tray(const QColor& background, const QColor& tint)
{
    auto* label = new QLabel;
    label->setFixedSize(64, 28);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, background);
    label->setPalette(p);
    label->setPixmap(VelkAppDelegate::statusIcon(VelkAssets::statusIcon(), tint).pixmap(QSize(18, 18), 2.0));
    return label;
}

} // namespace

// The store is handed over in a `shared_ptr` whose deleter does nothing, because the context owns
// it. The delegate is never deleted here.
VELK_SNAPSHOT_SCENE("statusmenu", "the tray icon on light and dark trays, and the status menu")
{
    // Lives as long as the tool: the menu belongs to it.
    auto* delegate = new VelkAppDelegate(VelkAppDelegate::Factories{
        [&context] { return std::shared_ptr<VelkStore>(&context.store, [](VelkStore*) {}); },
        [] { return nullptr; },
    });
    // Run as at start-up, before the menu is read.
    delegate->applicationDidFinishLaunching();

    auto* sheet = new QWidget;
    auto* column = new QVBoxLayout(sheet);
    auto* trays = new QHBoxLayout;
    trays->addWidget(tray(QColor(0xf2, 0xf2, 0xf2), Qt::black));
    trays->addWidget(tray(QColor(0x20, 0x20, 0x20), Qt::white));
    trays->addStretch();
    column->addLayout(trays);
    // The menu is not popped up: its picture, taken at its adjusted size, goes into a label, so
    // the sheet's own grab contains it.
    QMenu* menu = delegate->statusMenu();
    menu->adjustSize();
    auto* shown = new QLabel;
    shown->setPixmap(menu->grab());
    column->addWidget(shown);
    sheet->adjustSize();
    return sheet;
}
