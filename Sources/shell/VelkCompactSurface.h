#pragma once

#include "store/VelkStore.h"

#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>

class MediaService;
class VelkEqualizer;

// What the pill shows for one activity: its symbol and its label, built at run time
// and shown verbatim (never looked up in the language tables). Music shows the
// artwork in place of its symbol when there is one.
QString compactStatusSymbol(const VelkStore::NotchActivity& activity);
QString compactStatusLabel(const VelkStore::NotchActivity& activity, bool isPlaying, int secondsRemaining);

// Which piece stands at each end of the pill: on a notch screen the wing left of the
// notch and the one right of it (swapped on screen when laid out right to left),
// without a notch the leading and trailing ends of the line.
struct CompactPieces {
    enum Piece {
        nothing,
        brand,          // "circle.hexagongrid" and "TAVRHOLM VELK" (no notch only)
        firstActivity,  // the icon and label of activities[0]
        secondActivity, // the icon and label of activities[1]
        equalizer,      // the equalizer; on a notch screen followed by the track title
    };
    Piece leading = nothing;
    Piece trailing = nothing;
    bool wings = false; // on a notch screen: whether the two wings are drawn at all
    friend bool operator==(const CompactPieces&, const CompactPieces&) = default;
};
CompactPieces compactPieces(const QList<VelkStore::NotchActivity>& activities, bool hasNotch);

// One line of text cut at its end when it does not fit; it never asks for more room
// than it is given. `text()` is the whole text, `shownText()` what is drawn.
class VelkOneLineText : public QWidget {
    Q_OBJECT
public:
    explicit VelkOneLineText(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QString shownText() const { return shown_; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void measure();
    void elide();

    QString text_;
    QString shown_;
    QColor color_;
    int fullWidth_ = 0;
};

// The compact pill: a black shape hanging from the top edge, `store.compactSize()`
// large, with two activity wings around the notch or, without a notch, the brand line
// or the first activity and the second one (or the equalizer) at the far end. Only the
// outline takes clicks; one tap opens the live preview. Refreshes once per event-loop
// turn however many of the store's and the media service's signals fire, and repaints
// only what changed.
class VelkCompactSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 11;

    explicit VelkCompactSurface(VelkStore& store, QWidget* parent = nullptr);

    // Reads the store and the media service and updates what differs. Runs by itself
    // after every change; public for a caller that cannot wait for the next turn.
    void refresh();

    CompactPieces pieces() const { return pieces_; }
    // Whether `point` (in this widget's coordinates) lies inside the outline.
    bool hits(const QPointF& point) const;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Slot;
    void scheduleRefresh();
    void build();
    void fill(Slot* slot, CompactPieces::Piece piece, const QList<VelkStore::NotchActivity>& activities, bool wing);
    void prepareArtwork();
    void placeOutline();

    VelkStore& store_;
    MediaService& media_;
    bool refreshPending_ = false;
    QSizeF size_;
    QPainterPath outline_;
    CompactPieces pieces_;
    bool pressed_ = false;

    QWidget* wings_ = nullptr; // notch layout
    QWidget* gap_ = nullptr;
    Slot* leftWing_ = nullptr;
    Slot* rightWing_ = nullptr;
    QWidget* line_ = nullptr; // layout without a notch
    Slot* leading_ = nullptr;
    Slot* trailing_ = nullptr;

    // The artwork as drawn (16 × 16, filled, rounded), for the image it was made from.
    qint64 artworkKey_ = 0;
    qreal artworkRatio_ = 0;
    QPixmap artwork_;
};
