/*
 * Draws the compact pill as a black outline and fills its two ends from the store. Both layouts
 * are built once: a row of left wing, gap and right wing for a notch screen, and a padded line
 * with leading and trailing slots otherwise. refresh picks one of them, asks compactPieces what
 * goes at each end and fills each slot. A coalescer gathers the store's, the focus session's and
 * the media service's change signals into one refresh per event-loop turn. Only presses inside the
 * outline are handled: a left tap opens the preview, and a context click emits
 * contextMenuRequested.
 */
#include "shell/VelkCompactSurface.h"

#include "controls/VelkEqualizer.h"
#include "controls/VelkFont.h"
#include "controls/VelkOneLineText.h"
#include "controls/VelkPalette.h"
#include "controls/VelkSymbols.h"
#include "controls/VelkTopAttachedShape.h"
#include "shell/VelkSurfaceWidgets.h"
#include "store/FocusSession.h"
#include "store/MediaService.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

using Activity = VelkStore::NotchActivity;

constexpr int kLinePadding = 16;
constexpr int kLineSpacing = 8;
constexpr int kLineFontSize = 10;
constexpr int kWingSpacing = 5;
constexpr int kWingPadding = 8; // towards the notch
constexpr int kWingFontSize = 9;
constexpr int kSymbolFontSize = 10;
constexpr int kArtworkSide = 16;
constexpr qreal kArtworkRadius = 4;
// The equalizer is one point wider at the end of the line than in a wing.
const QSize kWingEqualizer(16, 14);
const QSize kLineEqualizer(17, 14);

QColor white(qreal opacity) { return VelkPalette::withOpacity(Qt::white, opacity); }

// A symbol or the artwork, drawn centred, rendered for the pixels it lands on.
class PillIcon : public QWidget {
public:
    explicit PillIcon(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("icon"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Skips the rerender when the same symbol in the same colour is already drawn. Any artwork is
    // cleared, so the symbol replaces it.
    void showSymbol(const QString& name, const QColor& color)
    {
        if (artwork_.isNull() && name == symbol_ && color == color_ && !pixmap_.isNull())
            return;
        artwork_ = {};
        symbol_ = name;
        color_ = color;
        setProperty("symbol", name);
        // The size is fixed before prepare, because prepare renders the symbol at the widget's
        // current width.
        const int side = int(VelkSymbols::side(kSymbolFontSize));
        setFixedSize(side, side);
        prepare();
    }

    void showArtwork(const QPixmap& artwork)
    {
        // The same pixmap, judged by its cache key, is not prepared again.
        if (artwork.cacheKey() == artwork_.cacheKey())
            return;
        artwork_ = artwork;
        symbol_.clear();
        setProperty("symbol", QString());
        setFixedSize(kArtworkSide, kArtworkSide);
        prepare();
    }

protected:
    bool event(QEvent* event) override
    {
        // A symbol is rendered for one device pixel ratio, so it is redrawn when the widget is
        // shown or moved to a screen with a different ratio. Otherwise it would look blurred or
        // sit at the wrong size.
        if ((event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal) && !pixmap_.isNull() &&
            pixmap_.devicePixelRatio() != devicePixelRatioF())
            prepare();
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        if (pixmap_.isNull())
            return;
        QPainter p(this);
        const QSizeF logical = pixmap_.deviceIndependentSize();
        const qreal dpr = pixmap_.devicePixelRatio();
        // The centring offset is rounded to whole device pixels. For example, width 15, image 14
        // and ratio 1.5 give 0.75 device pixels, which rounds to 1, so the image is drawn at 0.667
        // points.
        p.drawPixmap(QPointF(std::round((width() - logical.width()) / 2 * dpr) / dpr,
                             std::round((height() - logical.height()) / 2 * dpr) / dpr),
                     pixmap_);
    }

private:
    void prepare()
    {
        // Artwork is shown as given, already rendered by the surface for the current ratio. A
        // symbol is rendered here at this widget's width and ratio.
        pixmap_ = artwork_.isNull() ? VelkSymbols::pixmap(symbol_, width(), color_, devicePixelRatioF()) : artwork_;
        update();
    }

    QString symbol_;
    QColor color_;
    QPixmap artwork_;
    QPixmap pixmap_;
};

} // namespace

// One end of the pill: an icon (or the equalizer) and a label, in a wing beside the
// notch or at one end of the line.
class VelkCompactSurface::Slot : public QWidget {
public:
    enum Place { leftWing, rightWing, lineEnd };

    // Each slot holds an outer row and an inner content row. In the left wing, a stretch comes
    // before the icon, the equalizer and the label, with 8 points of padding after them. The right
    // wing mirrors this, so in both wings the content sits against the notch.
    Slot(Place place, QWidget* parent) : QWidget(parent), place_(place)
    {
        const bool wing = place != lineEnd;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* content = new QHBoxLayout;
        content->setContentsMargins(0, 0, 0, 0);
        content->setSpacing(wing ? kWingSpacing : kLineSpacing);

        icon = new PillIcon(this);
        equalizer = new VelkEqualizer(false, this);
        equalizer->setObjectName(QStringLiteral("equalizer"));
        // The pill is black in both appearances.
        equalizer->setColour(&VelkPalette::paleGold);
        equalizer->setFixedSize(wing ? kWingEqualizer : kLineEqualizer);
        label = new VelkOneLineText(this);
        label->setObjectName(QStringLiteral("label"));
        label->setFont(VelkFont::system(wing ? kWingFontSize : kLineFontSize, QFont::Medium));

        // The wing's content sits against the notch, padded 8 from it.
        if (place == leftWing)
            content->addStretch();
        if (place == rightWing)
            row->addSpacing(kWingPadding);
        content->addWidget(icon, 0, Qt::AlignVCenter);
        content->addWidget(equalizer, 0, Qt::AlignVCenter);
        content->addWidget(label, 0, Qt::AlignVCenter);
        if (place == rightWing)
            content->addStretch();
        row->addLayout(content, 1);
        if (place == leftWing)
            row->addSpacing(kWingPadding);
    }

    // Music shows the artwork only when there is some, and falls back to its symbol otherwise. The
    // label is built at run time and is not translated.
    void showActivity(const Activity& a, const MediaService& media, int secondsRemaining, const QPixmap& artwork)
    {
        if (a.kind == Activity::music && !artwork.isNull())
            icon->showArtwork(artwork);
        else
            icon->showSymbol(compactStatusSymbol(a), VelkPalette::paleGold());
        present(true, false, compactStatusLabel(a, media.isPlaying(), secondsRemaining), textOpacity());
    }

    void showBrand()
    {
        icon->showSymbol(QStringLiteral("circle.hexagongrid"), white(0.64));
        // Unlike the activity labels, the brand text is looked up in the language tables, so it
        // changes with the language.
        present(true, false, VelkLanguage::text(QStringLiteral("TAVRHOLM VELK")), textOpacity());
    }

    // Beside the notch the equalizer comes with the track title; at the end of the line
    // it stands alone.
    void showEqualizer(const MediaService& media)
    {
        // The equalizer's motion follows playback even when the slot shows no title.
        equalizer->setPlaying(media.isPlaying());
        if (place_ == lineEnd)
            present(false, true, QString(), textOpacity());
        else
            present(false, true, media.title(), 0.95);
    }

    void showNothing() { present(false, false, QString(), textOpacity()); }

    PillIcon* icon;
    VelkEqualizer* equalizer;
    VelkOneLineText* label;

private:
    // Labels at the ends of the line are drawn at 0.95 opacity and labels in the wings at 0.94.
    qreal textOpacity() const { return place_ == lineEnd ? 0.95 : 0.94; }

    void present(bool withIcon, bool withEqualizer, const QString& text, qreal opacity)
    {
        icon->setVisible(withIcon);
        equalizer->setVisible(withEqualizer);
        label->setText(text);
        label->setColor(white(opacity));
        // An empty text hides the label, so a lone equalizer at the line's end, or one with no
        // track title, leaves no empty text widget in the row.
        label->setVisible(!text.isEmpty());
    }

    Place place_;
};

VelkCompactSurface::VelkCompactSurface(VelkStore& store, QWidget* parent)
    : QWidget(parent), store_(store), media_(store.media())
{
    setObjectName(QStringLiteral("compactSurface"));
    setAttribute(Qt::WA_NoSystemBackground);
    build();

    // The store's three size and activity signals, the focus countdown and the media service's
    // playback, title and artwork signals all lead to one refresh per turn.
    coalescer_ = new RefreshCoalescer([this] { refresh(); }, this);
    for (auto signal :
         {&VelkStore::notchActivitiesChanged, &VelkStore::compactSizeChanged, &VelkStore::nativeNotchSizeChanged})
        coalescer_->watch(&store_, signal);
    coalescer_->watch(&store_.focus(), &FocusSession::secondsRemainingChanged);
    for (auto signal : {&MediaService::isPlayingChanged, &MediaService::titleChanged, &MediaService::artworkChanged})
        coalescer_->watch(&media_, signal);
    // This first refresh runs straight away, so the pill has its size and contents before it is
    // first shown.
    refresh();
}

void VelkCompactSurface::build()
{
    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Screens with a notch: a wing on each side of the gap the notch covers.
    wings_ = new QWidget(this);
    auto* wingRow = new QHBoxLayout(wings_);
    wingRow->setContentsMargins(0, 0, 0, 0);
    wingRow->setSpacing(0);
    leftWing_ = new Slot(Slot::leftWing, wings_);
    leftWing_->setObjectName(QStringLiteral("compactActivityWingLeft"));
    gap_ = new QWidget(wings_);
    gap_->setObjectName(QStringLiteral("notchGap"));
    rightWing_ = new Slot(Slot::rightWing, wings_);
    rightWing_->setObjectName(QStringLiteral("compactActivityWingRight"));
    for (QWidget* piece : {static_cast<QWidget*>(leftWing_), gap_, static_cast<QWidget*>(rightWing_)})
        wingRow->addWidget(piece, 0, Qt::AlignVCenter);

    // Screens without a notch: one line, padded 16 at both ends.
    line_ = new QWidget(this);
    line_->setObjectName(QStringLiteral("compactLine"));
    auto* lineRow = new QHBoxLayout(line_);
    lineRow->setContentsMargins(kLinePadding, 0, kLinePadding, 0);
    lineRow->setSpacing(kLineSpacing);
    leading_ = new Slot(Slot::lineEnd, line_);
    leading_->setObjectName(QStringLiteral("compactLeading"));
    trailing_ = new Slot(Slot::lineEnd, line_);
    trailing_->setObjectName(QStringLiteral("compactTrailing"));
    lineRow->addWidget(leading_, 0, Qt::AlignVCenter);
    lineRow->addStretch(1);
    lineRow->addWidget(trailing_, 0, Qt::AlignVCenter);

    // The outline alone takes clicks: nothing drawn inside it catches one.
    wings_->setAttribute(Qt::WA_TransparentForMouseEvents);
    line_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(wings_);
    stack->addWidget(line_);
}

void VelkCompactSurface::refresh()
{
    const QList<Activity> activities = store_.notchActivities();
    const std::optional<QSizeF> notch = store_.nativeNotchSize();
    const QSizeF size = store_.compactSize();
    // The fixed size and the outline are redone only when the store's size changes. For example,
    // 180.5 × 32 fixes the widget at 181 × 32.
    if (size != size_) {
        size_ = size;
        // Whole points for the widget; the outline keeps the exact size.
        setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
        placeOutline();
    }
    pieces_ = compactPieces(activities, notch.has_value());
    prepareArtwork();

    wings_->setVisible(pieces_.wings);
    // With a notch and no activity, both layouts are hidden and only the black shape the size of
    // the notch remains.
    line_->setVisible(!notch);
    if (notch) {
        // The gap takes the notch's rounded width and a wing's width stands on each side of it, so
        // the wings line up with the notch's edges.
        const int height = int(std::round(notch->height()));
        const int wing = int(VelkStore::notchStatusWingWidth);
        leftWing_->setFixedSize(wing, height);
        gap_->setFixedSize(int(std::round(notch->width())), height);
        rightWing_->setFixedSize(wing, height);
        fill(leftWing_, pieces_.leading, activities, true);
        fill(rightWing_, pieces_.trailing, activities, true);
    } else {
        fill(leading_, pieces_.leading, activities, false);
        fill(trailing_, pieces_.trailing, activities, false);
    }
}

void VelkCompactSurface::fill(Slot* slot, CompactPieces::Piece piece, const QList<Activity>& activities, bool wing)
{
    switch (piece) {
    case CompactPieces::nothing: slot->showNothing(); break;
    case CompactPieces::brand: slot->showBrand(); break;
    case CompactPieces::firstActivity:
    case CompactPieces::secondActivity:
        // This index is within range because compactPieces asks for secondActivity only when there
        // are at least two activities.
        slot->showActivity(activities.at(piece == CompactPieces::firstActivity ? 0 : 1), media_,
                           store_.focus().secondsRemaining(), artwork_);
        break;
    case CompactPieces::equalizer: slot->showEqualizer(media_); break;
    }
    // A wing keeps its width even when empty, so the gap stays over the notch.
    if (!wing)
        slot->setVisible(piece != CompactPieces::nothing);
}

void VelkCompactSurface::prepareArtwork()
{
    // No artwork, or a null image, clears the tile and resets the key to 0, which event() reads as
    // meaning no artwork.
    const std::optional<QImage>& image = media_.artwork();
    if (!image || image->isNull()) {
        artwork_ = {};
        artworkKey_ = 0;
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // The rounded tile is rebuilt only when the image (by cache key) or the device pixel ratio
    // changes.
    if (image->cacheKey() == artworkKey_ && dpr == artworkRatio_)
        return;
    artworkKey_ = image->cacheKey();
    artworkRatio_ = dpr;
    artwork_ = velkArtworkTile(*image, kArtworkSide, kArtworkRadius, dpr);
}

bool VelkCompactSurface::hits(const QPointF& point) const { return outline_.contains(point); }

bool VelkCompactSurface::event(QEvent* event)
{
    switch (event->type()) {
    // Marking the coalescer dirty delays the refresh to the next turn, batched with any other
    // changes.
    case QEvent::LanguageChange: // the brand line's text, sent by the root view
        coalescer_->markDirty();
        break;
    case QEvent::Show:
    case QEvent::ScreenChangeInternal: // the artwork is rendered for this screen's pixels
        // The artwork tile is redrawn only when there is one and the screen's ratio differs from
        // the ratio it was made for.
        if (artworkKey_ != 0 && artworkRatio_ != devicePixelRatioF())
            coalescer_->markDirty();
        break;
    default: break;
    }
    return QWidget::event(event);
}

void VelkCompactSurface::mousePressEvent(QMouseEvent* event)
{
    // Only a left press inside the outline is kept. Any other press is ignored, so it passes on to
    // whatever lies behind.
    pressed_ = event->button() == Qt::LeftButton && hits(event->position());
    if (!pressed_)
        event->ignore(); // outside the outline: for whatever lies behind
}

void VelkCompactSurface::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs both the press and the release inside the outline. A release outside, or a
    // release after an ignored press, opens nothing.
    const bool tapped = pressed_ && event->button() == Qt::LeftButton && hits(event->position());
    pressed_ = false;
    if (!tapped) {
        event->ignore();
        return;
    }
    store_.showPreview();
}

void VelkCompactSurface::contextMenuEvent(QContextMenuEvent* event)
{
    if (!hits(event->pos())) {
        event->ignore();
        return;
    }
    emit contextMenuRequested(event->globalPos());
}

void VelkCompactSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The outline depends on the widget's width, so it is redone after every resize.
    placeOutline();
}

void VelkCompactSurface::placeOutline()
{
    // The exact size, centred in the whole points the widget takes.
    const QSizeF exact = size_.isEmpty() ? QSizeF(size()) : size_;
    outline_ = VelkTopAttachedShape(cornerRadius).path(QRectF(QPointF((width() - exact.width()) / 2, 0), exact));
    update();
}

void VelkCompactSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(outline_, Qt::black);
}
