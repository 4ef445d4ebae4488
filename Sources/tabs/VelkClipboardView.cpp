/*
 * Builds the Clipboard tab: a button row for each history entry, and a view with a header (switch
 * and clear button) over a stacked area that shows either an empty state or a scrolling list. The
 * constructor hands the store's two clipboard signals to a RefreshCoalescer whose callback is
 * refresh(), then calls refresh() once so the first show matches the store. refresh() picks the
 * page with contentFor() and then, except when capture is off, lines the rows up with the store's
 * list by index. Clicks on the switch, the clear button and the rows only call the store; widgets
 * change when the store's signals come back through refresh().
 */
#include "tabs/VelkClipboardView.h"

#include "controls/VelkClampedText.h"
#include "controls/VelkFont.h"
#include "controls/VelkIconButton.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkScrollBar.h"
#include "controls/VelkSectionHeading.h"
#include "controls/VelkSwitch.h"
#include "controls/VelkSymbols.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkStore.h"

#include <QBoxLayout>
#include <QEvent>
#include <QStackedLayout>

namespace {

// One point size serves the row text and its copy symbol, so the symbol's box matches the text.
constexpr int kRowTextSize = 11;

} // namespace

// --- VelkClipboardRow ---

VelkClipboardRow::VelkClipboardRow(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("row"));
    setFocusPolicy(Qt::NoFocus);
    // As wide as the list and as tall as its text needs (buttons ask for their hint).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The glass card lies behind the row, which is why paintEvent draws nothing.
    velkLiquidSurface(this, 10, false);

    text_ = new VelkClampedText(
        VelkFont::system(kRowTextSize), [] { return VelkPalette::ivory(); }, 2, this);
    text_->setObjectName(QStringLiteral("text"));
    // Presses go through the text to the row, so the whole card is clickable.
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    const qreal side = VelkSymbols::side(kRowTextSize);
    auto* symbol = new VelkSymbolImage(QStringLiteral("doc.on.doc"), kRowTextSize, &VelkPalette::goldInk, this);
    // The symbol's side is derived from the text size and cut to whole pixels by int().
    symbol->setFixedSize(int(side), int(side));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(text_, 1);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
}

// Read back from the label, so a click copies whatever patchRows last put in this row.
QString VelkClipboardRow::entry() const { return text_->text(); }

void VelkClipboardRow::setEntry(const QString& text) { text_->setText(text); }

void VelkClipboardRow::paintEvent(QPaintEvent*)
{
    // The card is the surface's; the text and the symbol draw themselves.
}

// --- VelkClipboardView ---

VelkClipboardView::VelkClipboardView(VelkStore& store, QWidget* parent)
    : QWidget(parent), store_(store), refresh_(new RefreshCoalescer([this] { refresh(); }, this))
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new VelkSectionHeading(QStringLiteral("Clipboard"),
                                             QStringLiteral("A private, in-memory list of copied text."), this));
    header->addStretch(1);
    // The switch's checked state is set only in refresh(), from the store.
    capture_ = new VelkSwitch(QStringLiteral("Capture"), VelkSwitch::Size::small, this);
    capture_->setObjectName(QStringLiteral("capture"));
    auto* clear = new VelkIconButton(QStringLiteral("trash"), false, QStringLiteral("Clear history"), this);
    clear->setObjectName(QStringLiteral("clearHistory"));
    header->addWidget(capture_);
    header->addWidget(clear);
    root->addLayout(header);
    // Only what the user does reaches the store; showing the store's value does not.
    connect(capture_, &QAbstractButton::clicked, this, [this](bool on) { store_.setClipboardEnabled(on); });
    // Clearing only asks the store; rows disappear when clipboardItemsChanged comes back through
    // the coalescer.
    connect(clear, &QAbstractButton::clicked, this, [this] { store_.resetClipboard(); });

    auto* contentHost = new QWidget(this);
    // Both pages stay alive while hidden, so the rows and the list's scroll position survive a
    // switch to the empty state.
    content_ = new QStackedLayout(contentHost);

    empty_ = new QWidget(contentHost);
    empty_->setObjectName(QStringLiteral("emptyState"));
    auto* emptyStack = new QVBoxLayout(empty_);
    emptyStack->setContentsMargins(16, 0, 16, 0);
    emptyStack->setSpacing(8);
    const qreal side = VelkSymbols::side(27);
    // No symbol yet; refresh() sets one for each empty state.
    emptySymbol_ = new VelkSymbolImage(QString(), 27, &VelkPalette::goldInk, empty_);
    emptySymbol_->setFixedSize(int(side), int(side));
    emptyTitle_ = new VelkClampedText(
        VelkFont::system(13, QFont::DemiBold), [] { return VelkPalette::ivory(); }, 1, empty_);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle_->setAlignment(Qt::AlignHCenter);
    emptyDetail_ = new VelkClampedText(
        VelkFont::system(11), [] { return VelkPalette::muted(); }, 6, empty_);
    emptyDetail_->setObjectName(QStringLiteral("emptyDetail"));
    emptyDetail_->setAlignment(Qt::AlignHCenter);
    emptyStack->addStretch(1);
    emptyStack->addWidget(emptySymbol_, 0, Qt::AlignHCenter);
    emptyStack->addWidget(emptyTitle_);
    emptyStack->addWidget(emptyDetail_);
    emptyStack->addStretch(1);
    content_->addWidget(empty_);

    auto* scroll = new VelkIndicatorScrollArea(contentHost);
    scroll->setObjectName(QStringLiteral("list"));
    list_ = scroll;
    auto* rowsHost = new QWidget;
    listLayout_ = new QVBoxLayout(rowsHost);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(7);
    // The trailing stretch keeps rows packed at the top; rows are inserted before it.
    listLayout_->addStretch(1);
    scroll->setContent(rowsHost);
    content_->addWidget(list_);
    root->addWidget(contentHost, 1);

    // Both signals go to the coalescer rather than straight to refresh().
    refresh_->watch(&store_, &VelkStore::clipboardEnabledChanged);
    refresh_->watch(&store_, &VelkStore::clipboardItemsChanged);
    // A direct call so the switch and content match the store before the first show.
    refresh();
}

VelkClipboardView::Content VelkClipboardView::contentFor(bool clipboardEnabled, bool hasItems)
{
    // Capture off wins even with saved items: (false, true) gives captureOff, (true, false)
    // nothingCopied, (true, true) list.
    if (!clipboardEnabled)
        return Content::captureOff;
    return hasItems ? Content::list : Content::nothingCopied;
}

void VelkClipboardView::refresh()
{
    // setChecked does not emit clicked, so syncing the switch never writes back to the store.
    capture_->setChecked(store_.clipboardEnabled());
    switch (contentFor(store_.clipboardEnabled(), !store_.clipboardItems().isEmpty())) {
    case Content::captureOff:
        // Shown as written: these two states are not looked up.
        emptySymbol_->setSymbol(QStringLiteral("hand.raised"));
        emptyTitle_->setText(QStringLiteral("Clipboard capture is off"));
        emptyDetail_->setText(QStringLiteral("Enable it here when you want to save copied text."));
        content_->setCurrentWidget(empty_);
        // The history is not consulted, so the rows keep what they showed.
        return;
    case Content::nothingCopied:
        emptySymbol_->setSymbol(QStringLiteral("doc.on.clipboard"));
        emptyTitle_->setText(QStringLiteral("No copied text yet"));
        emptyDetail_->setText(QStringLiteral("Copy text in any app to see it here."));
        content_->setCurrentWidget(empty_);
        // Falls through to patchRows(); with an empty list every row is removed.
        break;
    case Content::list: content_->setCurrentWidget(list_); break;
    }
    patchRows();
}

void VelkClipboardView::patchRows()
{
    const QStringList& items = store_.clipboardItems();
    // Rows are identified by position: the text at each place is replaced, rows beyond
    // the list go, and the scroll position stays.
    while (rows_.size() > items.size()) {
        VelkClipboardRow* row = rows_.takeLast();
        listLayout_->removeWidget(row);
        row->hide();
        // Hidden and taken out of the layout at once, with destruction deferred to the event loop
        // by deleteLater.
        row->deleteLater();
    }
    while (rows_.size() < items.size()) {
        auto* row = new VelkClipboardRow(listLayout_->parentWidget());
        // Reads the entry at click time, so a reused row copies its current text.
        connect(row, &QAbstractButton::clicked, this, [this, row] { store_.copyToClipboard(row->entry()); });
        // Before the closing stretch.
        listLayout_->insertWidget(int(rows_.size()), row);
        rows_.append(row);
    }
    // Every row gets the text at its index: when one item is added to three, a fourth row is
    // appended and each row shows the entry now at its position.
    for (qsizetype i = 0; i < items.size(); ++i)
        rows_[i]->setEntry(items[i]);
}
