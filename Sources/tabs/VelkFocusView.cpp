/*
 * Builds the Focus tab and its two self-painted buttons. The view lays out the ring beside a
 * column of presets, start/pause and reset, the Do Not Disturb switch with "Set up…", and a status
 * line. Each click goes straight to the store's FocusSession. The session's change signals reach
 * refresh() through a RefreshCoalescer, and refresh() reads the session back into the ring,
 * presets, start button, switch and status line. presentSetup() creates the setup sheet over the
 * window when asked and drops its pointer when the sheet reports that it was dismissed.
 */
#include "tabs/VelkFocusView.h"

#include "controls/VelkFont.h"
#include "controls/VelkIconButton.h"
#include "controls/VelkLiquidCapsuleModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkPlainControls.h"
#include "controls/VelkRoundedShape.h"
#include "controls/VelkSectionHeading.h"
#include "controls/VelkSwitch.h"
#include "store/FocusSession.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "tabs/VelkFocusRing.h"
#include "tabs/VelkFocusSetupView.h"
#include "tabs/VelkSheetOverlay.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

namespace {

// English key passed through VelkLanguage::text in refresh(), like the store's own message when
// the switch is on.
const QString timerOnly = QStringLiteral("VELK timer only \u2014 macOS Focus is unchanged.");

// Compares first, so a refresh that yields the same text leaves the label alone.
void setTextIfChanged(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

// The minutes fill the key's one placeholder, so 25 gives the chosen language's form of "25m".
QString focusPresetLabel(int minutes) { return VelkLanguage::formatted(QStringLiteral("%lldm"), {minutes}); }

// With the switch off the result has no symbol and the fixed timer-only text, whatever the
// connection state. With it on, the message is the store's, under a checkmark when connected and
// an info symbol otherwise; (true, false, msg) gives ("info.circle", msg).
FocusStatusLine focusStatusLine(bool useSystemDoNotDisturb, bool systemFocusIsConnected,
                                const QString& systemFocusMessage)
{
    if (!useSystemDoNotDisturb)
        return {QString(), timerOnly};
    return {systemFocusIsConnected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("info.circle"),
            systemFocusMessage};
}

// --- VelkFocusView ---

VelkFocusView::VelkFocusView(VelkStore& store, QWidget* parent)
    : QWidget(parent), store_(store), refresh_(new RefreshCoalescer([this] { refresh(); }, this))
{
    ring_ = new VelkFocusRing(this);

    auto* heading = new VelkSectionHeading(QStringLiteral("Focus Timer"),
                                           QStringLiteral("Give your attention to one thing."), this);
    heading->setObjectName(QStringLiteral("heading"));

    auto* presetRow = new QHBoxLayout;
    presetRow->setSpacing(8);
    // One button per preset, in the order of velkFocusPresets. Each click captures its own
    // minutes; the selected mark comes back through refresh(), not from the click.
    for (int minutes : velkFocusPresets) {
        auto* preset = new VelkPresetButton(minutes, this);
        connect(preset, &QAbstractButton::clicked, this, [this, minutes] { store_.focus().setSessionLength(minutes); });
        presets_.append(preset);
        presetRow->addWidget(preset);
    }
    presetRow->addStretch(1);

    startPause_ = new VelkStartButton(this);
    // Start and pause are one toggle in the session; the button's symbol and title follow in
    // refresh().
    connect(startPause_, &QAbstractButton::clicked, this, [this] { store_.focus().startPauseTimer(); });
    reset_ = new VelkIconButton(QStringLiteral("arrow.counterclockwise"), false, QStringLiteral("Reset"), this);
    reset_->setObjectName(QStringLiteral("reset"));
    connect(reset_, &QAbstractButton::clicked, this, [this] { store_.focus().resetTimer(); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(10);
    buttonRow->addWidget(startPause_, 0, Qt::AlignVCenter);
    buttonRow->addWidget(reset_, 0, Qt::AlignVCenter);
    buttonRow->addStretch(1);

    doNotDisturb_ = new VelkSwitch(QStringLiteral("macOS Do Not Disturb"), VelkSwitch::Size::mini, this);
    doNotDisturb_->setObjectName(QStringLiteral("useSystemDoNotDisturb"));
    doNotDisturb_->setFont(VelkFont::system(10, QFont::Medium));
    // Only the user's own flips are written back: each write repeats the request.
    connect(doNotDisturb_, &QAbstractButton::clicked, this,
            [this](bool on) { store_.focus().setUseSystemDoNotDisturb(on); });
    // Its click shows the sheet and then asks the store to look the shortcuts up again.
    setUp_ = new VelkPlainTextButton(QStringLiteral("Set up\u2026"), VelkFont::system(10, QFont::Medium),
                                     &VelkPalette::paleGoldInk, this);
    setUp_->setObjectName(QStringLiteral("setUp"));
    connect(setUp_, &QAbstractButton::clicked, this, [this] {
        // presentSetup() returns early when a sheet already exists, but the look-up below still
        // runs each time.
        presentSetup();
        store_.focus().refreshSystemFocusSetup();
    });
    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(8);
    switchRow->addWidget(doNotDisturb_, 0, Qt::AlignVCenter);
    switchRow->addWidget(setUp_, 0, Qt::AlignVCenter);
    switchRow->addStretch(1);

    // The symbol stands at the size of the text around it, the system's body text.
    statusSymbol_ = new VelkSymbolImage(QStringLiteral("info.circle"), 13, &VelkPalette::muted, this);
    statusSymbol_->setObjectName(QStringLiteral("statusSymbol"));
    statusText_ = velkWrappingLabel(VelkFont::system(10), &VelkPalette::muted, this);
    statusText_->setObjectName(QStringLiteral("statusText"));
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(5);
    statusRow->addWidget(statusSymbol_, 0, Qt::AlignTop);
    statusRow->addWidget(statusText_, 1, Qt::AlignTop);

    auto* controls = new QVBoxLayout;
    controls->setSpacing(10);
    // The stretches above and below centre the rows vertically beside the ring.
    controls->addStretch(1);
    controls->addWidget(heading, 0, Qt::AlignLeading);
    controls->addLayout(presetRow);
    controls->addLayout(buttonRow);
    controls->addLayout(switchRow);
    controls->addLayout(statusRow);
    controls->addStretch(1);

    // The controls take the width beside the ring; their rows keep to the leading side,
    // which leaves the rest as the trailing spacer.
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(35);
    root->addWidget(ring_, 0, Qt::AlignVCenter);
    root->addLayout(controls, 1);

    // Run once before watching, so the controls start from the session's current state.
    refresh();
    // Any of these seven signals queues a refresh through the coalescer instead of calling
    // refresh() directly.
    for (auto signal : {&FocusSession::secondsRemainingChanged, &FocusSession::sessionLengthChanged,
                        &FocusSession::isTimerRunningChanged, &FocusSession::timerFinishedChanged,
                        &FocusSession::useSystemDoNotDisturbChanged, &FocusSession::systemFocusIsConnectedChanged,
                        &FocusSession::systemFocusMessageChanged})
        refresh_->watch(&store_.focus(), signal);
}

// sheet_ is a QPointer, so a sheet that has already been destroyed reads as null here and the
// delete does nothing.
VelkFocusView::~VelkFocusView()
{
    // The sheet lies over the window, not in this view: it leaves with the tab.
    delete sheet_;
}

// Null once the sheet has been dismissed, because the dismissed handler clears the pointer.
VelkSheetOverlay* VelkFocusView::setupSheet() const { return sheet_; }

void VelkFocusView::refresh()
{
    // Read once and used for the ring's status word, the presets' enabled state and the start
    // button's look.
    const bool running = store_.focus().isTimerRunning();
    ring_->setProgress(focusProgress(store_.focus().secondsRemaining(), store_.focus().sessionLength()));
    ring_->setTime(focusTimeText(store_.focus().secondsRemaining()));
    ring_->setStatus(VelkLanguage::text(focusStatusWord(running, store_.focus().timerFinished())));

    for (VelkPresetButton* preset : std::as_const(presets_)) {
        // Exactly the preset equal to the session length is marked; a length that matches no
        // preset leaves none marked. Presets are disabled while the timer runs.
        preset->setSelected(preset->minutes() == store_.focus().sessionLength());
        preset->setEnabled(!running);
    }
    startPause_->setState(running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                          VelkLanguage::text(running ? QStringLiteral("Pause") : QStringLiteral("Start Focus")));

    // setChecked does not emit clicked, so bringing the switch in line with the store writes
    // nothing back.
    if (doNotDisturb_->isChecked() != store_.focus().useSystemDoNotDisturb())
        doNotDisturb_->setChecked(store_.focus().useSystemDoNotDisturb());
    const FocusStatusLine line =
        focusStatusLine(store_.focus().useSystemDoNotDisturb(), store_.focus().systemFocusIsConnected(),
                        store_.focus().systemFocusMessage());
    // The symbol is empty only when the switch is off, so the symbol hides then; when shown it is
    // gold while connected and muted otherwise.
    statusSymbol_->setVisible(!line.symbol.isEmpty());
    if (!line.symbol.isEmpty()) {
        statusSymbol_->setSymbol(line.symbol);
        statusSymbol_->setColour(store_.focus().systemFocusIsConnected() ? VelkColourRole(&VelkPalette::paleGoldInk)
                                                                         : VelkColourRole(&VelkPalette::muted));
    }
    setTextIfChanged(statusText_, VelkLanguage::text(line.text));
}

void VelkFocusView::presentSetup()
{
    // The flag is set on every call, including when the current sheet is reused.
    showingFocusSetup_ = true;
    if (sheet_)
        return;
    auto* setup = new VelkFocusSetupView(store_);
    // Parented to the window rather than to this view, so the destructor must delete it; the size
    // is fixed at 520 by 435.
    sheet_ = new VelkSheetOverlay(setup, QSize(520, 435), window());
    // "Done" in the setup view dismisses the sheet; the sheet's dismissed signal then resets this
    // view's state.
    connect(setup, &VelkFocusSetupView::doneRequested, sheet_, &VelkSheetOverlay::dismiss);
    connect(sheet_, &VelkSheetOverlay::dismissed, this, [this] {
        // The sheet goes away later; a "Set up…" before then gets a new one.
        showingFocusSetup_ = false;
        sheet_ = nullptr;
    });
}

void VelkFocusView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the tab comes on screen (the store ignores it while a look-up runs).
    if (!event->spontaneous())
        store_.focus().refreshSystemFocusSetup();
}

void VelkFocusView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Preset labels are rebuilt for the new language, then refresh() looks up every other text
    // again.
    if (event->type() == QEvent::LanguageChange) {
        for (VelkPresetButton* preset : std::as_const(presets_))
            preset->retranslate();
        refresh();
    }
}

// --- VelkPresetButton ---

VelkPresetButton::VelkPresetButton(int minutes, QWidget* parent) : QAbstractButton(parent), minutes_(minutes)
{
    // For example "preset25".
    setObjectName(QStringLiteral("preset%1").arg(minutes));
    setFocusPolicy(Qt::NoFocus);
    setFont(VelkFont::system(11, QFont::Medium));
    // Fixed, so the layout uses sizeHint(), which follows the label's width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    capsule_ = velkLiquidCapsule(this, false);
    retranslate();
    restyle();
}

void VelkPresetButton::setSelected(bool selected)
{
    // No change means no restyle or repaint.
    if (selected == selected_)
        return;
    selected_ = selected;
    capsule_->setSelected(selected_);
    restyle();
}

void VelkPresetButton::retranslate()
{
    setText(focusPresetLabel(minutes_));
    setAccessibleName(text());
    // A new language can change the label's width, so the layout must ask for the size hint again.
    updateGeometry();
}

void VelkPresetButton::restyle()
{
    colour_ = selected_ ? VelkPalette::paleGoldInk() : VelkPalette::muted();
    update();
}

QSize VelkPresetButton::sizeHint() const
{
    // Text width and height rounded up, plus 11 on each side and 8 above and below; a 20.3 by 14.2
    // label gives 43 by 31.
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 2 * 11, int(std::ceil(fm.height())) + 2 * 8};
}

void VelkPresetButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // A palette change means the pale-gold and muted colours may differ, so colour_ is read again.
    if (VelkPalette::changedBy(event))
        restyle();
}

void VelkPresetButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setLayoutDirection(layoutDirection()); // mixed-direction titles read in the panel's direction
    // The disabled dimming wins over the pressed dimming.
    if (!isEnabled())
        p.setOpacity(0.45);
    else if (isDown())
        p.setOpacity(0.6);
    p.setPen(colour_);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// --- VelkStartButton ---

namespace {

constexpr int kStartPadding = 18;
constexpr int kStartHeight = 39;
constexpr int kStartPixelSize = 12;
constexpr int kStartSymbolSpacing = 6;

} // namespace

// Starts with no symbol name; setState() supplies it.
VelkStartButton::VelkStartButton(QWidget* parent)
    : QAbstractButton(parent), symbol_(QString(), kStartPixelSize, &VelkPalette::base)
{
    setObjectName(QStringLiteral("startPause"));
    setFocusPolicy(Qt::NoFocus);
    setFont(VelkFont::system(kStartPixelSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VelkStartButton::setState(const QString& symbol, const QString& title)
{
    // Keeps the current colour. The result tells whether the symbol changed, which decides the
    // re-render below.
    const bool newSymbol = symbol_.set(symbol, symbol_.colour());
    // With neither symbol nor title changed, nothing is relaid or repainted.
    if (!newSymbol && title == text())
        return;
    setText(title);
    setAccessibleName(title);
    if (newSymbol)
        symbol_.render(*this);
    updateGeometry();
    update();
}

QSize VelkStartButton::sizeHint() const
{
    // Symbol, 6 px gap and title, plus 18 on each side, at a fixed height of 39; a 14 px symbol
    // and a 60.4 px title give 117.
    const qreal content = symbol_.side() + kStartSymbolSpacing + QFontMetricsF(font()).horizontalAdvance(text());
    return {int(std::ceil(content)) + 2 * kStartPadding, kStartHeight};
}

bool VelkStartButton::event(QEvent* event)
{
    // Every event passes through the symbol first, then the normal button handling runs.
    symbol_.follow(event, *this);
    return QAbstractButton::event(event);
}

void VelkStartButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setLayoutDirection(layoutDirection()); // mixed-direction titles read in the panel's direction
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.75);
    p.fillPath(VelkCapsuleShape().path(rect()), VelkPalette::paleGold());

    // Symbol leading, then the title; the pair centred in the capsule.
    const QFontMetricsF fm(font());
    const qreal symbolSide = symbol_.side();
    const qreal titleWidth = fm.horizontalAdvance(text());
    // start is the margin on either side of the centred pair. In a 117 px button with a 14 px
    // symbol and a 60.4 px title it is 18.3: left to right the symbol sits at 18.3 and the title
    // at 38.3; right to left the symbol sits at 84.7 and the title at 18.3.
    const qreal start = (width() - (symbolSide + kStartSymbolSpacing + titleWidth)) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal symbolX = rtl ? width() - start - symbolSide : start;
    const qreal textX = rtl ? start : start + symbolSide + kStartSymbolSpacing;
    symbol_.paint(p, QRectF(symbolX, 0, symbolSide, height()));
    p.setPen(VelkPalette::base());
    p.setFont(font());
    // One pixel of slack past the measured advance.
    p.drawText(QRectF(textX, 0, titleWidth + 1, height()), Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextSingleLine,
               text());
}
