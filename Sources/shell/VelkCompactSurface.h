#pragma once

#include "shell/VelkCompactStatus.h"
#include "store/VelkStore.h"

#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>

class MediaService;
class RefreshCoalescer;
class VelkEqualizer;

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

signals:
    // A context-menu click inside the outline, at this global position.
    void contextMenuRequested(const QPoint& globalPosition);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Slot;
    void build();
    void fill(Slot* slot, CompactPieces::Piece piece, const QList<VelkStore::NotchActivity>& activities, bool wing);
    void prepareArtwork();
    void placeOutline();

    VelkStore& store_;
    MediaService& media_;
    RefreshCoalescer* coalescer_;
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
