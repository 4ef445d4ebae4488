/*
 * Builds the Music tab: a rounded artwork square on the leading side and a column with a heading,
 * the track's lines, three transport buttons, an equalizer and a caption. The constructor connects
 * the buttons to the media service's commands and has a refresh coalescer watch six service
 * signals, so refresh() runs again after changes and reads every shown value back from the
 * service. The square renders itself into a pixmap when its artwork's cache key, the palette, the
 * direction or the pixel ratio changes. Its drop shadow lies outside the square, so the view
 * paints it from a blurred image cached per pixel ratio and direction, and fitColumn reruns after
 * each refresh and resize so the column can grow past its base height.
 */
#include "tabs/VelkMusicView.h"

#include "controls/VelkClampedText.h"
#include "controls/VelkDot.h"
#include "controls/VelkEqualizer.h"
#include "controls/VelkFont.h"
#include "controls/VelkPalette.h"
#include "controls/VelkRoundedShape.h"
#include "controls/VelkSymbols.h"
#include "store/MediaService.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Shared by the shadow mask and the square's clip, so the shadow keeps the square's outline.
constexpr qreal kCornerRadius = 22;
// The shadow under the square: bronze at 25 %, blurred by 18 and dropped by 8.
constexpr qreal kShadowBlur = 18;
constexpr qreal kShadowDrop = 8;
// Each of the three box passes reaches kShadowBlur / 2 = 9 points, so the alpha spreads at most 27
// points past the square, inside this margin; the drop is added only where the image is drawn.
constexpr int kShadowMargin = 28; // room for the blur around the square
// The column's base maximum height; fitColumn raises it when the texts need more.
constexpr int kColumnHeight = 202;

// Three box blurs of the alpha channel in each direction come close to a Gaussian
// with a standard deviation of half the blur radius.
void blurAlpha(QImage& image, int radius)
{
    const int w = image.width(), h = image.height();
    // Sized to the longer side so one buffer serves both the horizontal and the vertical passes.
    std::vector<int> line(size_t(std::max(w, h)));
    // For each of `count` lines of `length` pixels, a sliding sum over 2 × radius + 1 samples,
    // with samples beyond either end read as the end value.
    const auto pass = [&](int length, int count, auto at) {
        for (int c = 0; c < count; ++c) {
            // The line's alpha is copied first because the loop below overwrites the pixels in
            // place.
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = qAlpha(at(c, i));
            int sum = 0;
            // The first window is centred on pixel 0; with radius 9 its nine samples left of the
            // line all read pixel 0.
            for (int i = -radius; i <= radius; ++i)
                sum += line[size_t(std::clamp(i, 0, length - 1))];
            for (int i = 0; i < length; ++i) {
                // With radius 9 the divisor is 19: a window of 19 opaque samples gives 255, one of
                // 10 opaque and 9 clear gives 134.
                const int a = sum / (2 * radius + 1);
                QRgb& px = at(c, i);
                // Colour is dropped here; only the alpha survives, and shadowImage tints it
                // afterwards.
                px = qRgba(0, 0, 0, a);
                // Slides the window one step: the sample entering at i + radius + 1 is added and
                // the one leaving at i − radius is taken off, both clamped to the line.
                sum += line[size_t(std::min(i + radius + 1, length - 1))] - line[size_t(std::max(i - radius, 0))];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        // The accessors return references so the pass writes straight into the image; both treat
        // each pixel as a 32-bit QRgb, so the image must be in a 32-bit format.
        pass(w, h, [&](int row, int x) -> QRgb& { return reinterpret_cast<QRgb*>(image.scanLine(row))[x]; });
        pass(h, w, [&](int column, int y) -> QRgb& { return reinterpret_cast<QRgb*>(image.scanLine(y))[column]; });
    }
}

// The blurred shape once per device pixel ratio and direction; it never changes with
// the appearance. The square stands at the view's leading edge, where the view's
// bounds cut the shadow: it fades out towards that edge instead of ending in a line.
const QImage& shadowImage(qreal dpr, Qt::LayoutDirection direction)
{
    // Slot 1 holds the right-to-left image; a slot is rebuilt only when its stored pixel ratio
    // differs from the one asked for.
    static QImage cached[2];
    QImage& slot = cached[direction == Qt::RightToLeft ? 1 : 0];
    if (!slot.isNull() && slot.devicePixelRatio() == dpr)
        return slot;
    const int side = VelkMusicView::artworkSide + 2 * kShadowMargin;
    // In device pixels: 197 + 2 × 28 = 253 points a side, 506 pixels at ratio 2.
    QImage mask(QSize(side, side) * dpr, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        // Scaled so the rounded square is laid out in points.
        p.scale(dpr, dpr);
        p.fillPath(
            VelkRoundedShape(kCornerRadius)
                .path(QRectF(kShadowMargin, kShadowMargin, VelkMusicView::artworkSide, VelkMusicView::artworkSide)),
            Qt::black);
    }
    // The blur radius is given in device pixels: 9 points become 18 pixels at ratio 2.
    blurAlpha(mask, int(std::round(kShadowBlur / 2 * dpr)));
    const int edge = int(std::round(kShadowMargin * dpr));
    const int fade = int(std::round(kShadowBlur * dpr));
    for (int y = 0; y < mask.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < edge + fade; ++x) {
            // Columns left of the margin are cleared and the next `fade` columns rise linearly; at
            // ratio 1, x = 37 keeps 9 / 18, half its alpha.
            const int a = x < edge ? 0 : qAlpha(row[x]) * (x - edge) / fade;
            row[x] = qRgba(0, 0, 0, a);
        }
    }
    // Mirrored after the fade, so for right-to-left the fading side is the right one.
    if (direction == Qt::RightToLeft)
        mask = mask.mirrored(true, false);
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, mask);
        // SourceIn keeps the mask's alpha and takes the fill's colour, so each pixel becomes
        // bronze at 25 % scaled by the mask.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), VelkPalette::withOpacity(VelkPalette::bronze(), 0.25));
    }
    // With the ratio set, drawImage places the image in points at the view's coordinates.
    tinted.setDevicePixelRatio(dpr);
    slot = tinted;
    return slot;
}

} // namespace

// The rounded square: a gradient, then the artwork filling it or the placeholder rings
// with the note, clipped to the rounded outline and edged by a faint line. Rendered
// whenever the artwork, the appearance or the direction changes.
class VelkMusicView::Artwork : public QWidget {
public:
    explicit Artwork(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("artwork"));
        setFixedSize(artworkSide, artworkSide);
        // Clicks on the square go through to whatever lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setArtwork(const std::optional<QImage>& artwork)
    {
        // Copies of the same image share a cache key; 0 stands for no artwork.
        const qint64 key = artwork ? artwork->cacheKey() : 0;
        // rendered_ makes the first call render even when the key matches the initial 0.
        if (rendered_ && key == artworkKey_)
            return;
        artwork_ = artwork;
        artworkKey_ = key;
        render();
    }
    // An artwork that is present but null still gets the placeholder.
    bool showsArtwork() const { return artwork_.has_value() && !artwork_->isNull(); }

protected:
    bool event(QEvent* event) override
    {
        // A show or screen change only re-renders when the pixmap was built for another pixel
        // ratio than the widget's current one.
        if (VelkPalette::changedBy(event) || event->type() == QEvent::LayoutDirectionChange ||
            ((event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal) &&
             pixmap_.devicePixelRatio() != devicePixelRatioF()))
            render();
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The pixmap carries the ratio it was rendered at, so drawing it at the origin covers the
        // whole widget.
        p.drawPixmap(0, 0, pixmap_);
    }

private:
    void render()
    {
        rendered_ = true;
        const qreal dpr = devicePixelRatioF();
        const QRectF square(0, 0, artworkSide, artworkSide);
        // Built in device pixels so the artwork and the gradient are not upscaled on dense
        // screens.
        QImage content(QSize(artworkSide, artworkSide) * dpr, QImage::Format_ARGB32_Premultiplied);
        content.setDevicePixelRatio(dpr);
        content.fill(Qt::transparent);
        {
            QPainter p(&content);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // From the top leading corner to the bottom trailing one.
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            QLinearGradient gradient(rtl ? square.topRight() : square.topLeft(),
                                     rtl ? square.bottomLeft() : square.bottomRight());
            gradient.setColorAt(0, VelkPalette::withOpacity(VelkPalette::bronze(), 0.52));
            gradient.setColorAt(0.5, VelkPalette::panel());
            gradient.setColorAt(1, VelkPalette::withOpacity(VelkPalette::gold(), 0.24));
            p.fillRect(square, gradient);
            if (showsArtwork()) {
                // Filled, the overflowing sides cut.
                const QImage scaled = artwork_->scaled(QSize(artworkSide, artworkSide) * dpr,
                                                       Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                // Half the overflow in points: a 400 × 300 picture at ratio 1 scales to about 263
                // × 197, so it is drawn 33 points to the left and centred.
                const QPointF offset((scaled.width() / dpr - artworkSide) / 2,
                                     (scaled.height() / dpr - artworkSide) / 2);
                QImage placed = scaled;
                // Setting the ratio makes drawImage measure the scaled picture in points, matching
                // the offset above.
                placed.setDevicePixelRatio(dpr);
                p.drawImage(-offset, placed);
            } else {
                // Placeholder: a thin ring of radius 39, a thick ring of radius 25 and the note
                // symbol, all centred.
                const QPointF c = square.center();
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(VelkPalette::withOpacity(VelkPalette::paleGold(), 0.6), 1.5));
                p.drawEllipse(c, 39, 39);
                p.setPen(QPen(VelkPalette::withOpacity(VelkPalette::gold(), 0.3), 8));
                p.drawEllipse(c, 25, 25);
                const qreal s = VelkSymbols::side(24);
                VelkSymbols::paint(p, QStringLiteral("music.note"), QRectF(c.x() - s / 2, c.y() - s / 2, s, s),
                                   VelkPalette::paleGoldInk());
            }
        }
        // Clipped to the rounded outline with smooth edges, then outlined.
        QImage clipped(content.size(), QImage::Format_ARGB32_Premultiplied);
        clipped.setDevicePixelRatio(dpr);
        clipped.fill(Qt::transparent);
        {
            QPainter p(&clipped);
            p.setRenderHint(QPainter::Antialiasing);
            // The outline is painted first so SourceIn below keeps the content only where the
            // outline's antialiased alpha is.
            p.fillPath(VelkRoundedShape(kCornerRadius).path(square), Qt::black);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.drawImage(0, 0, content);
            // Back to normal blending so the edge line lies over the clipped content.
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setPen(QPen(VelkPalette::withOpacity(VelkPalette::contrast(), 0.08), 1));
            p.setBrush(Qt::NoBrush);
            // Inset by half a point, with the radius reduced by the same half, so the 1-wide line
            // falls inside the square and stays concentric with its corners.
            p.drawPath(VelkRoundedShape(kCornerRadius - 0.5).path(square.adjusted(0.5, 0.5, -0.5, -0.5)));
        }
        pixmap_ = QPixmap::fromImage(std::move(clipped));
        // Repaints with the new pixmap.
        update();
    }

    std::optional<QImage> artwork_;
    qint64 artworkKey_ = 0;
    bool rendered_ = false;
    QPixmap pixmap_;
};

VelkMusicView::VelkMusicView(MediaService& media, QWidget* parent)
    : QWidget(parent), media_(media), refresh_(new RefreshCoalescer([this] { refresh(); }, this))
{
    // Colours are passed as functions rather than fixed values.
    const auto ivory = [] { return VelkPalette::ivory(); };
    const auto muted = [] { return VelkPalette::muted(); };
    const auto faintMuted = [] { return VelkPalette::withOpacity(VelkPalette::muted(), 0.7); };

    artwork_ = new Artwork(this);

    auto* column = new QWidget(this);
    column_ = column;
    column->setObjectName(QStringLiteral("textColumn"));
    column->setMaximumHeight(kColumnHeight);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(6);
    dot_ = new VelkDot(5, muted, column);
    dot_->setObjectName(QStringLiteral("dot"));
    // The heading and every line below but the title are clamped to one line; the title may take
    // two.
    heading_ = new VelkClampedText(
        VelkFont::system(10, QFont::Bold, 2), [] { return VelkPalette::goldInk(); }, 1, column);
    heading_->setObjectName(QStringLiteral("heading"));
    headingRow->addWidget(dot_, 0, Qt::AlignVCenter);
    headingRow->addWidget(heading_, 1);
    stack->addLayout(headingRow);

    title_ = new VelkClampedText(VelkFont::system(22, QFont::DemiBold), ivory, 2, column);
    title_->setObjectName(QStringLiteral("title"));
    stack->addWidget(title_);
    artist_ = new VelkClampedText(VelkFont::system(13), muted, 1, column);
    artist_->setObjectName(QStringLiteral("artist"));
    stack->addWidget(artist_);
    album_ = new VelkClampedText(VelkFont::system(11), faintMuted, 1, column);
    album_->setObjectName(QStringLiteral("album"));
    stack->addWidget(album_);
    // At least 8 between the texts and the controls; the rest of the column's height.
    stack->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* controls = new QHBoxLayout;
    controls->setSpacing(12);
    // Each transport button is a fixed square of `box` points with the arrow cursor.
    const auto transport = [column](const QString& symbol, int pixelSize, VelkColourRole colour, int box,
                                    const QString& name) {
        auto* button = new VelkSymbolButton(symbol, pixelSize, colour, column);
        button->setFixedSize(box, box);
        button->setCursor(Qt::ArrowCursor);
        button->setObjectName(name);
        return button;
    };
    previous_ = transport(QStringLiteral("backward.end.fill"), 17, ivory, 38, QStringLiteral("previous"));
    // The play button's symbol is drawn in the base colour on a pale gold circle, and is larger
    // than the other two.
    play_ = transport(playSymbol(false), 18, &VelkPalette::base, 49, QStringLiteral("playPause"));
    play_->setCircle(&VelkPalette::paleGold);
    next_ = transport(QStringLiteral("forward.end.fill"), 17, ivory, 38, QStringLiteral("next"));
    equalizer_ = new VelkEqualizer(false, column);
    equalizer_->setObjectName(QStringLiteral("equalizer"));
    equalizer_->setFixedSize(equalizer_->sizeHint().width(), 20);
    controls->addWidget(previous_);
    controls->addWidget(play_);
    controls->addWidget(next_);
    // The stretch pushes the equalizer to the trailing end of the row.
    controls->addStretch(1);
    controls->addWidget(equalizer_);
    stack->addLayout(controls);

    caption_ = new VelkClampedText(VelkFont::system(10), faintMuted, 1, column);
    caption_->setObjectName(QStringLiteral("caption"));
    stack->addWidget(caption_);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(24);
    root->addWidget(artwork_);
    // Only the column stretches; the square keeps its fixed size.
    root->addWidget(column, 1);

    connect(previous_, &QAbstractButton::clicked, this, [this] { media_.previous(); });
    connect(play_, &QAbstractButton::clicked, this, [this] { media_.playPause(); });
    connect(next_, &QAbstractButton::clicked, this, [this] { media_.next(); });

    // Any of these six signals schedules a refresh through the coalescer.
    for (auto signal :
         {&MediaService::titleChanged, &MediaService::artistChanged, &MediaService::albumChanged,
          &MediaService::artworkChanged, &MediaService::isPlayingChanged, &MediaService::playerNameChanged})
        refresh_->watch(&media_, signal);
    // Fills the view at once, before any signal fires.
    refresh();
}

QString VelkMusicView::caption(const QString& playerName)
{
    // A published player name is shown as it is, untranslated; only the fallback is translated.
    return playerName.isEmpty() ? VelkLanguage::text(QStringLiteral("Works with macOS media playback")) : playerName;
}

void VelkMusicView::refresh()
{
    const bool playing = media_.isPlaying();
    // No re-render when the artwork's cache key is the one already shown.
    artwork_->setArtwork(media_.artwork());
    dot_->setColorRole(playing ? VelkColourRole(&VelkPalette::paleGoldInk) : VelkColourRole(&VelkPalette::muted));
    heading_->setText(VelkLanguage::text(headingKey(playing)));
    title_->setText(media_.title());
    // With no track the artist line is the service's hint to start a player: a text of
    // ours, not track data.
    artist_->setText(media_.hasTrack() ? media_.artist() : VelkLanguage::text(media_.artist()));
    album_->setText(media_.album());
    // Hidden when empty so the album row and its spacing take no height.
    album_->setVisible(!media_.album().isEmpty());
    play_->setSymbol(playSymbol(playing));
    // The tooltip and the accessible name share one translated text that follows the playing
    // state.
    const QString help = VelkLanguage::text(playHelpKey(playing));
    play_->setToolTip(help);
    play_->setAccessibleName(help);
    // Set on every refresh so a language change, which runs refresh, also retranslates them.
    previous_->setAccessibleName(VelkLanguage::text(QStringLiteral("Previous")));
    next_->setAccessibleName(VelkLanguage::text(QStringLiteral("Next")));
    equalizer_->setPlaying(playing);
    caption_->setText(caption(media_.playerName()));
    // The column's needed height depends on the texts just set.
    fitColumn();
}

void VelkMusicView::fitColumn()
{
    // The column is 202 high, centred; a title on two lines with an album line needs
    // a little more, and takes it from the tab's height rather than lose its second line.
    const int needed = column_->layout()->heightForWidth(column_->width());
    // When the layout gives no height-for-width it answers −1, and the max keeps the base 202.
    column_->setMaximumHeight(std::max(kColumnHeight, needed));
}

void VelkMusicView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width changes where the title wraps, and with it the height the column needs.
    fitColumn();
}

void VelkMusicView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // refresh sets every translated text again.
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

void VelkMusicView::paintEvent(QPaintEvent*)
{
    // The shadow lies under the square, outside its bounds, so the view draws it.
    QPainter p(this);
    const QImage& shadow = shadowImage(devicePixelRatioF(), layoutDirection());
    // The square's corner less the margin, dropped by 8: a square at (0, 10) puts the shadow image
    // at (−28, −10), and the part left of the view is cut off where the image already fades.
    p.drawImage(QPointF(artwork_->x() - kShadowMargin, artwork_->y() - kShadowMargin + kShadowDrop), shadow);
}
