/*
 * Shows the store's downloads listing as a column of clickable cards in a scroll area and keeps
 * each card's relative date text current. refresh() matches cards to the listing by path: it
 * reuses existing cards, creates and wires new ones, deletes those no longer listed, and reorders
 * the layout only when the order changed. updateDates() then writes every card's text and arms one
 * single-shot timer for the soonest moment any text will read differently; showing the view starts
 * that cycle and hiding it stops the timer. Each VelkDownloadRow places its parts in place(),
 * mirrored for right-to-left, and paints them itself.
 */
#include "tabs/VelkDownloadsView.h"

#include "controls/VelkDateText.h"
#include "controls/VelkFileIcons.h"
#include "controls/VelkFont.h"
#include "controls/VelkIconButton.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkPlainControls.h"
#include "controls/VelkSectionHeading.h"
#include "platform/Clock.h"
#include "store/DownloadsListing.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

using Unit = platform::DateFormatter::RelativeUnit;

// Time units in milliseconds, the unit QDateTime::msecsTo and QTimer work in.
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
// However far off the next change, look again within the hour: a clock or zone change
// is then caught, and a timer never waits for days.
constexpr qint64 kLongestWait = kHour;

// Card geometry in pixels: the inner margin, the gap between icon, texts, badge and arrow, the
// icon's square side, and the gap between the name line and the date line.
constexpr int kPadding = 9;
constexpr int kListSpacing = 11;
constexpr int kIconSide = 27;
constexpr int kTextSpacing = 3;
// The arrow takes the text size around it, the system's body text.
constexpr qreal kArrowPixelSize = 13;

} // namespace

// For a past date, finds the next instant at which the elapsed count grows by one whole unit,
// counted from the date itself, and returns the milliseconds from now until then. If elapsed
// reports 3 minutes for a date 3 min 20 s old, next is date + 4 min, so the wait is 40 s. Future
// dates beyond the seconds range keep the one-minute default.
qint64 relativeDateChangesIn(const QDateTime& date, const QDateTime& now)
{
    // -1 is the "nothing to wait for" value that updateDates skips.
    if (!date.isValid() || !now.isValid())
        return -1;
    const VelkDateText::Elapsed e = VelkDateText::elapsed(date, now);
    qint64 wait = kMinute;
    if (date <= now) {
        // Counts go up: the text changes when one more whole unit has passed.
        const int n = std::abs(e.amount);
        // Days, months and years are added in local time, so the next boundary follows the local
        // calendar rather than fixed 24-hour steps.
        const QDateTime from = date.toLocalTime();
        QDateTime next;
        switch (e.unit) {
        case Unit::now: next = from.addSecs(1); break;
        case Unit::seconds: next = from.addSecs(n + 1); break;
        case Unit::minutes: next = from.addSecs(qint64(n + 1) * 60); break;
        case Unit::hours: next = from.addSecs(qint64(n + 1) * 3600); break;
        case Unit::days: next = from.addDays(n + 1); break;
        case Unit::weeks: next = from.addDays(qint64(n + 1) * 7); break;
        case Unit::months: next = from.addMonths(n + 1); break;
        case Unit::years: next = from.addYears(n + 1); break;
        }
        wait = now.msecsTo(next);
    } else if (e.unit == Unit::seconds || e.unit == Unit::now) {
        // A date ahead of the clock ("in 5 seconds"): every second while it is close.
        wait = kSecond;
    }
    // The 250 ms floor keeps a boundary that is already reached, or lies behind now, from giving a
    // zero or negative wait and firing in a tight loop.
    return std::clamp<qint64>(wait, 250, kLongestWait);
}

// --- VelkDownloadsView ---

VelkDownloadsView::VelkDownloadsView(VelkStore& store, QWidget* parent)
    : QWidget(parent), store_(store), refresh_(new RefreshCoalescer([this] { refresh(); }, this))
{
    auto* heading = new VelkSectionHeading(QStringLiteral("Downloads"),
                                           QStringLiteral("Recent files from your Downloads folder."), this);
    heading->setObjectName(QStringLiteral("heading"));
    auto* refreshButton = new VelkIconButton(QStringLiteral("arrow.clockwise"), false, QStringLiteral("Refresh"), this);
    refreshButton->setObjectName(QStringLiteral("refresh"));
    // The button only asks the listing to rescan; the cards change when the listing's
    // downloadsChanged signal comes back through the coalescer.
    connect(refreshButton, &QAbstractButton::clicked, this, [this] { store_.downloadsListing().refreshDownloads(); });
    auto* openButton = new VelkIconButton(QStringLiteral("folder"), false, QStringLiteral("Open Downloads"), this);
    openButton->setObjectName(QStringLiteral("openDownloads"));
    connect(openButton, &QAbstractButton::clicked, this, [this] { store_.downloadsListing().openDownloads(); });
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(heading, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(refreshButton, 0, Qt::AlignVCenter);
    header->addWidget(openButton, 0, Qt::AlignVCenter);

    list_ = new QScrollArea(this);
    list_->setObjectName(QStringLiteral("list"));
    velkPrepareScrollArea(list_);
    list_->setWidgetResizable(true);
    auto* rows = new QWidget;
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(6);
    // The stretch sits after every card, so the cards pack at the top of the scroll area.
    rowsLayout_->addStretch(1);
    list_->setWidget(rows);
    rows->setAutoFillBackground(false); // the scroll view gave it a fill of its own

    // Shown only when there are no cards; refresh() sets its visibility.
    emptyText_ = velkEmptyText(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(10);
    root->addLayout(header);
    root->addWidget(list_, 1);
    root->addWidget(emptyText_, 1);

    dateTimer_ = new QTimer(this);
    // Single-shot: each timeout runs updateDates, which starts the timer again for the next
    // change, so the interval adapts to the nearest boundary.
    dateTimer_->setSingleShot(true);
    connect(dateTimer_, &QTimer::timeout, this, &VelkDownloadsView::updateDates);

    // retranslate and refresh build the first texts and cards directly; later listing changes
    // reach refresh() only through the coalescer's watch.
    retranslate();
    refresh();
    refresh_->watch(&store_.downloadsListing(), &DownloadsListing::downloadsChanged);
}

// The cards in display order, the same order as the listing.
QList<VelkDownloadRow*> VelkDownloadsView::rows() const { return order_; }

QDateTime VelkDownloadsView::now() const { return store_.now(); }

// Reconciles cards against the listing by path. With cards {b, c} and a listing [a, b], b is
// reused, a is created, c is deleted, and the order becomes [a, b].
void VelkDownloadsView::refresh()
{
    const QList<VelkDownload>& downloads = store_.downloadsListing().downloads();
    QHash<QString, VelkDownloadRow*> kept;
    QList<VelkDownloadRow*> order;
    for (const VelkDownload& d : downloads) {
        // take() removes the match from rows_, so whatever is left in rows_ after the loop belongs
        // to paths no longer listed.
        VelkDownloadRow* row = rows_.take(d.path);
        if (!row) {
            row = new VelkDownloadRow(list_->widget());
            // The click reads row->download() at click time, so a reused card opens its current
            // entry, not the one it was created for.
            connect(row, &QAbstractButton::clicked, this,
                    [this, row] { store_.downloadsListing().openDownload(row->download()); });
        }
        row->setDownload(d);
        kept.insert(d.path, row);
        order.append(row);
    }
    // Cards whose path is gone; deleting a child widget also removes it from the layout.
    for (VelkDownloadRow* gone : std::as_const(rows_))
        delete gone;
    rows_ = std::move(kept);

    // The layout follows the store's order; cards that stay are only moved.
    if (order != order_) {
        for (VelkDownloadRow* row : std::as_const(order))
            rowsLayout_->removeWidget(row);
        // Inserting at 0..n-1 puts the cards before the trailing stretch, which stays last.
        for (qsizetype i = 0; i < order.size(); ++i)
            rowsLayout_->insertWidget(int(i), order[i]);
        order_ = std::move(order);
    }
    emptyText_->setVisible(order_.isEmpty());
    // New cards have no date text yet, and the set of dates has changed, so texts and timer are
    // recomputed.
    updateDates();
}

// Every card shares one `now`, so all texts agree on the same instant.
void VelkDownloadsView::updateDates()
{
    const QDateTime at = now();
    const QString code = VelkLanguage::currentCode();
    // Stays -1 when no card has a date that can change, which stops the timer below.
    qint64 soonest = -1;
    for (VelkDownloadRow* row : std::as_const(order_)) {
        const QDateTime& date = row->download().date;
        const QString text = VelkDateText::relativeDate(store_.dateFormatter(), date, at, code);
        row->setDateText(text);
        if (text == VelkDateText::unknownDate)
            continue; // a missing date never changes
        const qint64 wait = relativeDateChangesIn(date, at);
        // Keeps the smallest wait over all cards: with cards waiting 40 s and 1 h, the timer is
        // set for 40 s.
        if (wait >= 0 && (soonest < 0 || wait < soonest))
            soonest = wait;
    }
    // The timer runs only while the tab is on screen, and only when a time will change.
    if (isVisible() && soonest >= 0)
        dateTimer_->start(int(soonest));
    else
        dateTimer_->stop();
}

void VelkDownloadsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The texts went stale while the view was hidden and the timer stopped, so they are rewritten
    // and the timer re-armed on show.
    updateDates();
}

void VelkDownloadsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    dateTimer_->stop();
}

void VelkDownloadsView::retranslate()
{
    emptyText_->setText(VelkLanguage::text(QStringLiteral("No recent files. Your Downloads folder will appear here.")));
    for (VelkDownloadRow* row : std::as_const(order_))
        row->retranslate();
}

void VelkDownloadsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The relative texts are built for the current language code, so they are rewritten as
        // well as the fixed strings.
        updateDates();
    }
}

// --- VelkDownloadRow ---

VelkDownloadRow::VelkDownloadRow(QWidget* parent)
    : QAbstractButton(parent), arrow_(QStringLiteral("arrow.up.right"), kArrowPixelSize, &VelkPalette::muted)
{
    // The card is a button for the mouse only; it never takes keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    // Width follows the list; height stays at sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    nameFont_ = VelkFont::system(12, QFont::Medium);
    dateFont_ = VelkFont::system(10);
    badgeFont_ = VelkFont::system(9);
    velkLiquidSurface(this, 10, false);
    // retranslate() sets the badge text and runs place(); restyle() sets the colours and renders
    // the arrow.
    retranslate();
    restyle();
}

void VelkDownloadRow::setDownload(const VelkDownload& download)
{
    // Only a new path reloads the icon; a new name or partial flag changes the name's elision and
    // whether the badge takes room, so the card is placed again.
    const bool newPath = download.path != download_.path;
    const bool newName = download.name != download_.name || download.isPartial != download_.isPartial;
    download_ = download;
    setObjectName(download_.path);
    setAccessibleName(download_.name);
    if (newPath)
        icon_ = VelkFileIcons::icon(download_.path);
    if (newPath || newName) {
        place();
        update();
    }
}

void VelkDownloadRow::setDateText(const QString& text)
{
    if (text == dateText_)
        return;
    dateText_ = text;
    // Repaints only the date line, grown by a pixel on each side to cover rounding of the
    // fractional rect.
    update(dateRect_.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void VelkDownloadRow::retranslate()
{
    badge_ = VelkLanguage::text(QStringLiteral("IN PROGRESS"));
    place();
    update();
}

void VelkDownloadRow::restyle()
{
    nameColour_ = VelkPalette::ivory();
    dateColour_ = VelkPalette::muted();
    badgeColour_ = VelkPalette::paleGoldInk();
    arrow_.render(*this);
    update();
}

QSize VelkDownloadRow::sizeHint() const
{
    // Height is the taller of the icon and the two text lines, plus padding above and below; the
    // width of 200 is only a starting hint.
    const qreal texts = QFontMetricsF(nameFont_).height() + kTextSpacing + QFontMetricsF(dateFont_).height();
    return {200, int(std::ceil(std::max<qreal>(kIconSide, texts))) + 2 * kPadding};
}

// Any width is allowed, at the height sizeHint asks for.
QSize VelkDownloadRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

// Works from the trailing edge inward: the arrow, then the badge only for a partial download, and
// the text gets what is left between icon and badge, never below zero.
void VelkDownloadRow::place()
{
    // Leading to trailing: icon, the two lines, the flexible gap, the badge, the arrow.
    const qreal w = width(), h = height();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Mirrors a rect across the card's width: on a 300-wide card, an icon at x 9 with width 27
    // moves to x 264.
    const auto mirrored = [&](QRectF r) { return rtl ? QRectF(w - r.right(), r.top(), r.width(), r.height()) : r; };
    const QFontMetricsF nameMetrics(nameFont_), dateMetrics(dateFont_), badgeMetrics(badgeFont_);
    const qreal arrowSide = arrow_.side();

    qreal trailing = w - kPadding;
    const QRectF arrow(trailing - arrowSide, (h - arrowSide) / 2, arrowSide, arrowSide);
    trailing = arrow.left() - kListSpacing;
    QRectF badge;
    if (download_.isPartial) {
        const qreal bw = badgeMetrics.horizontalAdvance(badge_);
        badge = QRectF(trailing - bw, (h - badgeMetrics.height()) / 2, bw, badgeMetrics.height());
        trailing = badge.left() - kListSpacing;
    }
    const QRectF icon(kPadding, (h - kIconSide) / 2, kIconSide, kIconSide);
    const qreal textLeft = icon.right() + kListSpacing;
    const qreal textWidth = std::max<qreal>(0, trailing - textLeft);
    const qreal textsHeight = nameMetrics.height() + kTextSpacing + dateMetrics.height();
    const qreal top = (h - textsHeight) / 2;
    iconRect_ = mirrored(icon);
    nameRect_ = mirrored(QRectF(textLeft, top, textWidth, nameMetrics.height()));
    dateRect_ = mirrored(QRectF(textLeft, top + nameMetrics.height() + kTextSpacing, textWidth, dateMetrics.height()));
    badgeRect_ = mirrored(badge);
    arrowRect_ = mirrored(arrow);
    // The name is cut to the final text width, so it is recomputed on every resize, badge change
    // or new name.
    shownName_ = nameMetrics.elidedText(download_.name, Qt::ElideRight, textWidth);
}

// A palette change restyles, an arrow event the arrow tracks triggers a repaint, and a direction
// change re-places; every event still goes on to the base class.
bool VelkDownloadRow::event(QEvent* event)
{
    if (VelkPalette::changedBy(event))
        restyle();
    else if (arrow_.follow(event, *this))
        update();
    else if (event->type() == QEvent::LayoutDirectionChange)
        place();
    return QAbstractButton::event(event);
}

void VelkDownloadRow::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // Every rect depends on width and height, so they are computed again after each resize.
    place();
}

void VelkDownloadRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The pressed card is drawn at 70% opacity.
    if (isDown())
        p.setOpacity(0.7);
    if (!icon_.isNull())
        icon_.paint(&p, iconRect_.toAlignedRect(), Qt::AlignCenter);
    // Each text runs in its own direction, so a Latin name cut short in a right-to-left
    // panel ends in its ellipsis on its own right, and starts at the leading edge.
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    // AlignAbsolute makes the chosen side literal, so text sits at the card's leading edge
    // whatever direction the text itself runs in.
    const int side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    const int leading = Qt::AlignVCenter | side | Qt::AlignAbsolute | Qt::TextSingleLine;
    p.setFont(nameFont_);
    p.setPen(nameColour_);
    p.drawText(nameRect_, leading, shownName_);
    p.setFont(dateFont_);
    p.setPen(dateColour_);
    p.drawText(dateRect_, leading, dateText_);
    // The badge is drawn only for unfinished downloads, matching place(), which gives it room only
    // then.
    if (download_.isPartial) {
        p.setFont(badgeFont_);
        p.setPen(badgeColour_);
        p.drawText(badgeRect_, Qt::AlignCenter | Qt::TextSingleLine, badge_);
    }
    arrow_.paint(p, arrowRect_);
}
