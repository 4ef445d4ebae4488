/*
 * Maps the symbol names views use to built-in SVG resources and renders them as tinted pixmaps.
 * names, contains and resourcePath all read one static table; pixmap resolves a name to a path and
 * hands it to tinted, which renders at device pixel size, replaces the colour and keeps the result
 * in QPixmapCache. paint first rounds the box's shorter side and its position to device pixels, so
 * the cached pixmap lands one pixel per pixel.
 */
#include "controls/VelkSymbols.h"

#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <cmath>

namespace {

// Name → file in Resources/symbols/ (Material Symbols, rounded; "-fill" files for the
// ".fill" names). This table is the one place that decides which file a name draws.
const QHash<QString, QString>& table()
{
    // A function-local static, built once on first use and shared by every lookup.
    static const QHash<QString, QString> files{
        {QStringLiteral("arrow.clockwise"), QStringLiteral("refresh")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("replay")},
        {QStringLiteral("arrow.down"), QStringLiteral("arrow_downward")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("arrow_circle_down")},
        {QStringLiteral("arrow.up.right"), QStringLiteral("arrow_outward")},
        {QStringLiteral("backward.end.fill"), QStringLiteral("skip_previous-fill")},
        {QStringLiteral("calendar"), QStringLiteral("calendar_month")},
        {QStringLiteral("calendar.badge.clock"), QStringLiteral("calendar_clock")},
        {QStringLiteral("calendar.badge.plus"), QStringLiteral("calendar_add_on")},
        {QStringLiteral("camera"), QStringLiteral("photo_camera")},
        {QStringLiteral("camera.slash"), QStringLiteral("no_photography")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("check_circle")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check_circle-fill")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron_left")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron_right")},
        {QStringLiteral("chevron.up"), QStringLiteral("keyboard_arrow_up")},
        {QStringLiteral("circle"), QStringLiteral("circle")},
        {QStringLiteral("circle.dashed"), QStringLiteral("filter_tilt_shift")},
        {QStringLiteral("circle.dotted"), QStringLiteral("pending")},
        {QStringLiteral("circle.hexagongrid"), QStringLiteral("hive")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("content_paste")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("content_copy")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("forward.end.fill"), QStringLiteral("skip_next-fill")},
        {QStringLiteral("gearshape"), QStringLiteral("settings")},
        {QStringLiteral("hand.raised"), QStringLiteral("back_hand")},
        {QStringLiteral("info.circle"), QStringLiteral("info")},
        {QStringLiteral("mappin"), QStringLiteral("location_on")},
        {QStringLiteral("moon.zzz.fill"), QStringLiteral("moon_stars-fill")},
        {QStringLiteral("music.note"), QStringLiteral("music_note")},
        {QStringLiteral("note.text"), QStringLiteral("sticky_note_2")},
        {QStringLiteral("pause.fill"), QStringLiteral("pause-fill")},
        {QStringLiteral("pin"), QStringLiteral("keep")},
        {QStringLiteral("pin.fill"), QStringLiteral("keep-fill")},
        {QStringLiteral("play.fill"), QStringLiteral("play_arrow-fill")},
        {QStringLiteral("plus"), QStringLiteral("add")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("grid_view")},
        {QStringLiteral("timer"), QStringLiteral("timer")},
        {QStringLiteral("trash"), QStringLiteral("delete")},
        {QStringLiteral("tray"), QStringLiteral("inbox")},
        {QStringLiteral("tray.full"), QStringLiteral("inbox_text")},
        {QStringLiteral("tray.full.fill"), QStringLiteral("inbox_text-fill")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("move_to_inbox")},
        {QStringLiteral("tray.and.arrow.down.fill"), QStringLiteral("move_to_inbox-fill")},
        {QStringLiteral("video.badge.waveform"), QStringLiteral("video_camera_front")},
        {QStringLiteral("waveform"), QStringLiteral("graphic_eq")},
        {QStringLiteral("xmark"), QStringLiteral("close")},
    };
    return files;
}

// Rounds to whole device pixels, so an edge of the symbol never falls between two.
qreal snap(qreal logical, qreal dpr) { return std::round(logical * dpr) / dpr; }

} // namespace

QStringList VelkSymbols::names()
{
    // Hash keys come out in no fixed order; sorting gives a stable alphabetical list.
    QStringList names = table().keys();
    names.sort();
    return names;
}

bool VelkSymbols::contains(const QString& name) { return table().contains(name); }

QString VelkSymbols::resourcePath(const QString& name)
{
    // One lookup; a missing name gives an empty path, which pixmap treats as no icon.
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return {};
    // For example "xmark" gives ":/symbols/close.svg".
    return QStringLiteral(":/symbols/") + *it + QStringLiteral(".svg");
}

qreal VelkSymbols::side(qreal fontPixelSize)
{
    // The icons leave a sixth of their square empty around the glyph; this makes the
    // glyph about as tall as the text it stands in.
    return std::round(fontPixelSize * 1.2);
}

QPixmap VelkSymbols::pixmap(const QString& name, qreal side, const QColor& color, qreal devicePixelRatio)
{
    const QString path = resourcePath(name);
    if (path.isEmpty())
        return {};
    return tinted(path, QSizeF(side, side), color, devicePixelRatio);
}

void VelkSymbols::paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color)
{
    if (!contains(name) || box.isEmpty())
        return;
    // A painter with no device is treated as ratio 1.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A 20 × 17 box at ratio 1.5 gives round(25.5) / 1.5 = 17.33 logical pixels, exactly 26 device
    // pixels.
    const qreal s = snap(std::min(box.width(), box.height()), dpr);
    const QPixmap pm = pixmap(name, s, color, dpr);
    if (pm.isNull())
        return;
    // The top-left is snapped too, so the pixmap's pixels line up with the device's.
    const QPointF topLeft(snap(box.center().x() - s / 2, dpr), snap(box.center().y() - s / 2, dpr));
    painter.drawPixmap(topLeft, pm);
}

QPixmap VelkSymbols::tinted(const QString& svgPath, const QSizeF& size, const QColor& color, qreal devicePixelRatio)
{
    // The 0.001 keeps a size already whole in device pixels, such as 17.33 × 1.5 carrying floating
    // error just above 26, from rounding up to 27.
    const QSize device(int(std::ceil(size.width() * devicePixelRatio - 0.001)),
                       int(std::ceil(size.height() * devicePixelRatio - 0.001)));
    // A zero or negative size gives a null pixmap before any cache or file work.
    if (device.isEmpty())
        return {};
    // The key holds everything that changes the output; HexArgb keeps the same colour at different
    // opacities apart, and the path rather than a name lets tinted callers share entries with
    // pixmap.
    const QString key = QStringLiteral("velk-tinted:%1:%2x%3:%4:%5")
                            .arg(svgPath)
                            .arg(device.width())
                            .arg(device.height())
                            .arg(color.name(QColor::HexArgb))
                            .arg(devicePixelRatio);
    QPixmap pm;
    // The cache may evict entries; a miss only means rendering again.
    if (QPixmapCache::find(key, &pm))
        return pm;

    QSvgRenderer renderer(svgPath);
    // A missing or unreadable file returns null without caching, so each call tries again.
    if (!renderer.isValid())
        return {};
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent so pixels outside the glyph stay clear after the tint.
    image.fill(Qt::transparent);
    {
        // The painter lives in this block so it has finished with the image before the image
        // becomes a pixmap.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(device)));
        // Keep the icon's coverage, take the colour (and its opacity) from `color`.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    pm = QPixmap::fromImage(std::move(image));
    // With the ratio set, the pixmap measures the requested logical size when drawn.
    pm.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pm);
    return pm;
}
