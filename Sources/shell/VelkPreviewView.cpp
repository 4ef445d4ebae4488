/*
 * Builds the preview surface and keeps its cards current. The constructor lays a top row (the
 * music card and the focus, shelf and calendar quick cards) over a bottom row (glyph, brand, six
 * links, pin and close). That sits above a backdrop and below a mouse-transparent stroke, and
 * every card and link calls store_.showTab with its tab. Live values come from refresh, which a
 * RefreshCoalescer reruns when the store's files or pin, the focus session or the calendar change,
 * when a single-shot timer reaches local midnight, and on each show. retranslate sets the texts
 * looked up by key and ends in refresh; it runs at construction and on each LanguageChange.
 */
#include "shell/VelkPreviewView.h"

#include "controls/VelkDateText.h"
#include "controls/VelkFont.h"
#include "controls/VelkLiquidBackdrop.h"
#include "controls/VelkLiquidCapsuleModifier.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkLiquidGroup.h"
#include "controls/VelkPalette.h"
#include "controls/VelkPlainControls.h"
#include "controls/VelkTopAttachedShape.h"
#include "platform/Clock.h"
#include "shell/VelkCompactStatus.h"
#include "shell/VelkExpandedBands.h"
#include "shell/VelkPreviewMusicCard.h"
#include "shell/VelkSurfaceWidgets.h"
#include "store/CalendarFeed.h"
#include "store/FocusSession.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The heights add up to the fixed 165: 13 of top padding, the 86-high cards and the 48-high bottom
// row make 147, which leaves the 18 that the column's closing stretch keeps empty.
constexpr int kTopPadding = 13;
constexpr int kCardSpacing = 10;
constexpr int kCardPaddingX = 12;
constexpr int kCardPaddingY = 8;
constexpr int kBottomHeight = 48;
constexpr int kBottomPaddingX = 16;
constexpr int kBottomPaddingTop = 10;
constexpr int kLinkHeight = 24;
constexpr QSize kPlainButton{24, 24};
constexpr qreal kPreviewStrokeWidth = 0.75;

// These colours are functions, not values, so a widget holding one as its colour role can call it
// again; VelkToneText does so on each palette change.
QColor arrowColour() { return VelkPalette::withOpacity(VelkPalette::muted(), 0.7); }
QColor linkColour() { return VelkPalette::withOpacity(VelkPalette::ivory(), 0.78); }

// The tooltip of a button that shows no words, and its name for a screen reader.
void setHelp(QWidget* button, const QString& key)
{
    // The text is looked up on each call, so calling again after a language change brings both the
    // tooltip and the accessible name up to date.
    const QString text = VelkLanguage::text(key);
    button->setToolTip(text);
    button->setAccessibleName(text);
}

} // namespace

QString previewFocusHeading(bool isTimerRunning)
{
    // Returns the key, not the words: setHeading looks it up in the chosen language.
    return isTimerRunning ? QStringLiteral("FOCUSING") : QStringLiteral("FOCUS");
}

QString previewCount(qsizetype count, const QString& format)
{
    // The count is widened to qint64 to match the %lld that the cards' formats use.
    return VelkLanguage::formatted(format, {qint64(count)});
}

// --- quick card ---

VelkQuickCard::VelkQuickCard(const QString& symbol, int width, QWidget* parent) : QWidget(parent)
{
    // height is the class's 86. The size must be fixed before the button takes rect(), or the
    // button would not cover the card.
    setFixedSize(width, height);
    button_ = new VelkPressable(this);
    button_->setObjectName(QStringLiteral("button"));
    button_->setGeometry(rect());
    velkLiquidSurface(button_, 16, false);
    // The card's own clicked passes on the button's, so owners connect to the card and never touch
    // the button.
    connect(button_, &QAbstractButton::clicked, this, &VelkQuickCard::clicked);

    // The top line has no parent yet and column adopts it below. Its images are already children
    // of button_, which makes them mouse-transparent, so presses on them reach the button.
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new VelkSymbolImage(symbol, 11, &VelkPalette::goldInk, button_), 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(new VelkSymbolImage(QStringLiteral("arrow.up.right"), 8, &arrowColour, button_), 0,
                   Qt::AlignVCenter);
    heading_ = new VelkToneText(VelkFont::system(9, QFont::Bold, 1), &VelkPalette::muted, button_);
    heading_->setObjectName(QStringLiteral("heading"));
    value_ = new VelkToneText(VelkFont::system(16, QFont::DemiBold), &VelkPalette::ivory, button_);
    value_->setObjectName(QStringLiteral("value"));
    caption_ = new VelkToneText(VelkFont::system(9), &VelkPalette::muted, button_);
    caption_->setObjectName(QStringLiteral("caption"));

    // Stretches above and below centre the four lines vertically in the 86-high card.
    auto* column = new QVBoxLayout(button_);
    column->setContentsMargins(kCardPaddingX, kCardPaddingY, kCardPaddingX, kCardPaddingY);
    column->setSpacing(3);
    column->addStretch(1);
    column->addLayout(top);
    column->addWidget(heading_);
    column->addWidget(value_);
    column->addWidget(caption_);
    column->addStretch(1);
}

void VelkQuickCard::setHeading(const QString& key)
{
    // The key is kept so retranslate can look it up again; the accessible name follows the
    // looked-up heading, not the key.
    headingKey_ = key;
    heading_->setText(VelkLanguage::text(key));
    button_->setAccessibleName(heading_->text()); // the card, to a screen reader
}

// Values are shown as given and never looked up, so retranslate leaves them alone; the preview's
// refresh sets them again.
void VelkQuickCard::setValue(const QString& value) { value_->setText(value); }

void VelkQuickCard::setCaption(const QString& key)
{
    // Kept, like the heading's key, for retranslate.
    captionKey_ = key;
    caption_->setText(VelkLanguage::text(key));
}

void VelkQuickCard::retranslate()
{
    // Both setters look their stored key up anew, so the card needs nothing more on a language
    // change.
    setHeading(headingKey_);
    setCaption(captionKey_);
}

void VelkQuickCard::changeEvent(QEvent* event)
{
    // The base handler runs first; only LanguageChange leads to new lookups.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// --- preview ---

VelkPreviewView::VelkPreviewView(VelkStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("VelkPreviewView"));
    // The size is fixed, so outline_ is computed once here and stays valid for every later
    // mousePressEvent.
    setFixedSize(previewSize);
    backdrop_ = new VelkLiquidBackdrop(VelkTopAttachedShape(cornerRadius), store_.isLight(), this);
    backdrop_->setGeometry(rect());
    outline_ = VelkTopAttachedShape(cornerRadius).path(QRectF(rect()));

    // The column has no margins or spacing; each row carries its own padding.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopRow(), 0, Qt::AlignHCenter);
    column->addWidget(buildBottomRow());
    column->addStretch(1); // the last 18 points stay empty

    // The stroke is created after the rows and raised, so it draws over the cards' edges. It takes
    // no mouse input, so the cards below it still get every click.
    auto* stroke = new VelkSurfaceStroke(
        VelkTopAttachedShape(cornerRadius),
        [](const QRectF&) { return QBrush(VelkPalette::withOpacity(VelkPalette::paleGold(), 0.26)); },
        kPreviewStrokeWidth, this);
    stroke->setGeometry(rect());
    stroke->raise();

    // Each refresh re-aims this one-shot timer. Its timeout only marks the coalescer dirty, so the
    // change of date arrives through the same refresh as any other change.
    midnight_ = new QTimer(this);
    midnight_->setSingleShot(true);
    connect(midnight_, &QTimer::timeout, this, [this] { coalescer_->markDirty(); });

    // refresh runs through the coalescer, which watches the store's file and pin signals, the
    // focus session's running state and seconds, and the calendar's events. The timer above reads
    // coalescer_ only when it fires, so it may be made first.
    coalescer_ = new RefreshCoalescer([this] { refresh(); }, this);
    for (auto signal : {&VelkStore::filesChanged, &VelkStore::pinnedChanged})
        coalescer_->watch(&store_, signal);
    for (auto signal : {&FocusSession::isTimerRunningChanged, &FocusSession::secondsRemainingChanged})
        coalescer_->watch(&store_.focus(), signal);
    coalescer_->watch(&store_.calendar(), &CalendarFeed::calendarEventsChanged);
    // retranslate sets the keyed texts and ends in refresh, so every card has its value before the
    // first show. refresh needs midnight_ and all the cards, which are made above.
    retranslate();
}

QWidget* VelkPreviewView::buildTopRow()
{
    // Card widths add up to 280 + 147 + 134 + 175 plus three gaps of 10, 766 in all, which the
    // column centres in the 820-wide preview.
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("topRow"));
    auto* stack = new QHBoxLayout(row);
    stack->setContentsMargins(0, kTopPadding, 0, 0);
    stack->setSpacing(kCardSpacing);

    // The music card gets a callback rather than a signal; it opens the media tab.
    music_ = new VelkPreviewMusicCard(
        store_.media(), [this] { store_.showTab(VelkTab::media); }, row);
    focus_ = new VelkQuickCard(QStringLiteral("timer"), 147, row);
    focus_->setObjectName(QStringLiteral("focusCard"));
    shelf_ = new VelkQuickCard(QStringLiteral("tray.full.fill"), 134, row);
    shelf_->setObjectName(QStringLiteral("shelfCard"));
    calendar_ = new VelkQuickCard(QStringLiteral("calendar"), 175, row);
    calendar_->setObjectName(QStringLiteral("calendarCard"));
    connect(focus_, &VelkQuickCard::clicked, this, [this] { store_.showTab(VelkTab::focus); });
    connect(shelf_, &VelkQuickCard::clicked, this, [this] { store_.showTab(VelkTab::shelf); });
    connect(calendar_, &VelkQuickCard::clicked, this, [this] { store_.showTab(VelkTab::calendar); });
    for (QWidget* card : {static_cast<QWidget*>(music_), static_cast<QWidget*>(focus_), static_cast<QWidget*>(shelf_),
                          static_cast<QWidget*>(calendar_)})
        stack->addWidget(card, 0, Qt::AlignVCenter);
    return velkLiquidGroup(row, 9);
}

VelkPressable* VelkPreviewView::quickLink(const QString& title, const QString& symbol, VelkTab tab)
{
    // The untranslated title goes into the object name and the "title" property. retranslate reads
    // the property back to look the label up anew, and finds the label by its "title" object name.
    auto* link = new VelkPressable(this);
    link->setObjectName(QStringLiteral("link.") + title);
    link->setProperty("title", title);
    link->setFixedHeight(kLinkHeight);
    link->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* stack = new QHBoxLayout(link);
    stack->setContentsMargins(8, 0, 8, 0);
    stack->setSpacing(5);
    stack->addWidget(new VelkSymbolImage(symbol, 10, &linkColour, link), 0, Qt::AlignVCenter);
    auto* label = new VelkToneText(VelkFont::system(10, QFont::Medium), &linkColour, link);
    label->setObjectName(QStringLiteral("title"));
    stack->addWidget(label, 0, Qt::AlignVCenter);
    velkLiquidCapsule(link, false);
    connect(link, &QAbstractButton::clicked, this, [this, tab] { store_.showTab(tab); });
    // links_ keeps the creation order, and retranslate walks it.
    links_.append(link);
    return link;
}

QWidget* VelkPreviewView::buildBottomRow()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("bottomRow"));
    // 48 high: 10 of top padding, then the 24-high links and buttons centred in the 38 that
    // remain.
    row->setFixedHeight(kBottomHeight);
    auto* stack = new QHBoxLayout(row);
    stack->setContentsMargins(kBottomPaddingX, kBottomPaddingTop, kBottomPaddingX, 0);
    stack->setSpacing(4);

    auto* glyph = new VelkGlyphImage(15, row);
    glyph->setObjectName(QStringLiteral("glyph"));
    stack->addWidget(glyph, 0, Qt::AlignVCenter);
    stack->addSpacing(2);
    brand_ = new VelkToneText(VelkFont::system(9, QFont::Bold, 1.5), &VelkPalette::paleGoldInk, row);
    brand_->setObjectName(QStringLiteral("brand"));
    stack->addWidget(brand_, 0, Qt::AlignVCenter);
    stack->addSpacing(8);
    // Each title is both the lookup key for its label and part of its object name, as in
    // "link.Music".
    const struct {
        const char* title;
        const char* symbol;
        VelkTab tab;
    } links[] = {
        {"Music", "music.note", VelkTab::media},         {"Shelf", "tray", VelkTab::shelf},
        {"Notes", "note.text", VelkTab::notes},          {"To-dos", "checkmark.circle", VelkTab::tasks},
        {"Downloads", "arrow.down", VelkTab::downloads}, {"More", "square.grid.2x2", VelkTab::settings},
    };
    for (const auto& l : links)
        stack->addWidget(quickLink(QString::fromUtf8(l.title), QString::fromLatin1(l.symbol), l.tab), 0,
                         Qt::AlignVCenter);
    // The stretch pushes pin and close to the row's trailing end.
    stack->addStretch(1);

    pin_ = new VelkSymbolButton(QStringLiteral("pin"), 10, &VelkPalette::muted, row);
    pin_->setFixedSize(kPlainButton);
    pin_->setObjectName(QStringLiteral("pin"));
    // The click only flips the store's flag. The pinnedChanged signal, which the coalescer
    // watches, brings the new symbol, colour and tooltip through refresh.
    connect(pin_, &QAbstractButton::clicked, this, [this] { store_.setPinned(!store_.pinned()); });
    close_ = new VelkSymbolButton(QStringLiteral("chevron.up"), 10, &VelkPalette::muted, row);
    close_->setFixedSize(kPlainButton);
    close_->setObjectName(QStringLiteral("close"));
    // Closing leaves the pin as it is: the next preview stays open too.
    connect(close_, &QAbstractButton::clicked, this, [this] { store_.dismissPanel(); });
    stack->addWidget(pin_, 0, Qt::AlignVCenter);
    stack->addWidget(close_, 0, Qt::AlignVCenter);
    return row;
}

// Passed straight to the backdrop, which was built with the store's look at construction.
void VelkPreviewView::setLight(bool isLight) { backdrop_->setLight(isLight); }

void VelkPreviewView::refresh()
{
    // The heading is chosen here rather than in retranslate because it changes with the timer's
    // state.
    const bool running = store_.focus().isTimerRunning();
    focus_->setHeading(previewFocusHeading(running));
    focus_->setValue(focusClockText(store_.focus().secondsRemaining()));
    // The file count is a value, not a key, so a language change reaches it only through the
    // refresh that retranslate ends with.
    shelf_->setValue(previewCount(store_.files().size(), QStringLiteral("%lld files")));
    // One instant feeds both the date shown and the delay to midnight, so the two cannot disagree.
    const QDateTime now = store_.now();
    const platform::DateFormatter* formatter = store_.dateFormatter();
    // Today in the system's locale, not the chosen language.
    calendar_->setValue(VelkDateText::calendarCardDate(formatter, now, VelkDateText::systemLocale(formatter)));
    // Already in the chosen language: a caption with a count is no key of the tables.
    calendar_->setCaption(previewCount(store_.calendar().calendarEvents().size(), QStringLiteral("%lld upcoming")));
    // velkMsecsToNextDay caps the wait at an hour. At 09:00 the timer fires at 10:00, refreshes
    // and re-aims; only the refresh just after midnight shows a new date.
    midnight_->start(velkMsecsToNextDay(now));

    // Pinned shows in pale gold ink and unpinned in muted; the help key names what a click will
    // do.
    const bool pinned = store_.pinned();
    const VelkColourRole colour =
        pinned ? VelkColourRole(&VelkPalette::paleGoldInk) : VelkColourRole(&VelkPalette::muted);
    pin_->setSymbol(pinSymbol(pinned), colour);
    setHelp(pin_, pinned ? QStringLiteral("Unpin VELK") : QStringLiteral("Keep VELK open"));
}

void VelkPreviewView::retranslate()
{
    // Only the fixed texts are set here. The focus heading and the calendar caption depend on
    // state and come from refresh.
    focus_->setCaption(QStringLiteral("Focus timer"));
    shelf_->setHeading(QStringLiteral("SHELF"));
    shelf_->setCaption(QStringLiteral("Drop & retrieve"));
    calendar_->setHeading(QStringLiteral("CALENDAR"));
    brand_->setText(VelkLanguage::text(QStringLiteral("VELK")));
    // Each link's label is looked up from its stored title. Its tooltip and accessible name are
    // the "Open %@" format filled with that same stored title.
    for (VelkPressable* link : std::as_const(links_)) {
        const QString title = link->property("title").toString();
        link->findChild<VelkToneText*>(QStringLiteral("title"))->setText(VelkLanguage::text(title));
        const QString tip = VelkLanguage::formatted(QStringLiteral("Open %@"), {title});
        link->setToolTip(tip);
        link->setAccessibleName(tip);
    }
    setHelp(close_, QStringLiteral("Close VELK"));
    // refresh runs last so the state-dependent texts follow the new language too.
    refresh();
}

void VelkPreviewView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void VelkPreviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Through refresh, this also re-aims the midnight timer.
    coalescer_->markDirty(); // today's date
}

// Inside the outline the event stays accepted, as Qt delivers it, and goes no further.
void VelkPreviewView::mousePressEvent(QMouseEvent* event)
{
    // Beyond the rounded corners the click is for whatever lies behind.
    if (!outline_.contains(event->position()))
        event->ignore();
}
