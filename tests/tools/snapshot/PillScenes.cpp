// The compact pill, in the root view that hosts it, for a chosen state:
//
//   --set notch=186x38      a screen with a notch of that size (default: none)
//   --set activities=music,focus,downloads:2,shelf:3,tasks:1,calendar:1
//   --set playing=1         music is playing (default: paused)
//   --set title=TEXT        the track title (default "Blue in Green")
//   --set artwork=sample|WxH|FILE   artwork: a drawn sample, a drawn image of that size, or a file
//   --set focus=SECONDS     the focus time left (default 1500)
//   --set desk=1            on a strip of desktop, to see the outline's corners
#include "tools/snapshot/Snapshot.h"

#include "shell/VelkRootView.h"
#include "store/CalendarFeed.h"
#include "store/DownloadsListing.h"
#include "store/FocusSession.h"
#include "store/MediaService.h"
#include "store/VelkStore.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>
#include <cstdio>

namespace {

// Puts the store into the state the options name.
void applyActivities(SnapshotContext& context)
{
    VelkStore& store = context.store;
    const QDateTime now = context.fakes.clock->now();
    for (const QString& item :
         context.option(QStringLiteral("activities")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString kind = item.section(QLatin1Char(':'), 0, 0).trimmed();
        const int n = std::max(1, item.section(QLatin1Char(':'), 1).toInt());
        if (kind == QLatin1String("music")) {
            store.media().setHasTrack(true);
        } else if (kind == QLatin1String("focus")) {
            store.focus().setIsTimerRunning(true);
        } else if (kind == QLatin1String("downloads")) {
            QList<VelkDownload> downloads;
            for (int i = 0; i < n; ++i)
                downloads.append(
                    {QStringLiteral("/tmp/d%1.part").arg(i), QStringLiteral("d%1.part").arg(i), now, true});
            store.downloadsListing().setDownloads(downloads);
        } else if (kind == QLatin1String("shelf")) {
            QList<VelkFile> files;
            for (int i = 0; i < n; ++i)
                files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/tmp/file%1.pdf").arg(i)));
            store.setFiles(files);
        } else if (kind == QLatin1String("tasks")) {
            QList<VelkTask> tasks;
            for (int i = 0; i < n; ++i)
                tasks.append({QUuid::createUuid(), QStringLiteral("To-do %1").arg(i), false});
            store.setTasks(tasks);
        } else if (kind == QLatin1String("calendar")) {
            QList<VelkEvent> events;
            for (int i = 0; i < n; ++i) {
                const QDateTime start = now.addSecs(600 + 60 * i);
                events.append({QStringLiteral("e%1").arg(i), QStringLiteral("Meeting"), start, start.addSecs(1800),
                               false, QString()});
            }
            store.calendar().setCalendarEvents(events);
        } else {
            std::fprintf(stderr, "velk_snapshot: unknown activity \"%s\"\n", qPrintable(kind));
        }
    }
}

} // namespace

QImage snapshotSampleArtwork(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(214, 92, 60));
    g.setColorAt(1, QColor(40, 70, 150));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(245, 210, 120));
    p.setPen(Qt::NoPen);
    const qreal r = std::min(size.width(), size.height()) / 3.0;
    p.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), r, r);
    return image;
}

std::optional<QSize> snapshotSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false, okH = false;
    const int w = parts.value(0).toInt(&okW), h = parts.value(1).toInt(&okH);
    if (parts.size() != 2 || !okW || !okH || w <= 0 || h <= 0)
        return std::nullopt;
    return QSize(w, h);
}

std::optional<QImage> snapshotArtwork(const QString& option)
{
    if (option == QLatin1String("sample"))
        return snapshotSampleArtwork(QSize(600, 600));
    if (const auto size = snapshotSize(option))
        return snapshotSampleArtwork(*size);
    if (!option.isEmpty())
        return QImage(option);
    return std::nullopt;
}

VELK_SNAPSHOT_SCENE("pill",
                    "the compact pill: notch=WxH activities=music,focus,shelf:3 playing title artwork focus desk")
{
    VelkStore& store = context.store;
    MediaService& media = store.media();
    if (const auto notch = snapshotSize(context.option(QStringLiteral("notch"))))
        store.setNativeNotchSize(QSizeF(*notch));
    store.focus().setSecondsRemaining(context.number(QStringLiteral("focus"), 1500));
    media.setTitle(context.option(QStringLiteral("title"), QStringLiteral("Blue in Green")));
    media.setIsPlaying(context.flag(QStringLiteral("playing")));
    if (const auto artwork = snapshotArtwork(context.option(QStringLiteral("artwork"))))
        media.setArtwork(*artwork);
    applyActivities(context);

    const QSize pill(int(std::ceil(store.compactSize().width())), int(std::ceil(store.compactSize().height())));
    QWidget* shot = nullptr;
    VelkRootView* root = nullptr;
    if (!context.flag(QStringLiteral("desk"))) {
        shot = root = new VelkRootView(store);
        root->resize(pill);
    } else {
        // A strip of desktop under the top edge of the screen, the pill hanging from it.
        shot = new QWidget;
        shot->resize(pill.width() + 48, pill.height() + 20);
        QPalette palette = shot->palette();
        palette.setColor(QPalette::Window, store.isLight() ? QColor(206, 212, 222) : QColor(52, 60, 76));
        shot->setPalette(palette);
        shot->setAutoFillBackground(true);
        root = new VelkRootView(store, shot);
        root->setGeometry(0, 0, shot->width(), pill.height());
    }
    // Playing, the equalizer is caught mid-bounce rather than at rest.
    if (media.isPlaying()) {
        shot->show();
        QCoreApplication::processEvents();
        for (auto* clock : root->findChildren<QAbstractAnimation*>())
            clock->setCurrentTime(700);
    }
    return shot;
}
