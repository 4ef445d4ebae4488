// The Music, Shelf, Clipboard and Notes tabs, each at the tab view's 640 × 263 on the
// expanded panel's backdrop, in the states set by the options.
#include "tools/snapshot/Snapshot.h"

#include "controls/VelkLiquidBackdrop.h"
#include "controls/VelkPalette.h"
#include "store/MediaService.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "tabs/VelkClipboardView.h"
#include "tabs/VelkMusicView.h"
#include "tabs/VelkNotesView.h"
#include "tabs/VelkShelfView.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadialGradient>

namespace {

// The panel's padding around the tab view: 22 at the sides, 14 above, 10 below.
QWidget* onBackdrop(QWidget* view)
{
    // 684×287: the 640×263 tab view plus 22 on each side and 14 + 10 above and below.
    auto* window = new QWidget;
    window->resize(640 + 44, 263 + 24);
    window->setLayoutDirection(VelkLanguage::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    QPalette wp = window->palette();
    wp.setColor(QPalette::Window, VelkPalette::lightMode() ? QColor(200, 205, 214) : QColor(38, 44, 58));
    window->setPalette(wp);
    window->setAutoFillBackground(true);
    // The backdrop's outline is the whole rectangle it is given. Being created first, it sits
    // under the view added afterwards.
    auto* backdrop = new VelkLiquidBackdrop(
        [](const QRectF& r) {
            QPainterPath path;
            path.addRect(r);
            return path;
        },
        VelkPalette::lightMode(), window);
    backdrop->setGeometry(window->rect());
    // The window takes ownership of the view, so the scene returns only the window.
    view->setParent(window);
    view->setGeometry(22, 14, 640, 263);
    return window;
}

// A sky gradient, a sun glow and a dark ground band, all scaled to the size. For 600×600 the glow
// is centred at (300, 372) with radius 132, and the ground starts at y = 432; the band's height
// runs past the image and is clipped.
QImage artwork(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(34, 60, 110));
    sky.setColorAt(1, QColor(220, 120, 80));
    p.fillRect(image.rect(), sky);
    QRadialGradient sun(width * 0.5, height * 0.62, height * 0.22);
    sun.setColorAt(0, QColor(255, 230, 170));
    sun.setColorAt(1, QColor(255, 180, 90, 0));
    p.fillRect(image.rect(), sun);
    p.setBrush(QColor(20, 24, 40));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(0, height * 0.72, width, height));
    return image;
}

} // namespace

VELK_SNAPSHOT_SCENE(
    "tab:music", "Music tab; --set state=playing|paused|none, artwork=square|wide|none, album=0, long=1, player=NAME")
{
    MediaService& media = context.store.media();
    // The default is "playing"; "none" leaves the media service untouched, so the view shows no
    // track.
    const QString state = context.option(QStringLiteral("state"), QStringLiteral("playing"));
    if (state != QLatin1String("none")) {
        media.setTitle(
            context.flag(QStringLiteral("long"))
                ? QStringLiteral("Variations on a Theme That Goes On Far Longer Than Any Title Should Reasonably Go")
                : QStringLiteral("Midnight Harbour"));
        media.setArtist(QStringLiteral("The Quiet Tides"));
        // The album is on unless the option is exactly "0"; a missing option counts as "1".
        media.setAlbum(context.option(QStringLiteral("album"), QStringLiteral("1")) == QLatin1String("0")
                           ? QString()
                           : QStringLiteral("Songs for Slow Rivers"));
        media.setIsPlaying(state == QLatin1String("playing"));
        media.setPlayerName(context.option(QStringLiteral("player"), QStringLiteral("Now Playing")));
        media.setHasTrack(true);
        // Any value other than "square" or "wide", such as "none", sets no artwork.
        const QString art = context.option(QStringLiteral("artwork"), QStringLiteral("square"));
        if (art == QLatin1String("square"))
            media.setArtwork(artwork(600, 600));
        else if (art == QLatin1String("wide"))
            media.setArtwork(artwork(900, 400));
    }
    return onBackdrop(new VelkMusicView(media));
}

// The files are made for real under the temporary home's Documents, so the shelf finds them on
// disk.
VELK_SNAPSHOT_SCENE("tab:shelf",
                    "Shelf tab; --set files=N (6), receiving=1, odd=1 (missing, long and line-break names)")
{
    const QStringList names{QStringLiteral("Quarterly report.pdf"),
                            QStringLiteral("Holiday.jpg"),
                            QStringLiteral("notes.txt"),
                            QStringLiteral("Projects"),
                            QStringLiteral("budget.ods"),
                            QStringLiteral("song.mp3"),
                            QStringLiteral("archive.zip"),
                            QStringLiteral("index.html"),
                            QStringLiteral("slides.odp"),
                            QStringLiteral("clip.mp4")};
    QList<VelkFile> files;
    const int count = context.number(QStringLiteral("files"), 6);
    const QDir home(context.home);
    for (int i = 0; i < count; ++i) {
        // Past the ten names, files are numbered: the eleventh is "file 10.txt".
        const QString name = i < names.size() ? names[i] : QStringLiteral("file %1.txt").arg(i);
        const QString path = home.filePath(QStringLiteral("Documents/") + name);
        // The parent folder must exist before the file or folder is created.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // "Projects" becomes a folder; every other name becomes a file, with "text" in `.txt`
        // files and nothing in the rest.
        if (name == QLatin1String("Projects")) {
            QDir().mkpath(path);
        } else {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(name.endsWith(QLatin1String(".txt")) ? "text" : "");
        }
        files << VelkFile(QUuid::createUuid(), path);
    }
    // None of these four paths is created on disk. Each is prepended, so the list starts with the
    // Arabic name, then the long name, the two-line name and "gone away.pdf".
    if (context.flag(QStringLiteral("odd"))) {
        files.prepend(VelkFile(QUuid::createUuid(), home.filePath(QStringLiteral("gone away.pdf"))));
        files.prepend(VelkFile(QUuid::createUuid(), home.filePath(QStringLiteral("two\nlines.txt"))));
        files.prepend(VelkFile(QUuid::createUuid(),
                               home.filePath(QStringLiteral("A very long file name that goes on and on.pdf"))));
        files.prepend(VelkFile(QUuid::createUuid(), home.filePath(QStringLiteral("تقرير الربع الأول.pdf"))));
    }
    // At most 30 entries reach the store: with files=30 and odd=1, the last four generated files
    // are dropped.
    context.store.setFiles(files.mid(0, 30));
    context.store.setIsReceivingFiles(context.flag(QStringLiteral("receiving")));
    return onBackdrop(new VelkShelfView(context.store));
}

VELK_SNAPSHOT_SCENE("tab:clipboard", "Clipboard tab; --set capture=0|1 (1), items=N (5), long=1")
{
    // Capture is on for any value but "0", including when the option is absent.
    context.store.setClipboardEnabled(context.option(QStringLiteral("capture"), QStringLiteral("1")) !=
                                      QLatin1String("0"));
    const QStringList samples{
        QStringLiteral("https://example.org/articles/2024/quiet-rivers"),
        QStringLiteral("Meeting moved to Thursday 14:00, room 3B. Bring the printed agenda and the budget figures "
                       "for the second quarter, and the notes from last week's review."),
        QStringLiteral("ssh deploy@staging.example.org"),
        QStringLiteral("first line\nsecond line\nthird line"),
        QStringLiteral("مرحبا بالعالم"),
        QStringLiteral("42"),
    };
    QStringList items;
    const int count = context.number(QStringLiteral("items"), 5);
    // The default of 5 stops before "42". From the seventh item on, the text is "Copied text 6",
    // "Copied text 7", and so on.
    for (int i = 0; i < count; ++i)
        items << (i < samples.size() ? samples[i] : QStringLiteral("Copied text %1").arg(i));
    if (context.flag(QStringLiteral("long"))) {
        // Two extremes, in this order at the top: a 4,000-word line, then 40 empty lines.
        items.prepend(QString(40, u'\n'));
        items.prepend(QString(QStringLiteral("word ")).repeated(3999) + QStringLiteral("last"));
    }
    // As on the shelf, at most 30 items are passed to the store.
    context.store.setClipboardItems(items.mid(0, 30));
    return onBackdrop(new VelkClipboardView(context.store));
}

VELK_SNAPSHOT_SCENE("tab:notes", "Notes tab; --set text=empty|short|long (short), focus=1")
{
    // "empty", or any value other than "short" and "long", sets no note.
    const QString text = context.option(QStringLiteral("text"), QStringLiteral("short"));
    if (text == QLatin1String("short")) {
        context.store.setNote(
            QStringLiteral("Ideas for the weekend\n- fix the bike's back brake\n- call Ana about Sunday\n"
                           "- try the new bakery on the corner"));
    } else if (text == QLatin1String("long")) {
        QString note;
        // Sixty numbered lines, more than the editor shows at once.
        for (int i = 1; i <= 60; ++i)
            note += QStringLiteral("Line %1 of a note longer than the editor is tall.\n").arg(i);
        context.store.setNote(note);
    }
    auto* view = new VelkNotesView(context.store);
    // The editor has focus before the window is shown.
    if (context.flag(QStringLiteral("focus")))
        view->editor()->setFocus();
    return onBackdrop(view);
}
