/*
 * Builds the preview's music card: a cover on the left and, beside it, a clickable title and
 * artist above the previous, play/pause and next buttons and an equalizer. Everything it shows is
 * read from MediaService. The coalescer folds the service's artwork, track, title, artist and
 * playing signals, as well as language changes, shows and screen changes, into a single refresh
 * that rewrites every part. Clicking the text calls the open callback, while the buttons call the
 * service directly. The nested Cover keeps its rendered tile until the image's cache key or the
 * device pixel ratio changes.
 */
#include "shell/VelkPreviewMusicCard.h"

#include "controls/VelkEqualizer.h"
#include "controls/VelkFont.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkPlainControls.h"
#include "controls/VelkRoundedShape.h"
#include "shell/VelkSurfaceWidgets.h"
#include "store/MediaService.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kPadding = 12;
constexpr int kSpacing = 9;
constexpr int kNoteFontSize = 21;
constexpr int kControlFontSize = 11;
constexpr QSize kControlFrame{20, 20};
constexpr QSize kEqualizerFrame{14, 15};

QColor placeholderFill() { return VelkPalette::withOpacity(VelkPalette::bronze(), 0.34); }

} // namespace

VelkMusicCardText musicCardText(bool hasTrack, const QString& title, const QString& artist)
{
    // Without a track, the given title and artist are ignored even when they are non-empty, and
    // translated placeholders are shown instead.
    if (hasTrack)
        return {title, artist};
    return {VelkLanguage::text(QStringLiteral("Your music")), VelkLanguage::text(QStringLiteral("Music & Spotify"))};
}

QString playPauseSymbol(bool isPlaying)
{
    return isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

// The cover: the artwork as a rounded tile, or the bronze square with the note.
class VelkPreviewMusicCard::Cover : public QWidget {
public:
    explicit Cover(QWidget* parent)
        : QWidget(parent), note_(QStringLiteral("music.note"), kNoteFontSize, &VelkPalette::paleGoldInk)
    {
        setObjectName(QStringLiteral("cover"));
        setFixedSize(coverSide, coverSide);
        // Built once in the constructor, which is enough because the cover's size is fixed.
        outline_ = VelkRoundedShape(coverRadius).path(QRectF(rect()));
        note_.render(*this);
    }

    bool showsArtwork() const { return !tile_.isNull(); }

    void setArtwork(const std::optional<QImage>& image)
    {
        // A missing image and a null image both map to key 0, which means no artwork and clears
        // the tile.
        const qint64 key = image && !image->isNull() ? image->cacheKey() : 0;
        // The tile is rebuilt only when the image or the pixel ratio changes: the same image on a
        // screen with a new ratio gets a fresh tile. Because tileRatio_ starts at 0, the first
        // call always gets past this check.
        if (key == key_ && tileRatio_ == devicePixelRatioF())
            return;
        key_ = key;
        tileRatio_ = devicePixelRatioF();
        tile_ = key ? velkArtworkTile(*image, coverSide, coverRadius, tileRatio_) : QPixmap();
        // The artwork state is also exposed as a dynamic property that can be read from outside
        // the widget.
        setProperty("artwork", !tile_.isNull());
        update();
    }

protected:
    bool event(QEvent* event) override
    {
        // When the note reports that the event changed it, the cover repaints; the event still
        // goes on to QWidget.
        if (note_.follow(event, *this))
            update();
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The tile is already rounded, so it is drawn without a clip.
        if (!tile_.isNull()) {
            p.drawPixmap(QPointF(0, 0), tile_);
            return;
        }
        // Without artwork, the placeholder fills the rounded outline and the note is drawn over
        // it.
        p.fillPath(outline_, placeholderFill());
        note_.paint(p, rect());
    }

private:
    VelkSymbolPixmap note_;
    QPainterPath outline_;
    QPixmap tile_;
    qint64 key_ = 0;
    qreal tileRatio_ = 0;
};

VelkPreviewMusicCard::VelkPreviewMusicCard(MediaService& media, std::function<void()> open, QWidget* parent)
    : QWidget(parent), media_(media), open_(std::move(open))
{
    setObjectName(QStringLiteral("musicCard"));
    setFixedSize(cardSize);
    velkLiquidSurface(this, 16, false);

    cover_ = new Cover(this);

    textArea_ = new VelkPressable(this);
    textArea_->setObjectName(QStringLiteral("titleArea"));
    auto* lines = new QVBoxLayout(textArea_);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    title_ = new VelkToneText(VelkFont::system(12, QFont::DemiBold), &VelkPalette::ivory, textArea_);
    title_->setObjectName(QStringLiteral("title"));
    artist_ = new VelkToneText(VelkFont::system(9), &VelkPalette::muted, textArea_);
    artist_->setObjectName(QStringLiteral("artist"));
    lines->addWidget(title_);
    lines->addWidget(artist_);
    // Ignored horizontally, so a long title cannot widen the card's column; the text takes
    // whatever width the layout leaves it.
    textArea_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(textArea_, &QAbstractButton::clicked, this, [this] {
        // The open callback may be empty, and a click then does nothing.
        if (open_)
            open_();
    });

    const auto control = [this](const QString& symbol, const char* name) {
        auto* button = new VelkSymbolButton(symbol, kControlFontSize, &VelkPalette::ivory, this);
        button->setFixedSize(kControlFrame); // the whole square takes clicks
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    previous_ = control(QStringLiteral("backward.end.fill"), "previous");
    // The play symbol is only a starting point; refresh sets it from the service's playing state.
    playPause_ = control(playPauseSymbol(false), "playPause");
    next_ = control(QStringLiteral("forward.end.fill"), "next");
    connect(previous_, &QAbstractButton::clicked, this, [this] { media_.previous(); });
    connect(playPause_, &QAbstractButton::clicked, this, [this] { media_.playPause(); });
    connect(next_, &QAbstractButton::clicked, this, [this] { media_.next(); });
    equalizer_ = new VelkEqualizer(false, this);
    equalizer_->setObjectName(QStringLiteral("equalizer"));
    equalizer_->setFixedSize(kEqualizerFrame);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 4, 0, 0);
    controls->setSpacing(8);
    controls->addWidget(previous_);
    controls->addWidget(playPause_);
    controls->addWidget(next_);
    // The stretch pushes the equalizer to the right edge of the control row.
    controls->addStretch(1);
    controls->addWidget(equalizer_);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    // The stretches above and below centre the text and the controls vertically in the card.
    column->addStretch(1);
    column->addWidget(textArea_);
    column->addLayout(controls);
    column->addStretch(1);

    auto* row = new QHBoxLayout(this);
    // Only horizontal padding is set here; the column's stretches handle the vertical placement.
    row->setContentsMargins(kPadding, 0, kPadding, 0);
    row->setSpacing(kSpacing);
    row->addWidget(cover_, 0, Qt::AlignVCenter);
    row->addLayout(column, 1);

    coalescer_ = new RefreshCoalescer([this] { refresh(); }, this);
    for (auto signal : {&MediaService::artworkChanged, &MediaService::hasTrackChanged, &MediaService::titleChanged,
                        &MediaService::artistChanged, &MediaService::isPlayingChanged})
        coalescer_->watch(&media_, signal);
    // Called directly so the card is filled in before it is first shown, instead of waiting for
    // the coalescer.
    refresh();
}

void VelkPreviewMusicCard::refresh()
{
    // setArtwork skips the work when neither the image nor the pixel ratio has changed, so a
    // refresh triggered by a title change does not re-render the tile.
    cover_->setArtwork(media_.artwork());
    const VelkMusicCardText text = musicCardText(media_.hasTrack(), media_.title(), media_.artist());
    title_->setText(text.title);
    artist_->setText(text.artist);
    const bool playing = media_.isPlaying();
    playPause_->setSymbol(playPauseSymbol(playing), &VelkPalette::ivory);
    // Icon-only buttons and a text area are named for a screen reader in the chosen language.
    textArea_->setAccessibleName(text.title);
    previous_->setAccessibleName(VelkLanguage::text(QStringLiteral("Previous")));
    playPause_->setAccessibleName(VelkLanguage::text(playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
    next_->setAccessibleName(VelkLanguage::text(QStringLiteral("Next")));
    // The equalizer follows the same playing flag as the play/pause symbol.
    equalizer_->setPlaying(playing);
}

void VelkPreviewMusicCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The refresh re-reads every VelkLanguage text, so the labels and the accessible names switch
    // to the new language.
    if (event->type() == QEvent::LanguageChange)
        coalescer_->markDirty();
}

bool VelkPreviewMusicCard::event(QEvent* event)
{
    // The artwork tile is rendered for the pixels of the screen it lands on.
    if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal)
        coalescer_->markDirty();
    return QWidget::event(event);
}
