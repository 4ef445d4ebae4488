/*
 * Runs the Shelf tab. One stacked layout switches between the drop page and the shelf page, and a
 * second stack inside the shelf page switches between the empty card and a scrolling grid of
 * tiles. A RefreshCoalescer watches the store's receiving and file-list signals and calls
 * refresh(). refresh() picks the pages and patches the grid by file id: it reuses existing tiles,
 * creates missing ones and deletes stale ones later. Tiles only emit signals; the view turns them
 * into store calls, a context menu or a drag started through VelkFileDragOut.
 */
#include "tabs/VelkShelfView.h"

#include "controls/VelkClampedText.h"
#include "controls/VelkDot.h"
#include "controls/VelkFileIcons.h"
#include "controls/VelkFont.h"
#include "controls/VelkIconButton.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkOverlayCard.h"
#include "controls/VelkPalette.h"
#include "controls/VelkScrollBar.h"
#include "controls/VelkSectionHeading.h"
#include "controls/VelkSymbols.h"
#include "platform/Workspace.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "tabs/VelkFileDragOut.h"

#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStackedLayout>
#include <QStyle>

namespace {

// Inset on every side of a tile's contents. The icon is painted at this top inset and the name
// label starts below the icon.
constexpr int kTilePadding = 10;
constexpr int kTileSpacing = 5;
// Space between columns and also between rows. It is subtracted from the width before the columns
// divide what is left.
constexpr int kGridGap = 10;

} // namespace

// --- VelkShelfTile ---

VelkShelfTile::VelkShelfTile(const VelkFile& file, QWidget* parent) : QWidget(parent), file_(file)
{
    setObjectName(QStringLiteral("tile"));
    // Every tile is as wide as its column, whatever its name asks for.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    velkLiquidSurface(this, 12, false);

    // One line only, so a long name ends in an ellipsis and every tile in a row keeps the same
    // text height.
    name_ = new VelkClampedText(VelkFont::system(10), &VelkPalette::ivory, 1, this);
    name_->setObjectName(QStringLiteral("name"));
    name_->setAlignment(Qt::AlignHCenter);
    name_->setText(file_.name());
    auto* column = new QVBoxLayout(this);
    // The icon is painted rather than laid out, so the top margin reserves its room. With the
    // current constants the name starts 10 + 37 + 5 = 52 px down.
    column->setContentsMargins(kTilePadding, kTilePadding + iconSide + kTileSpacing, kTilePadding, kTilePadding);
    column->addWidget(name_);
    setAccessibleName(file_.name());
    // Before the tile is shown its pixel ratio may not match its screen's; event() asks again on
    // Show if the ratios differ.
    prepareIcon();
}

void VelkShelfTile::setFile(const VelkFile& file)
{
    // Only a new path changes the name and icon, so a refresh that keeps the path costs no icon
    // lookup.
    const bool moved = file.path != file_.path;
    file_ = file;
    if (!moved)
        return;
    name_->setText(file_.name());
    setAccessibleName(file_.name());
    prepareIcon();
}

QMimeData* VelkShelfTile::dragData(const VelkFile& file)
{
    // The caller owns the returned object; drag() hands it straight to VelkFileDragOut.
    auto* data = new QMimeData;
    data->setUrls({file.url()});
    return data;
}

void VelkShelfTile::prepareIcon()
{
    // Asked each time the tile is built or moves to another file: the icon follows the
    // file's type as it is now.
    const qreal dpr = devicePixelRatioF();
    // Rendered at the device pixel ratio so the icon stays sharp on high-density screens.
    icon_ = VelkFileIcons::icon(file_.path).pixmap(QSize(iconSide, iconSide), dpr);
    update();
}

bool VelkShelfTile::event(QEvent* event)
{
    // Re-asks for the icon when the widget is shown or moves to another screen whose ratio differs
    // from the pixmap's, for example from a 1x screen to a 2x screen.
    if ((event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal) &&
        icon_.devicePixelRatio() != devicePixelRatioF())
        prepareIcon();
    // Kept centred across the width. For example, a tile 80 wide puts the icon at x = 21.5, y =
    // 10.
    if (event->type() == QEvent::Resize)
        iconRect_ = QRectF((width() - iconSide) / 2.0, kTilePadding, iconSide, iconSide);
    return QWidget::event(event);
}

void VelkShelfTile::paintEvent(QPaintEvent*)
{
    // With no icon, nothing is painted; the name is a child widget and still shows.
    if (icon_.isNull())
        return;
    QPainter p(this);
    // Stretched to the frame, smoothly, whatever size the theme had.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole pixmap is the source, and the target is in logical pixels.
    p.drawPixmap(iconRect_, icon_, QRectF(icon_.rect()));
}

// The tile only reports which file and where; the view decides what the menu offers.
void VelkShelfTile::contextMenuEvent(QContextMenuEvent* event) { emit menuRequested(file_, event->globalPos()); }

void VelkShelfTile::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to the base class, so they never arm a click or a drag.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressed_ = true;
    // Remembered in tile coordinates, to measure how far the pointer travels before a drag starts.
    pressPos_ = event->position().toPoint();
}

void VelkShelfTile::mouseMoveEvent(QMouseEvent* event)
{
    // Only a move that follows a left press on this tile counts.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton))
        return;
    // Movement shorter than the platform's drag distance is treated as jitter within a click. For
    // example, with a drag distance of 10, a move of (4, 5) has length 9 and stays a click.
    if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Disarming here makes one press start at most one drag, and the release that ends the drag is
    // no longer a click.
    pressed_ = false;
    // After this event has been handled: the drag runs a loop of its own, in which the
    // tile may be removed.
    QMetaObject::invokeMethod(
        this, [this] { emit dragRequested(file_); }, Qt::QueuedConnection);
}

void VelkShelfTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs an armed press and a release inside the tile; releasing outside cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit activated(file_);
}

// --- VelkShelfView ---

// Equal columns, `columns` to a row, filled in reading order; each row as tall as its
// tallest tile. Columns share the width in whole pixels; what is left over stays at
// the trailing edge, so every tile has the same width.
class VelkShelfView::Grid : public QLayout {
public:
    // The same gap is used across and down.
    explicit Grid(int gap) : gap_(gap) {}
    ~Grid() override
    {
        // The layout owns its items. Deleting a widget item leaves its widget alive, and takeAt
        // returning null ends the loop.
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override
    {
        items_.append(item);
        // Laid out again on the next turn, however the list changed.
        invalidate();
    }
    int count() const override { return int(items_.size()); }
    // QList::value gives null out of range, which is how QLayout callers find the end.
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        if (index < 0 || index >= items_.size())
            return nullptr;
        invalidate();
        return items_.takeAt(index);
    }
    // The grid asks for no spare space; the stretch below it in the scrolled column takes that.
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same placement without moving anything, so the scroll area learns the content
    // height for a given width.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    // Ten pixels per column plus the gaps: 5 × 10 + 4 × 10 = 90 wide, with no fixed height.
    QSize minimumSize() const override { return {columns * 10 + (columns - 1) * gap_, 0}; }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    int place(const QRect& area, bool apply) const
    {
        // Integer division leaves the remainder at the trailing edge. Width 530 gives (530 − 40) /
        // 5 = 98, and 533 also gives 98, leaving 3 px spare. Columns never get narrower than 10.
        const int columnWidth = std::max(10, (area.width() - (columns - 1) * gap_) / columns);
        // In a right-to-left parent, visualRect mirrors each cell, so the first tile sits at the
        // right.
        const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
        int y = area.y();
        for (qsizetype row = 0; row < items_.size(); row += columns) {
            const qsizetype end = std::min<qsizetype>(row + columns, items_.size());
            int height = 0;
            // A row is as tall as its tallest tile hint.
            for (qsizetype i = row; i < end; ++i)
                height = std::max(height, items_[i]->sizeHint().height());
            if (apply) {
                for (qsizetype i = row; i < end; ++i) {
                    const QRect cell(area.x() + int(i - row) * (columnWidth + gap_), y, columnWidth, height);
                    items_[i]->setGeometry(QStyle::visualRect(direction, area, cell));
                }
            }
            // A gap follows every row; the last one is taken off in the return value.
            y += height + gap_;
        }
        // Empty gives 0. Two rows 70 tall give y = 160, minus 10 = 150.
        return items_.isEmpty() ? 0 : y - gap_ - area.y();
    }

    int gap_;
    QList<QLayoutItem*> items_;
};

VelkShelfView::VelkShelfView(VelkStore& store, QWidget* parent)
    : QWidget(parent), store_(store), refresh_(new RefreshCoalescer([this] { refresh(); }, this))
{
    pages_ = new QStackedLayout(this);
    pages_->setObjectName(QStringLiteral("pages"));
    receiving_ = buildReceiving();
    shelf_ = buildShelf();
    // The shelf is added first, so it is what shows until refresh() chooses.
    pages_->addWidget(shelf_);
    pages_->addWidget(receiving_);

    // Both signals lead to the same refresh(), which rebuilds everything from the store's current
    // state.
    refresh_->watch(&store_, &VelkStore::isReceivingFilesChanged);
    refresh_->watch(&store_, &VelkStore::filesChanged);
    retranslate();
    // Brings the view in line with the store before any signal arrives.
    refresh();
}

QWidget* VelkShelfView::buildReceiving()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("receivingFilesView"));
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 3, 0, 3);
    stack->setSpacing(12);

    // Registers each label with its English key, so its text comes only from retranslate(); labels
    // stay empty until the constructor runs it.
    const auto text = [&](QWidget* parent, const QString& key, const QFont& font, VelkColourRole color,
                          const char* name) {
        auto* label = new VelkClampedText(font, color, 1, parent);
        label->setObjectName(QString::fromLatin1(name));
        fixedTexts_.append({label, key});
        return label;
    };

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(4, 0, 4, 0);
    titleRow->setSpacing(8);
    titleRow->addWidget(new VelkDot(7, &VelkPalette::goldInk, page));
    titleRow->addWidget(text(page, QStringLiteral("FILE SHELF"), VelkFont::system(10, QFont::Bold, 1.7),
                             &VelkPalette::paleGoldInk, "fileShelfTitle"));
    titleRow->addStretch(1);
    auto* ready = text(page, QStringLiteral("READY FOR FILES"), VelkFont::system(9, QFont::Medium, 1.3),
                       &VelkPalette::muted, "readyForFiles");
    titleRow->addWidget(ready);
    stack->addLayout(titleRow);

    // The stroke colour is given as a function, so it is read again when the palette changes.
    auto* card = new VelkOverlayCard(
        22, true, 1.15, [] { return VelkPalette::withOpacity(VelkPalette::paleGold(), 0.53); }, page);
    card->setObjectName(QStringLiteral("dropCard"));
    auto* cardStack = new QVBoxLayout(card);
    cardStack->setContentsMargins(12, 0, 12, 0);
    cardStack->setSpacing(12);
    auto* symbolBox = new QWidget(card);
    symbolBox->setFixedSize(68, 68);
    velkLiquidSurface(symbolBox, 21, true);
    auto* symbol =
        new VelkSymbolImage(QStringLiteral("tray.and.arrow.down.fill"), 28, &VelkPalette::paleGoldInk, symbolBox);
    symbol->setGeometry(0, 0, 68, 68);
    auto* release = text(card, QStringLiteral("Release to add to Shelf"), VelkFont::system(17, QFont::DemiBold),
                         &VelkPalette::ivory, "releaseTitle");
    release->setAlignment(Qt::AlignHCenter);
    auto* stays = text(card, QStringLiteral("Your files stay in their original location"), VelkFont::system(11),
                       &VelkPalette::muted, "releaseDetail");
    stays->setAlignment(Qt::AlignHCenter);
    cardStack->addStretch(1);
    cardStack->addWidget(symbolBox, 0, Qt::AlignHCenter);
    cardStack->addWidget(release);
    cardStack->addWidget(stays);
    cardStack->addStretch(1);
    stack->addWidget(card, 1);
    return page;
}

QWidget* VelkShelfView::buildShelf()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("shelfContents"));
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(11);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new VelkSectionHeading(
        QStringLiteral("File Shelf"), QStringLiteral("Keep files close. Drag them here or back to Finder."), page));
    header->addStretch(1);
    auto* add = new VelkIconButton(QStringLiteral("plus"), false, QStringLiteral("Add files"), page);
    add->setObjectName(QStringLiteral("addFiles"));
    auto* reveal = new VelkIconButton(QStringLiteral("folder"), false, QStringLiteral("Open Finder"), page);
    reveal->setObjectName(QStringLiteral("openFinder"));
    header->addWidget(add);
    header->addWidget(reveal);
    stack->addLayout(header);
    connect(add, &QAbstractButton::clicked, this, [this] { store_.addFilesWithPicker(); });
    // The list as it is at the moment of the click.
    connect(reveal, &QAbstractButton::clicked, this,
            [this] { store_.workspace().revealFiles(revealUrls(store_.files())); });

    auto* contentHost = new QWidget(page);
    // Chooses between the empty card and the grid; refresh() decides which.
    content_ = new QStackedLayout(contentHost);

    emptyCard_ = new VelkOverlayCard(
        17, false, 0.9, [] { return VelkPalette::withOpacity(VelkPalette::gold(), 0.2); }, contentHost);
    emptyCard_->setObjectName(QStringLiteral("emptyCard"));
    auto* emptyStack = new QVBoxLayout(emptyCard_);
    emptyStack->setContentsMargins(16, 0, 16, 0);
    emptyStack->setSpacing(11);
    auto* tray = new VelkSymbolImage(QStringLiteral("tray.and.arrow.down"), 29, &VelkPalette::paleGoldInk, emptyCard_);
    tray->setFixedSize(int(VelkSymbols::side(29)), int(VelkSymbols::side(29)));
    auto* drop = new VelkClampedText(VelkFont::system(13, QFont::DemiBold), &VelkPalette::ivory, 1, emptyCard_);
    drop->setObjectName(QStringLiteral("emptyTitle"));
    drop->setAlignment(Qt::AlignHCenter);
    fixedTexts_.append({drop, QStringLiteral("Drop files here")});
    // The detail may wrap onto up to six lines before it is cut.
    auto* detail = new VelkClampedText(VelkFont::system(11), &VelkPalette::muted, 6, emptyCard_);
    detail->setObjectName(QStringLiteral("emptyDetail"));
    detail->setAlignment(Qt::AlignHCenter);
    fixedTexts_.append({detail, QStringLiteral("Your personal shelf stays available from the notch.")});
    emptyStack->addStretch(1);
    emptyStack->addWidget(tray, 0, Qt::AlignHCenter);
    emptyStack->addWidget(drop);
    emptyStack->addWidget(detail);
    emptyStack->addStretch(1);
    content_->addWidget(emptyCard_);

    grid_ = new VelkIndicatorScrollArea(contentHost);
    grid_->setObjectName(QStringLiteral("grid"));
    // The stretch below the grid keeps a short shelf at the top instead of spreading rows out.
    auto* gridContent = new QWidget;
    auto* gridColumn = new QVBoxLayout(gridContent);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridLayout_ = new Grid(kGridGap);
    gridColumn->addLayout(gridLayout_);
    gridColumn->addStretch(1);
    grid_->setContent(gridContent);
    content_->addWidget(grid_);

    stack->addWidget(contentHost, 1);
    return page;
}

// One URL per entry, duplicates included, in the order given.
QList<QUrl> VelkShelfView::revealUrls(const QList<VelkFile>& files)
{
    QList<QUrl> urls;
    urls.reserve(files.size());
    for (const VelkFile& file : files)
        urls << file.url();
    return urls;
}

QList<VelkShelfTile*> VelkShelfView::tiles() const
{
    QList<VelkShelfTile*> list;
    // After patchGrid every id in order_ has a tile, so the list holds no nulls.
    for (const QUuid& id : order_)
        list << tiles_.value(id);
    return list;
}

void VelkShelfView::refresh()
{
    // The grid is patched even while the drop page shows, so it is current when the drop ends.
    pages_->setCurrentWidget(store_.isReceivingFiles() ? receiving_ : shelf_);
    patchGrid();
    // The cast gives both branches of the conditional one type.
    content_->setCurrentWidget(store_.files().isEmpty() ? emptyCard_ : static_cast<QWidget*>(grid_));
}

void VelkShelfView::patchGrid()
{
    const QList<VelkFile>& files = store_.files();
    QList<QUuid> order;
    order.reserve(files.size());
    QSet<QUuid> present;
    // Tiles live on the scroll area's content widget, so they scroll with it.
    QWidget* host = grid_->widget();
    for (const VelkFile& file : files) {
        // If the store lists an id twice, the first entry wins and later ones get no tile.
        if (present.contains(file.id))
            continue; // one tile per id
        present.insert(file.id);
        order << file.id;
        // An existing tile is kept and only takes the entry's new data.
        if (VelkShelfTile* tile = tiles_.value(file.id)) {
            tile->setFile(file);
            continue;
        }
        auto* tile = new VelkShelfTile(file, host);
        connect(tile, &VelkShelfTile::activated, this, [this](const VelkFile& f) { store_.openFile(f); });
        connect(tile, &VelkShelfTile::menuRequested, this, &VelkShelfView::showMenu);
        connect(tile, &VelkShelfTile::dragRequested, this, &VelkShelfView::drag);
        tiles_.insert(file.id, tile);
    }
    // Every tile whose id is no longer in the store's list is removed.
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // Later, not now: the tile may be the one whose signal brought us here.
        it.value()->hide();
        it.value()->deleteLater();
        it = tiles_.erase(it);
    }
    // If the same ids come in the same order, the layout is left alone. For example, an entry
    // updated in place moves nothing.
    if (order == order_)
        return;
    order_ = order;
    // The layout items are deleted but the tiles are kept, then added again in the new order.
    while (gridLayout_->count() > 0)
        delete gridLayout_->takeAt(0);
    for (int i = 0; i < order_.size(); ++i) {
        VelkShelfTile* tile = tiles_.value(order_[i]);
        gridLayout_->addWidget(tile);
        // Tiles created after their parent was shown stay hidden until shown.
        tile->show();
    }
}

void VelkShelfView::showMenu(const VelkFile& file, const QPoint& globalPos)
{
    // Owned by the view: the tile may go while the menu is open.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("tileMenu"));
    // The menu deletes itself once closed, so each right click leaves nothing behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* open = menu->addAction(VelkLanguage::text(QStringLiteral("Open")));
    open->setObjectName(QStringLiteral("open"));
    // The entry is captured by value, so the action still works after its tile is deleted.
    connect(open, &QAction::triggered, this, [this, file] { store_.openFile(file); });
    QAction* remove = menu->addAction(VelkLanguage::text(QStringLiteral("Remove from shelf")));
    remove->setObjectName(QStringLiteral("removeFromShelf"));
    connect(remove, &QAction::triggered, this, [this, file] { store_.removeFile(file); });
    menu->popup(globalPos);
}

void VelkShelfView::drag(const VelkFile& file)
{
    // Neither the tile nor this view runs the drag: both may go while it is under way.
    QPixmap pixmap;
    // The drag image comes from the tile if it still exists; otherwise the drag gets an empty
    // pixmap.
    if (VelkShelfTile* tile = tiles_.value(file.id))
        pixmap = tile->icon();
    VelkFileDragOut::instance().start(VelkShelfTile::dragData(file), pixmap);
}

void VelkShelfView::retranslate()
{
    // Each label gets its English key looked up in the current language.
    for (const auto& [label, key] : std::as_const(fixedTexts_))
        label->setText(VelkLanguage::text(key));
}

void VelkShelfView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only a language change rewrites the fixed texts; file names are never translated.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
