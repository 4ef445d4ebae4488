#pragma once

#include "store/VelkRecords.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

class QMimeData;
class QStackedLayout;
class RefreshCoalescer;
class VelkClampedText;
class VelkIndicatorScrollArea;
class VelkStore;

// One shelf entry: its icon over its name, on a small card. A click opens it, a drag
// hands the file to whatever it is dropped on, a right click asks what to do.
class VelkShelfTile : public QWidget {
    Q_OBJECT
public:
    explicit VelkShelfTile(const VelkFile& file, QWidget* parent = nullptr);

    const VelkFile& file() const { return file_; }
    // Takes the entry's current path; the icon is asked again only when it changed.
    void setFile(const VelkFile& file);

    static constexpr int iconSide = 37;
    QPixmap icon() const { return icon_; }

    // What a drag out of a tile carries: the file's URL, which file managers and
    // browsers take as the file itself.
    static QMimeData* dragData(const VelkFile& file);

signals:
    void activated(const VelkFile& file);
    void menuRequested(const VelkFile& file, const QPoint& globalPos);
    void dragRequested(const VelkFile& file);

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void prepareIcon();

    VelkFile file_;
    QPixmap icon_;
    QRectF iconRect_;
    VelkClampedText* name_;
    QPoint pressPos_;
    bool pressed_ = false;
};

// The Shelf tab: while files are dragged over the panel, a drop view; otherwise a
// header with "Add files" and the reveal button over the empty card or a five-column
// grid of tiles. Keeps nothing of its own: tiles follow the store's list by id.
class VelkShelfView : public QWidget {
    Q_OBJECT
public:
    explicit VelkShelfView(VelkStore& store, QWidget* parent = nullptr);

    VelkStore& store() const { return store_; }

    static constexpr int columns = 5;

    // What the reveal button shows: every entry's URL, in shelf order.
    static QList<QUrl> revealUrls(const QList<VelkFile>& files);

    // The tiles in grid order.
    QList<VelkShelfTile*> tiles() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildReceiving();
    QWidget* buildShelf();
    void refresh();
    void patchGrid();
    void retranslate();
    void showMenu(const VelkFile& file, const QPoint& globalPos);
    void drag(const VelkFile& file);

    VelkStore& store_;
    RefreshCoalescer* refresh_;
    QStackedLayout* pages_;
    QWidget* receiving_;
    QWidget* shelf_;
    QStackedLayout* content_;
    QWidget* emptyCard_;
    VelkIndicatorScrollArea* grid_;
    class Grid;
    Grid* gridLayout_;
    QHash<QUuid, VelkShelfTile*> tiles_;
    QList<QUuid> order_;
    QList<std::pair<VelkClampedText*, QString>> fixedTexts_; // label, English key
};
