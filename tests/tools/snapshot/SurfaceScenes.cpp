// The live preview and the expanded panel, in the root view that hosts them, over a
// strip of desktop:
//
//   --set tab=TITLE         expanded: the tab shown ("Music", "To-dos", ...; default Music)
//   --set playing=1         music is playing
//   --set title=TEXT --set artist=TEXT   a track (default: none, the card's own lines)
//   --set artwork=sample|WxH|FILE        artwork, as for the pill
//   --set focus=SECONDS --set running=1  the focus time left, and the timer running
//   --set files=N --set events=N         shelf files and calendar events
//   --set pinned=1          the panel is pinned
//   --set scroll=N          expanded: the tab bar scrolled by N points
#include "tools/snapshot/Snapshot.h"

#include "controls/VelkPalette.h"
#include "shell/VelkExpandedBands.h"
#include "shell/VelkExpandedView.h"
#include "shell/VelkPreviewView.h"
#include "shell/VelkRootView.h"
#include "shell/VelkTabBar.h"
#include "store/CalendarFeed.h"
#include "store/FocusSession.h"
#include "store/MediaService.h"
#include "store/VelkStore.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QScrollBar>
#include <cstdio>

namespace {

void applyState(SnapshotContext& context)
{
    VelkStore& store = context.store;
    MediaService& media = store.media();
    const QString title = context.option(QStringLiteral("title"));
    if (!title.isEmpty()) {
        media.setTitle(title);
        media.setArtist(context.option(QStringLiteral("artist"), QStringLiteral("Miles Davis")));
        media.setHasTrack(true);
    }
    media.setIsPlaying(context.flag(QStringLiteral("playing")));
    if (const auto artwork = snapshotArtwork(context.option(QStringLiteral("artwork"))))
        media.setArtwork(*artwork);
    store.focus().setSecondsRemaining(context.number(QStringLiteral("focus"), 1500));
    store.focus().setIsTimerRunning(context.flag(QStringLiteral("running")));
    QList<VelkFile> files;
    for (int i = 0; i < context.number(QStringLiteral("files"), 0); ++i)
        files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/tmp/file%1.pdf").arg(i)));
    store.setFiles(files);
    QList<VelkEvent> events;
    const QDateTime now = context.fakes.clock->now();
    for (int i = 0; i < context.number(QStringLiteral("events"), 0); ++i)
        events.append({QStringLiteral("e%1").arg(i), QStringLiteral("Meeting"), now.addSecs(3600 * (i + 1)),
                       now.addSecs(3600 * (i + 1) + 1800), false, QString()});
    store.calendar().setCalendarEvents(events);
    store.setPinned(context.flag(QStringLiteral("pinned")));
}

// The surface hanging from a strip of desktop, 12 points wider on each side.
QWidget* hang(SnapshotContext& context, QSize surface)
{
    auto* shot = new QWidget;
    shot->resize(surface.width() + 24, surface.height() + 14);
    QPalette palette = shot->palette();
    palette.setColor(QPalette::Window, VelkPalette::lightMode() ? QColor(206, 212, 222) : QColor(52, 60, 76));
    shot->setPalette(palette);
    shot->setAutoFillBackground(true);
    auto* root = new VelkRootView(context.store, shot);
    root->setGeometry(0, 0, shot->width(), surface.height());
    shot->show();
    QCoreApplication::processEvents();
    // Playing, the equalizer is caught mid-bounce rather than at rest.
    for (auto* clock : root->findChildren<QAbstractAnimation*>())
        clock->setCurrentTime(700);
    return shot;
}

} // namespace

VELK_SNAPSHOT_SCENE("preview", "the live preview: playing title artist artwork focus running files events pinned")
{
    applyState(context);
    context.store.setPreview(true);
    return hang(context, VelkPreviewView::previewSize);
}

VELK_SNAPSHOT_SCENE("expanded", "the expanded panel: tab=TITLE scroll=N, and the preview's options")
{
    applyState(context);
    const auto tab = VelkTab::fromRawValue(context.option(QStringLiteral("tab"), QStringLiteral("Music")));
    if (!tab)
        std::fprintf(stderr, "velk_snapshot: no tab \"%s\", showing Music\n",
                     qPrintable(context.option(QStringLiteral("tab"))));
    context.store.showTab(tab.value_or(VelkTab::media));
    QWidget* shot = hang(context, VelkExpandedView::panelSize);
    if (auto* bar = shot->findChild<VelkTabBar*>())
        bar->horizontalScrollBar()->setValue(
            context.number(QStringLiteral("scroll"), bar->horizontalScrollBar()->value()));
    return shot;
}
