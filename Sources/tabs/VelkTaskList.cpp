/*
 * Shows a scrolling list of to-do cards, building card widgets only for the to-dos in the
 * viewport. VelkTaskList keeps one Item per to-do and a matching tops_ vector of y offsets; an
 * item not yet measured counts as estimate_. layOutRows binary-searches tops_ for the first
 * visible item, reuses cards by id or from spare_, measures each card through VelkTaskRow and
 * VelkTaskTitle heightForWidth, shifts the tops below it, then sets the scroll range and card
 * geometry. VelkTaskTitle caches its QTextLayout per width, so height queries and paints at one
 * width lay the text out once.
 */
#include "tabs/VelkTaskList.h"

#include "controls/VelkFont.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkSymbols.h"
#include "store/VelkLanguage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextLine>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kRowSpacing = 7;
constexpr int kRowPadding = 10;
constexpr int kTitlePixelSize = 12;
constexpr qreal kCheckPixelSize = 17;
constexpr qreal kDeletePixelSize = 10;

} // namespace

// Done to-dos show the filled check, open ones an empty circle.
QString taskCheckSymbol(bool done) { return done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"); }

// --- VelkTaskTitle ---

VelkTaskTitle::VelkTaskTitle(QWidget* parent) : QWidget(parent)
{
    // Clicks pass through the title to the card, so only the two buttons react.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the card's layout give the title as many lines as it needs at the
    // card's width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFont(VelkFont::system(kTitlePixelSize));
    restyle();
}

void VelkTaskTitle::setTask(const QString& title, bool done)
{
    // Unchanged input returns here, with no re-layout or repaint.
    if (title == text_ && done == done_)
        return;
    // A text change drops the cached layout below; a change of done reaches the same reset through
    // the FontChange that setFont sends when strike-out flips.
    const bool relayout = title != text_;
    text_ = title;
    done_ = done;
    QFont f = font();
    f.setStrikeOut(done_); // the line takes the text's colour
    setFont(f);
    setAccessibleName(text_);
    restyle();
    if (relayout) {
        // -1 never equals a laid-out width, because layOut clamps width to at least 1.
        laidOutWidth_ = -1;
        updateGeometry();
    }
}

void VelkTaskTitle::restyle()
{
    colour_ = done_ ? VelkPalette::muted() : VelkPalette::ivory();
    update();
}

int VelkTaskTitle::layOut(int width) const
{
    width = std::max(width, 1);
    if (width == laidOutWidth_)
        return laidOutHeight_;
    // Line breaks in a title break lines here too.
    QString shown = text_;
    // QTextLayout starts a new line at QChar::LineSeparator, so each newline is swapped for it.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout_.setText(shown);
    layout_.setFont(font());
    QTextOption option(layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // A word longer than the line is broken anywhere instead of overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout_.setTextOption(option);
    layout_.beginLayout();
    qreal y = 0;
    // Lines are created until the text runs out, each stacked below the last at the full width.
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_.endLayout();
    laidOutWidth_ = width;
    // The height is never less than one font line, so an empty title still has y = 0 raised to the
    // font's height, matching minimumSizeHint.
    laidOutHeight_ = int(std::ceil(std::max<qreal>(y, QFontMetricsF(font()).height())));
    return laidOutHeight_;
}

int VelkTaskTitle::heightForWidth(int width) const { return layOut(width); }

QSize VelkTaskTitle::sizeHint() const
{
    const QFontMetrics fm(font());
    // The width hint is capped at 400; the real height comes from heightForWidth at the width the
    // layout grants.
    return {std::min(fm.horizontalAdvance(text_), 400), fm.height()};
}

QSize VelkTaskTitle::minimumSizeHint() const { return {0, QFontMetrics(font()).height()}; }

void VelkTaskTitle::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A font or direction change moves the line breaks, so the cache is dropped.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        laidOutWidth_ = -1;
        updateGeometry();
        update();
    } else if (VelkPalette::changedBy(event)) {
        restyle();
    }
}

// Laying out at the new width here lets the paint that follows reuse the cache.
void VelkTaskTitle::resizeEvent(QResizeEvent*) { layOut(width()); }

void VelkTaskTitle::paintEvent(QPaintEvent*)
{
    const int textHeight = layOut(width());
    QPainter p(this);
    p.setPen(colour_);
    // Centred on the card's middle, like the buttons beside it.
    layout_.draw(&p, QPointF(0, std::max(0, (height() - textHeight) / 2)));
}

// --- VelkTaskRow ---

VelkTaskRow::VelkTaskRow(QWidget* parent) : QWidget(parent)
{
    // The check starts as an open circle; setTask sets its real symbol and colour.
    check_ = new VelkSymbolButton(taskCheckSymbol(false), kCheckPixelSize, &VelkPalette::muted, this);
    check_->setObjectName(QStringLiteral("check"));
    check_->setCheckable(true);
    title_ = new VelkTaskTitle(this);
    title_->setObjectName(QStringLiteral("title"));
    delete_ = new VelkSymbolButton(QStringLiteral("xmark"), kDeletePixelSize, &VelkPalette::muted, this);
    delete_->setObjectName(QStringLiteral("delete"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadding, kRowPadding, kRowPadding, kRowPadding);
    row->setSpacing(12);
    row->addWidget(check_, 0, Qt::AlignVCenter);
    row->addWidget(title_, 1);
    row->addWidget(delete_, 0, Qt::AlignVCenter);
    velkLiquidSurface(this, 10, false);

    // The lambdas read id_ at click time, so a reused card reports whichever to-do it shows then.
    connect(check_, &QAbstractButton::clicked, this, [this] { emit toggleRequested(id_); });
    connect(delete_, &QAbstractButton::clicked, this, [this] { emit removeRequested(id_); });
}

void VelkTaskRow::setTask(const VelkTask& task)
{
    id_ = task.id;
    // The object name is the id without braces, giving each shown card a distinct name.
    setObjectName(task.id.toString(QUuid::WithoutBraces));
    check_->setSymbol(taskCheckSymbol(task.done),
                      task.done ? VelkColourRole(&VelkPalette::goldInk) : VelkColourRole(&VelkPalette::muted));
    check_->setChecked(task.done);
    check_->setAccessibleName(task.title);
    delete_->setAccessibleName(VelkLanguage::text(QStringLiteral("Delete")));
    // VelkTaskTitle::setTask returns early when nothing changed, so calling this on every layout
    // pass stays cheap.
    title_->setTask(task.title, task.done);
}

// --- VelkTaskList ---

VelkTaskList::VelkTaskList(QWidget* parent) : QAbstractScrollArea(parent)
{
    velkPrepareScrollArea(this);
    verticalScrollBar()->setSingleStep(20);
    // One line of title in its card: what a card not yet in sight counts as.
    estimate_ = std::max({int(std::ceil(VelkSymbols::side(kCheckPixelSize))),
                          QFontMetrics(VelkFont::system(kTitlePixelSize)).height()}) +
                2 * kRowPadding;
}

void VelkTaskList::setTasks(const QList<VelkTask>& tasks)
{
    // previous outlives the loop below, so the pointers in before stay valid while items_ is
    // rebuilt.
    const std::vector<Item> previous = std::move(items_);
    items_.clear();
    items_.reserve(std::size_t(tasks.size()));
    QHash<QUuid, const Item*> before;
    for (const Item& item : previous)
        before.insert(item.id, &item);
    for (const VelkTask& task : tasks) {
        Item item{task.id, task.title, task.done, -1};
        // A card keeps its measured height while its title and the width stay.
        if (const Item* old = before.value(task.id); old && old->title == task.title)
            item.height = old->height;
        items_.push_back(std::move(item));
    }
    // All tops are recomputed from 0 because any item's height may have changed; layOutRows then
    // measures those in sight.
    placeFrom(0);
    layOutRows();
}

QList<VelkTaskRow*> VelkTaskList::rows() const
{
    QList<VelkTaskRow*> shown;
    // items_ gives the list order; rows_ is a hash with no order.
    for (const Item& item : items_)
        if (VelkTaskRow* r = rows_.value(item.id))
            shown.append(r);
    return shown;
}

void VelkTaskList::scrollToIndex(int index)
{
    if (index < 0 || std::size_t(index) >= items_.size())
        return;
    // setValue clamps to the bar's range, so near the end the to-do can sit lower than the top
    // edge.
    verticalScrollBar()->setValue(tops_[std::size_t(index)]);
    layOutRows();
}

void VelkTaskList::placeFrom(std::size_t index)
{
    // Each top is the previous top plus its height plus 7: with an estimate of 40, tops run 0, 47,
    // 94.
    tops_.resize(items_.size());
    for (std::size_t i = index; i < items_.size(); ++i)
        tops_[i] = i == 0 ? 0 : tops_[i - 1] + heightOf(items_[i - 1]) + kRowSpacing;
}

VelkTaskRow* VelkTaskList::takeRow(const QUuid& id)
{
    // A card already showing this id is returned as is; otherwise a hidden spare is taken or a new
    // card made.
    if (VelkTaskRow* existing = rows_.value(id))
        return existing;
    VelkTaskRow* row = spare_.isEmpty() ? nullptr : spare_.takeLast();
    if (!row) {
        row = new VelkTaskRow(viewport());
        // A card serves whichever to-do it shows at the time of the click.
        connect(row, &VelkTaskRow::toggleRequested, this, &VelkTaskList::toggleRequested);
        connect(row, &VelkTaskRow::removeRequested, this, &VelkTaskList::removeRequested);
    }
    rows_.insert(id, row);
    return row;
}

void VelkTaskList::layOutRows()
{
    // setRange and setValue below can call scrollContentsBy, which calls back in here; the flag
    // stops that re-entry.
    if (layingOut_)
        return;
    layingOut_ = true;
    const int w = viewport()->width();
    const int viewHeight = viewport()->height();
    // A new width invalidates every measured height.
    if (w != width_) {
        width_ = w;
        for (Item& item : items_)
            item.height = -1;
        placeFrom(0);
    }

    QScrollBar* bar = verticalScrollBar();
    int scroll = bar->value();
    QHash<QUuid, VelkTaskRow*> kept;
    std::vector<std::pair<std::size_t, VelkTaskRow*>> shown;
    if (w > 0 && viewHeight > 0 && !items_.empty()) {
        // The first card reaching into sight, then every card down to the bottom edge.
        auto i = std::size_t(
            std::max<std::ptrdiff_t>(0, std::upper_bound(tops_.begin(), tops_.end(), scroll) - tops_.begin() - 1));
        // With tops 0, 47, 94 and scroll 50, upper_bound lands on index 2, so the loop starts at
        // item 1; it stops at the first top at or past the bottom edge, reading tops that
        // placeFrom updates inside the loop.
        for (; i < items_.size() && tops_[i] < scroll + viewHeight; ++i) {
            Item& item = items_[i];
            VelkTaskRow* row = takeRow(item.id);
            // Removing each shown id leaves rows_ holding only cards that left sight, which are
            // set aside below.
            rows_.remove(item.id);
            kept.insert(item.id, row);
            shown.emplace_back(i, row);
            row->setTask(VelkTask{item.id, item.title, item.done});
            const int h = row->heightForWidth(w);
            if (h != item.height) {
                // delta is measured against what the item counted as before, the estimate or its
                // old height.
                const int delta = h - heightOf(item);
                item.height = h;
                placeFrom(i + 1);
                // A card above the top edge that turns out taller than counted pushes
                // the ones in sight down: follow it so they stay where they were.
                if (tops_[i] < scroll && delta != 0)
                    scroll += delta;
            }
        }
    }
    // Cards out of sight are kept aside for the next ones.
    for (VelkTaskRow* gone : std::as_const(rows_)) {
        gone->hide();
        spare_.append(gone);
    }
    rows_ = std::move(kept);

    // The total has no spacing after the last card.
    const int total = items_.empty() ? 0 : tops_.back() + heightOf(items_.back());
    bar->setRange(0, std::max(0, total - viewHeight));
    bar->setPageStep(std::max(1, viewHeight));
    // Reading the value back gives the clamped position the cards are placed against.
    bar->setValue(scroll);
    scroll = bar->value();
    for (const auto& [i, row] : shown) {
        // Each card takes the full viewport width at its top minus the scroll.
        row->setGeometry(0, tops_[i] - scroll, w, heightOf(items_[i]));
        row->show();
    }
    layingOut_ = false;
}

void VelkTaskList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layOutRows();
}

// Every scroll re-lays out, so cards coming into sight are made and measured.
void VelkTaskList::scrollContentsBy(int, int) { layOutRows(); }

bool VelkTaskList::viewportEvent(QEvent* event)
{
    // The viewport paints nothing: the cards are its children.
    if (event->type() == QEvent::Paint)
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}
