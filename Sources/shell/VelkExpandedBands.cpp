/*
 * Builds the expanded panel's header and footer bands. The header shows the glyph, the translated
 * brand lines, the date and the pin and minimize buttons. It redraws the date at each midnight
 * through a single-shot timer and follows the store's pinned state. The footer shows the maker
 * line and a status of symbol and text chosen by footerStatus from playback and the settings' save
 * state. Both bands refresh through a coalescer and translate their text again on language
 * changes.
 */
#include "shell/VelkExpandedBands.h"

#include "controls/VelkDateText.h"
#include "controls/VelkFont.h"
#include "controls/VelkIconButton.h"
#include "controls/VelkPalette.h"
#include "controls/VelkPlainControls.h"
#include "platform/Clock.h"
#include "shell/VelkExpandedView.h"
#include "shell/VelkSurfaceWidgets.h"
#include "store/MediaService.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderHeight = 70;
constexpr int kHeaderSpacing = 12;
constexpr int kGlyphSide = 30;
constexpr int kFooterHeight = 32;
constexpr int kFooterPadding = 24;
constexpr int kFooterSpacing = 8; // a stack's default spacing
constexpr int kDotSide = 4;

QColor footerColour() { return VelkPalette::withOpacity(VelkPalette::muted(), 0.75); }

// The footer's gold dot.
class GoldDot : public QWidget {
public:
    explicit GoldDot(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("dot"));
        setFixedSize(kDotSide, kDotSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(VelkPalette::goldInk());
        p.drawEllipse(QRectF(rect()));
    }
};

} // namespace

QString pinSymbol(bool pinned) { return pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"); }

// A failed save comes first: a failed save with music playing still shows info.circle with "Not
// saved: %@". The %@ is filled with the translated reason in the footer's refresh.
VelkFooterStatus footerStatus(bool isPlaying, VelkStore::SettingsSave save)
{
    // Settings that cannot be saved outrank the playback status: they are being lost.
    if (save != VelkStore::SettingsSave::ok)
        return {QStringLiteral("info.circle"), QStringLiteral("Not saved: %@"), VelkStore::settingsSaveReason(save)};
    if (isPlaying)
        return {QStringLiteral("waveform"), QStringLiteral("Music playing"), {}};
    return {QStringLiteral("circle.dotted"), QStringLiteral("Ready"), {}};
}

// --- header ---

VelkExpandedHeader::VelkExpandedHeader(VelkStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("header"));
    setFixedHeight(kHeaderHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(VelkExpandedView::sidePadding, 0, VelkExpandedView::sidePadding, 0);
    row->setSpacing(kHeaderSpacing);

    auto* glyph = new VelkGlyphImage(kGlyphSide, this);
    glyph->setObjectName(QStringLiteral("glyph"));
    auto* brand = new QVBoxLayout;
    brand->setSpacing(2);
    maker_ = new VelkToneText(VelkFont::system(9, QFont::Bold, 2.3), &VelkPalette::ivory, this);
    maker_->setObjectName(QStringLiteral("maker"));
    name_ = new VelkToneText(VelkFont::system(15, QFont::Medium, 2.1), &VelkPalette::ivory, this);
    name_->setObjectName(QStringLiteral("name"));
    brand->addStretch(1);
    brand->addWidget(maker_);
    brand->addWidget(name_);
    brand->addStretch(1);
    date_ = new VelkToneText(VelkFont::system(11), &VelkPalette::muted, this);
    date_->setObjectName(QStringLiteral("date"));
    pin_ = new VelkIconButton(pinSymbol(false), false, QStringLiteral("Keep VELK open"), this);
    pin_->setObjectName(QStringLiteral("pin"));
    minimize_ = new VelkIconButton(QStringLiteral("chevron.up"), false, QStringLiteral("Minimize"), this);
    minimize_->setObjectName(QStringLiteral("minimize"));
    // The pin button toggles the store's pinned flag. The icon updates when pinnedChanged reaches
    // the coalescer.
    connect(pin_, &QAbstractButton::clicked, this, [this] { store_.setPinned(!store_.pinned()); });
    connect(minimize_, &QAbstractButton::clicked, this, [this] {
        // Minimize clears the pin before it dismisses the panel.
        store_.setPinned(false);
        store_.dismissPanel();
    });

    row->addWidget(glyph, 0, Qt::AlignVCenter);
    row->addLayout(brand);
    row->addStretch(1);
    // The date gives way first when the row is short of room.
    row->addWidget(date_, 0, Qt::AlignVCenter);
    row->addWidget(pin_, 0, Qt::AlignVCenter);
    row->addWidget(minimize_, 0, Qt::AlignVCenter);

    // The timer is armed again by every refreshDate for the time left until the next day, so the
    // date changes at midnight.
    midnight_ = new QTimer(this);
    midnight_->setSingleShot(true);
    connect(midnight_, &QTimer::timeout, this, &VelkExpandedHeader::refreshDate);

    // Only the pin state is watched. The date is driven by the timer, by each show and by language
    // changes.
    coalescer_ = new RefreshCoalescer([this] { refresh(); }, this);
    coalescer_->watch(&store_, &VelkStore::pinnedChanged);
    retranslate();
    refresh();
}

void VelkExpandedHeader::refresh()
{
    const bool pinned = store_.pinned();
    pin_->setSymbol(pinSymbol(pinned));
    pin_->setActive(pinned);
}

void VelkExpandedHeader::retranslate()
{
    maker_->setText(VelkLanguage::text(QStringLiteral("TAVRHOLM")));
    name_->setText(VelkLanguage::text(QStringLiteral("VELK")));
    refreshDate();
}

void VelkExpandedHeader::refreshDate()
{
    const QDateTime now = store_.now();
    // The date is formatted for the language the selection resolves to, not only the one chosen by
    // name.
    date_->setText(
        VelkDateText::headerDate(store_.dateFormatter(), now, VelkLanguage::resolvedCode(store_.languageSelection())));
    midnight_->start(velkMsecsToNextDay(now));
}

void VelkExpandedHeader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void VelkExpandedHeader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each show also rereads the clock and rearms the midnight timer.
    refreshDate();
}

// --- footer ---

VelkExpandedFooter::VelkExpandedFooter(VelkStore& store, QWidget* parent)
    : QWidget(parent), store_(store), media_(store.media())
{
    setObjectName(QStringLiteral("footer"));
    setFixedHeight(kFooterHeight);
    const QFont font = VelkFont::system(9, QFont::Medium);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kFooterPadding, 0, kFooterPadding, 0);
    row->setSpacing(kFooterSpacing);
    maker_ = new VelkToneText(VelkFont::system(9, QFont::Medium, 1.5), &footerColour, this);
    maker_->setObjectName(QStringLiteral("maker"));
    // The footer starts on the "ready" symbol; the first refresh, run from retranslate, puts in
    // the real one.
    symbol_ = new VelkSymbolImage(footerStatus(false, VelkStore::SettingsSave::ok).symbol, 9, &footerColour, this);
    symbol_->setObjectName(QStringLiteral("statusSymbol"));
    status_ = new VelkToneText(font, &footerColour, this);
    status_->setObjectName(QStringLiteral("status"));
    dot_ = new GoldDot(this);
    // The maker line's stretch takes the spare width and pushes the status and the dot to the
    // trailing edge.
    row->addWidget(maker_, 1, Qt::AlignVCenter);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    row->addWidget(status_, 0, Qt::AlignVCenter);
    row->addWidget(dot_, 0, Qt::AlignVCenter);

    coalescer_ = new RefreshCoalescer([this] { refresh(); }, this);
    coalescer_->watch(&media_, &MediaService::isPlayingChanged);
    coalescer_->watch(&store_, &VelkStore::settingsSaveChanged);
    // retranslate runs refresh, so the footer's status is set before it is first shown.
    retranslate();
}

void VelkExpandedFooter::refresh()
{
    const VelkFooterStatus status = footerStatus(media_.isPlaying(), store_.settingsSave());
    symbol_->setSymbol(status.symbol);
    symbol_->setProperty("symbol", status.symbol);
    // A text without a reason is simply translated. With a reason, the translated reason is put
    // into the translated template.
    status_->setText(status.reason.isEmpty()
                         ? VelkLanguage::text(status.text)
                         : VelkLanguage::formatted(status.text, {VelkLanguage::text(status.reason)}));
}

void VelkExpandedFooter::retranslate()
{
    maker_->setText(VelkLanguage::text(QStringLiteral("SOFTWARE BY TAVRHOLM")));
    refresh();
}

void VelkExpandedFooter::changeEvent(QEvent* event)
{
    // The maker line and the status are set again in the new language.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
