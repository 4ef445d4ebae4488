/*
 * Small widgets and helpers shared by the shell surfaces. VelkToneText follows a colour role and
 * keeps its letter spacing only for the scripts that velkTrackable lists. VelkPressable is a
 * button sized by its layout that paints nothing and makes its widget children mouse-transparent.
 * VelkGlyphImage and VelkSurfaceStroke cache what they draw and rebuild it on a change of pixel
 * ratio, size or palette. velkArtworkTile crops artwork to a rounded square at device resolution,
 * and velkMsecsToNextDay gives the delay to the next local midnight.
 */
#include "shell/VelkSurfaceWidgets.h"

#include "controls/VelkAssets.h"
#include "controls/VelkPalette.h"
#include "controls/VelkRoundedShape.h"

#include <QChildEvent>
#include <QEvent>
#include <QIcon>
#include <QLayout>
#include <QPainter>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

// --- VelkToneText ---

bool velkTrackable(const QString& text)
{
    // A single character of any other script, such as Arabic or Devanagari, makes the whole text
    // untracked.
    for (const QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Inherited:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul: break;
        default: return false;
        }
    }
    return true;
}

VelkToneText::VelkToneText(const QFont& font, VelkColourRole colour, QWidget* parent)
    : VelkOneLineText(parent), colour_(colour), tracking_(font.letterSpacing())
{
    setFont(font);
    // Labels take no mouse input, so presses reach the button underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setColor(colour_());
}

void VelkToneText::setColour(VelkColourRole colour)
{
    colour_ = colour;
    setColor(colour_());
}

void VelkToneText::setText(const QString& text)
{
    if (tracking_ != 0) {
        const qreal wanted = velkTrackable(text) ? tracking_ : 0;
        // The spacing is set only when it differs, so repeated texts in one script cause no font
        // change.
        if (font().letterSpacing() != wanted) {
            QFont f = font();
            f.setLetterSpacing(QFont::AbsoluteSpacing, wanted);
            setFont(f);
        }
    }
    VelkOneLineText::setText(text);
}

void VelkToneText::changeEvent(QEvent* event)
{
    VelkOneLineText::changeEvent(event);
    // Calling the role again picks up the palette's new value.
    if (VelkPalette::changedBy(event))
        setColor(colour_());
}

// --- VelkPressable ---

VelkPressable::VelkPressable(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::NoFocus); }

// With no layout, both hints are empty sizes.
QSize VelkPressable::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }

QSize VelkPressable::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }

void VelkPressable::childEvent(QChildEvent* event)
{
    QAbstractButton::childEvent(event);
    // Only widgets added directly to the button are made mouse-transparent.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Draws nothing itself; what shows comes from its children.
void VelkPressable::paintEvent(QPaintEvent*) {}

// --- VelkGlyphImage ---

VelkGlyphImage::VelkGlyphImage(int side, QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    render();
}

void VelkGlyphImage::render()
{
    // Rendered at devicePixelRatioF: a 15-side glyph on a 2× screen becomes a 30 × 30 pixmap with
    // ratio 2.
    pixmap_ = QIcon(VelkAssets::glyph()).pixmap(size(), devicePixelRatioF());
    update();
}

bool VelkGlyphImage::event(QEvent* event)
{
    // It is re-rendered on show or a screen change only when the ratio differs from the cached
    // pixmap's.
    if ((event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal) &&
        pixmap_.devicePixelRatio() != devicePixelRatioF())
        render();
    return QWidget::event(event);
}

void VelkGlyphImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), pixmap_);
}

// --- VelkSurfaceStroke ---

VelkSurfaceStroke::VelkSurfaceStroke(Outline outline, Paint brush, qreal width, QWidget* parent)
    : QWidget(parent), outline_(std::move(outline)), brush_(std::move(brush)), width_(width)
{
    setObjectName(QStringLiteral("surfaceStroke"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    prepare();
}

void VelkSurfaceStroke::prepare()
{
    // The path and the brush are worked out for the whole current rect once per resize or palette
    // change, not on every paint.
    const QRectF bounds(rect());
    path_ = outline_(bounds);
    paint_ = brush_(bounds);
    update();
}

bool VelkSurfaceStroke::event(QEvent* event)
{
    if (event->type() == QEvent::Resize || VelkPalette::changedBy(event))
        prepare();
    return QWidget::event(event);
}

void VelkSurfaceStroke::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(path_, QPen(paint_, width_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

// --- artwork ---

QPixmap velkArtworkTile(const QImage& image, int side, qreal radius, qreal dpr)
{
    // The crop is the centred square on the shorter side; an empty image or a non-positive side
    // gives a null pixmap.
    const int source = std::min(image.width(), image.height());
    if (source <= 0 || side <= 0)
        return {};
    // For a 4000 × 3000 image at side 55 and ratio 2: device is 110, and the square starts at x
    // 500 and is 3000 wide. It is first drawn into 880 × 880, then smoothed down to 110 × 110.
    const int device = int(std::ceil(side * dpr));
    const QRect square((image.width() - source) / 2, (image.height() - source) / 2, source, source);
    // The square is read straight out of the image, never copied whole, and a huge one
    // is first sampled down to eight times the size it is shown at.
    const int reducedSide = std::min(source, 8 * device);
    QImage reduced(reducedSide, reducedSide, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&reduced);
        // Source composition copies the pixels as they are, alpha included, into the uninitialised
        // image.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(reduced.rect(), image, square);
    }
    const QImage scaled = reduced.scaled(device, device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QImage out(device, device, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The radius is scaled by the ratio too, since the clip works in device pixels.
        p.setClipPath(VelkRoundedShape(radius * dpr).path(QRectF(0, 0, device, device)));
        p.drawImage(0, 0, scaled);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(out));
    // With the ratio set, the pixmap draws at side × side logical points.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

int velkMsecsToNextDay(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    // Midnight is taken in the same time zone as the local form of now.
    const QDateTime next(local.date().addDays(1), QTime(0, 0), local.timeZone());
    // The added half second lands the timer just after midnight. The clamp keeps the wait between
    // 1 s and 1 h: at 12:00 it is 3,600,000, and at 23:59:59.800 it is 200 + 500 = 700, raised to
    // 1000.
    return int(std::clamp<qint64>(local.msecsTo(next) + 500, 1000, 3'600'000));
}
