// The shared controls and every symbol on one sheet.
#include "tools/snapshot/Snapshot.h"

#include "controls/VelkAssets.h"
#include "controls/VelkEqualizer.h"
#include "controls/VelkFont.h"
#include "controls/VelkIconButton.h"
#include "controls/VelkLiquidBackdrop.h"
#include "controls/VelkLiquidCapsuleModifier.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkRoundedShape.h"
#include "controls/VelkSectionHeading.h"
#include "controls/VelkSwitch.h"
#include "controls/VelkSymbols.h"
#include "controls/VelkTopAttachedShape.h"

#include <QAbstractAnimation>
#include <QIcon>
#include <QLabel>
#include <QPainter>

namespace {

// Labels here are placed by move() with no layout, so adjustSize() gives each one the size of its
// text in the chosen font.
QLabel* label(QWidget* parent, const QString& text, int px, QColor c, QFont::Weight w = QFont::Normal)
{
    auto* l = new QLabel(text, parent);
    l->setFont(VelkFont::system(px, w));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
    l->adjustSize();
    return l;
}

// Draws every name VelkSymbols::names() returns in a grid of eight 84x70 cells. For example, the
// symbol at i = 10 sits in column 2, row 1, at x = 168, y = 70.
class SymbolSheet : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QStringList names = VelkSymbols::names();
        int i = 0;
        for (const QString& n : names) {
            const int x = (i % 8) * 84, y = (i / 8) * 70;
            // Each symbol is drawn at 17, 32 and 12 px in three palette colours, so size and tint
            // can be compared side by side.
            VelkSymbols::paint(p, n, QRectF(x + 8, y + 6, 17, 17), VelkPalette::ivory());
            VelkSymbols::paint(p, n, QRectF(x + 32, y + 4, 32, 32), VelkPalette::paleGold());
            VelkSymbols::paint(p, n, QRectF(x + 8, y + 28, 12, 12), VelkPalette::muted());
            p.setPen(VelkPalette::muted());
            p.setFont(VelkFont::system(9));
            // The name wraps in a 24 px band under the icons, centred in the cell's 84 px width.
            p.drawText(QRectF(x, y + 42, 84, 24), Qt::AlignCenter | Qt::TextWordWrap, n);
            ++i;
        }
    }
};

} // namespace

// A fixed 700x940 window with every control placed by absolute geometry, so the sheet has the same
// layout on every run.
VELK_SNAPSHOT_SCENE("controls", "every shared control and symbol")
{
    auto* window = new QWidget;
    window->resize(700, 940);
    QPalette wp = window->palette();
    wp.setColor(QPalette::Window, VelkPalette::lightMode() ? QColor(200, 205, 214) : QColor(38, 44, 58));
    window->setPalette(wp);
    window->setAutoFillBackground(true);

    // The backdrop fills the top 330 px band behind the controls; the symbol sheet sits below it.
    auto* backdrop = new VelkLiquidBackdrop(VelkTopAttachedShape(28), VelkPalette::lightMode(), window);
    backdrop->setGeometry(8, 0, 684, 330);
    new VelkSectionHeading("Downloads", "Recent files from your Downloads folder.", window);
    // The heading's pointer isn't kept, so it is found again; it is the only heading, so first()
    // is the one.
    window->findChildren<VelkSectionHeading*>().first()->setGeometry(30, 20, 320, 50);

    int x = 400;
    // Five icon buttons 44 px apart, from x = 400 to x = 576.
    for (auto [sym, active] : {std::pair{"pin.fill", true},
                               {"chevron.up", false},
                               {"arrow.clockwise", false},
                               {"folder", false},
                               {"plus", true}}) {
        auto* b = new VelkIconButton(sym, active, "Refresh", window);
        b->move(x, 24);
        x += 44;
    }
    // Tab-like capsule and cards.
    int cx = 30;
    // Three 96 px capsule tabs stepping 104 px, leaving 8 px gaps; only the first is selected and
    // tinted pale gold.
    for (bool sel : {true, false, false}) {
        auto* w = new QWidget(window);
        w->setGeometry(cx, 90, 96, 30);
        velkLiquidSurface(w, 10, sel);
        auto* t = label(w, sel ? "Music" : "Shelf", 10, sel ? VelkPalette::paleGold() : VelkPalette::muted(),
                        QFont::DemiBold);
        t->move(36, 8);
        QLabel* icon = new QLabel(w);
        icon->setPixmap(VelkSymbols::pixmap(sel ? "music.note" : "tray.full", 13,
                                            sel ? VelkPalette::paleGold() : VelkPalette::muted(), 2));
        icon->move(16, 8);
        cx += 104;
    }
    cx = 30;
    // Two 54 px capsules stepping 62 px; the selected one comes first.
    for (bool sel : {true, false}) {
        auto* w = new QWidget(window);
        w->setGeometry(cx, 134, 54, 30);
        velkLiquidCapsule(w, sel);
        label(w, "25m", 11, sel ? VelkPalette::paleGold() : VelkPalette::muted(), QFont::Medium)->move(14, 7);
        cx += 62;
    }
    // Two 150 px cards at x = 180 and x = 350; only the first gets true for velkLiquidSurface.
    for (int k = 0; k < 2; ++k) {
        auto* card = new QWidget(window);
        card->setGeometry(180 + k * 170, 134, 150, 86);
        velkLiquidSurface(card, 16, k == 0);
        label(card, k == 0 ? "SHELF" : "FOCUS", 9, VelkPalette::muted(), QFont::Bold)->move(12, 28);
        label(card, k == 0 ? "3 files" : "25:00", 16, VelkPalette::ivory(), QFont::DemiBold)->move(12, 42);
        QLabel* icon = new QLabel(card);
        icon->setPixmap(VelkSymbols::pixmap(k == 0 ? "tray.full.fill" : "timer", 13, VelkPalette::gold(), 2));
        icon->move(12, 9);
    }
    auto* sw1 = new VelkSwitch("Capture", VelkSwitch::Size::small, window);
    sw1->move(30, 236);
    // With no layout, each switch is resized to its sizeHint or it would keep a default size.
    sw1->resize(sw1->sizeHint());
    auto* sw2 = new VelkSwitch("Capture", VelkSwitch::Size::small, window);
    // Checked, so the same switch is shown in both states side by side.
    sw2->setChecked(true);
    sw2->move(130, 236);
    sw2->resize(sw2->sizeHint());
    auto* sw3 = new VelkSwitch("macOS Do Not Disturb", VelkSwitch::Size::mini, window);
    sw3->setFont(VelkFont::system(10, QFont::Medium));
    sw3->setChecked(true);
    sw3->move(230, 238);
    sw3->resize(sw3->sizeHint());

    auto* eq1 = new VelkEqualizer(false, window);
    eq1->setGeometry(30, 280, 16, 14);
    auto* eq2 = new VelkEqualizer(true, window);
    eq2->setGeometry(60, 280, 16, 14);
    auto* eq3 = new VelkEqualizer(true, window);
    eq3->setGeometry(90, 280, 17, 14);

    auto* glyph30 = new QLabel(window);
    glyph30->setPixmap(QIcon(VelkAssets::glyph()).pixmap(QSize(30, 30), 2));
    glyph30->setGeometry(140, 272, 30, 30);
    auto* glyph15 = new QLabel(window);
    glyph15->setPixmap(QIcon(VelkAssets::glyph()).pixmap(QSize(15, 15), 2));
    glyph15->setGeometry(180, 280, 15, 15);
    auto* status = new QLabel(window);
    status->setPixmap(VelkSymbols::tinted(VelkAssets::statusIcon(), QSizeF(18, 18), VelkPalette::ivory(), 2));
    status->setGeometry(210, 278, 18, 18);
    auto* app = new QLabel(window);
    app->setPixmap(QIcon(VelkAssets::applicationIcon()).pixmap(QSize(96, 96), 2));
    app->setGeometry(570, 226, 96, 96);

    auto* sheet = new SymbolSheet(window);
    sheet->setGeometry(8, 340, 690, 600);

    // The animations are pinned to different times, 480 and 700 ms, so the two equalizers show
    // different frames; eq1 is left as built.
    for (auto* a : eq2->findChildren<QAbstractAnimation*>())
        a->setCurrentTime(480);
    for (auto* a : eq3->findChildren<QAbstractAnimation*>())
        a->setCurrentTime(700);
    return window;
}
