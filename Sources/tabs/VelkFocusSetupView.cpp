/*
 * A sheet that guides the user through creating two system shortcuts that turn Do Not Disturb on
 * and off. Each shortcut has a card with a mark for whether it was found; a status line, derived
 * from the focus session's checking, error, checked and found flags by focusSetupStatus, shows
 * progress, readiness, what is missing or an error. Buttons open the Shortcuts app, start a new
 * check or close the sheet through doneRequested. refresh() rereads the session whenever any of
 * five watched session signals fires, and retranslate() rewrites every fixed text. VelkSheetButton
 * and VelkSpinner are painted controls used by the sheet; the spinner animates only while shown.
 */
#include "tabs/VelkFocusSetupView.h"

#include "controls/VelkFont.h"
#include "controls/VelkLiquidBackdrop.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkPlainControls.h"
#include "controls/VelkRoundedShape.h"
#include "store/FocusSession.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkFocusShortcuts.h"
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
#include <cmath>
#include <utility>

namespace {

// English texts that also serve as keys for VelkLanguage::text; retranslate() and refresh() look
// them up at display time.
const QString onDetail = QStringLiteral(
    "Add Get Dates from Input (Shortcut Input), then Set Focus \u2192 Do Not Disturb \u2192 On \u2192 Until Time. "
    "Use the date from input as the end time.");
const QString offDetail =
    QStringLiteral("Add Set Focus \u2192 Do Not Disturb \u2192 Off. Save the shortcut without questions or prompts.");
const QString checkingText = QStringLiteral("Checking your shortcuts\u2026");
const QString readyText = QStringLiteral("Both shortcuts found. VELK is ready to request Do Not Disturb.");
const QString missingText = QStringLiteral("Missing shortcuts must be created in Apple's Shortcuts app.");

// One shortcut: its mark, its name and what to put in it, on a card across the sheet.
QWidget* setupRow(const QString& name, const QString& detail, VelkSymbolImage*& mark, QWidget* parent)
{
    auto* row = new QWidget(parent);
    mark = new VelkSymbolImage(QStringLiteral("circle.dashed"), 16, &VelkPalette::muted, row);
    mark->setObjectName(QStringLiteral("mark"));
    QLabel* nameLabel = velkLabel(VelkFont::system(13, QFont::DemiBold), &VelkPalette::ivory, row);
    nameLabel->setObjectName(QStringLiteral("name"));
    nameLabel->setText(name);
    QLabel* detailLabel = velkWrappingLabel(VelkFont::system(11), &VelkPalette::muted, row);
    detailLabel->setObjectName(QStringLiteral("detail"));
    detailLabel->setText(detail);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    texts->addWidget(nameLabel);
    texts->addWidget(detailLabel);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    // Gives the card the shared rounded liquid surface with a radius of 12.
    velkLiquidSurface(row, 12, false);
    return row;
}

// Symbol, colour and accessible name change together, so what is seen and what a screen reader
// says agree.
void setMark(VelkSymbolImage* mark, bool found)
{
    mark->setSymbol(found ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed"));
    mark->setColour(found ? VelkColourRole(&VelkPalette::paleGoldInk) : VelkColourRole(&VelkPalette::muted));
    mark->setAccessibleName(found ? QStringLiteral("found") : QStringLiteral("missing"));
}

} // namespace

// Order decides: checking wins over an error, an error over any flags, and ready needs a completed
// check as well as both shortcuts. Both found but not yet checked gives missing.
FocusSetupStatus focusSetupStatus(bool checking, const std::optional<QString>& error, bool checked, bool onAvailable,
                                  bool offAvailable)
{
    if (checking)
        return FocusSetupStatus::checking;
    if (error)
        return FocusSetupStatus::error;
    if (checked && onAvailable && offAvailable)
        return FocusSetupStatus::ready;
    return FocusSetupStatus::missing;
}

// --- VelkFocusSetupView ---

VelkFocusSetupView::VelkFocusSetupView(VelkStore& store, QWidget* parent)
    : QWidget(parent), store_(store), refresh_(new RefreshCoalescer([this] { refresh(); }, this))
{
    setObjectName(QStringLiteral("focusSetup"));
    // The backdrop is a child sized to the whole view and kept beneath everything in resizeEvent.
    backdrop_ = new VelkLiquidBackdrop(VelkRoundedShape(22), VelkPalette::lightMode(), this);

    auto* moon = new VelkSymbolImage(QStringLiteral("moon.zzz.fill"), 25, &VelkPalette::paleGoldInk, this);
    title_ = velkLabel(VelkFont::system(19, QFont::DemiBold), &VelkPalette::ivory, this);
    title_->setObjectName(QStringLiteral("title"));
    subtitle_ = velkLabel(VelkFont::system(11), &VelkPalette::muted, this);
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    done_ = new VelkSheetButton(QStringLiteral("Done"), VelkSheetButton::Style::bordered, this);
    done_->setObjectName(QStringLiteral("done"));
    // Done only forwards the click; closing the sheet is up to whoever listens for doneRequested.
    connect(done_, &QAbstractButton::clicked, this, &VelkFocusSetupView::doneRequested);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(moon, 0, Qt::AlignVCenter);
    header->addLayout(titles);
    header->addStretch(1);
    header->addWidget(done_, 0, Qt::AlignVCenter);

    explanation_ = velkWrappingLabel(VelkFont::system(12), &VelkPalette::muted, this);
    explanation_->setObjectName(QStringLiteral("explanation"));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("rows"));
    velkPrepareScrollArea(scroll);
    scroll->setWidgetResizable(true);
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(12);
    // Fills onMark_, which refresh() then updates.
    QWidget* onRow = setupRow(VelkFocusShortcuts::onShortcut, onDetail, onMark_, rows);
    // retranslate() finds this card by its object name to reach its detail label.
    onRow->setObjectName(QStringLiteral("onRow"));
    QWidget* offRow = setupRow(VelkFocusShortcuts::offShortcut, offDetail, offMark_, rows);
    offRow->setObjectName(QStringLiteral("offRow"));
    rowsLayout->addWidget(onRow);
    rowsLayout->addWidget(offRow);
    rowsLayout->addStretch(1);
    scroll->setWidget(rows);
    rows->setAutoFillBackground(false); // the scroll view gave it a fill of its own

    // The spinner is shown only while checking, and it animates only while shown.
    spinner_ = new VelkSpinner(this);
    statusSymbol_ = new VelkSymbolImage(QStringLiteral("checkmark.circle.fill"), 11, &VelkPalette::paleGoldInk, this);
    statusSymbol_->setObjectName(QStringLiteral("statusSymbol"));
    statusText_ = velkWrappingLabel(VelkFont::system(11), &VelkPalette::muted, this);
    statusText_->setObjectName(QStringLiteral("statusText"));
    // Kept as a member so refresh() can change the spacing between spinner or symbol and text.
    statusRow_ = new QHBoxLayout;
    statusRow_->addWidget(spinner_, 0, Qt::AlignVCenter);
    statusRow_->addWidget(statusSymbol_, 0, Qt::AlignVCenter);
    statusRow_->addWidget(statusText_, 1);

    openShortcuts_ =
        new VelkSheetButton(QStringLiteral("Open Apple Shortcuts"), VelkSheetButton::Style::prominent, this);
    openShortcuts_->setObjectName(QStringLiteral("openShortcuts"));
    connect(openShortcuts_, &QAbstractButton::clicked, this, [this] { store_.focus().openSystemFocusSetup(); });
    checkAgain_ = new VelkSheetButton(QStringLiteral("Check again"), VelkSheetButton::Style::bordered, this);
    checkAgain_->setObjectName(QStringLiteral("checkAgain"));
    // Starts a new check; its progress and outcome return through the watched session signals.
    connect(checkAgain_, &QAbstractButton::clicked, this, [this] { store_.focus().refreshSystemFocusSetup(); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(openShortcuts_);
    buttons->addWidget(checkAgain_);
    buttons->addStretch(1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(22, 22, 22, 22);
    root->setSpacing(12);
    root->addLayout(header);
    root->addWidget(explanation_);
    root->addWidget(scroll, 1);
    root->addLayout(statusRow_);
    root->addLayout(buttons);

    retranslate();
    refresh();
    // Any of these five session changes makes the coalescer run refresh().
    for (auto signal : {&FocusSession::systemFocusCheckingSetupChanged, &FocusSession::systemFocusSetupErrorChanged,
                        &FocusSession::systemFocusSetupCheckedChanged, &FocusSession::systemFocusOnAvailableChanged,
                        &FocusSession::systemFocusOffAvailableChanged})
        refresh_->watch(&store_.focus(), signal);
}

void VelkFocusSetupView::refresh()
{
    setMark(onMark_, store_.focus().systemFocusOnAvailable());
    setMark(offMark_, store_.focus().systemFocusOffAvailable());

    status_ = focusSetupStatus(store_.focus().systemFocusCheckingSetup(), store_.focus().systemFocusSetupError(),
                               store_.focus().systemFocusSetupChecked(), store_.focus().systemFocusOnAvailable(),
                               store_.focus().systemFocusOffAvailable());
    // At most one of spinner and symbol is visible: the spinner while checking, the check mark
    // when ready.
    spinner_->setVisible(status_ == FocusSetupStatus::checking);
    statusSymbol_->setVisible(status_ == FocusSetupStatus::ready);
    statusRow_->setSpacing(status_ == FocusSetupStatus::checking ? 7 : 5);
    QString text;
    // Muted is the colour for the error and missing states, which set none of their own.
    VelkColourRole colour = &VelkPalette::muted;
    switch (status_) {
    case FocusSetupStatus::checking:
        text = VelkLanguage::text(checkingText);
        colour = &VelkPalette::ivory;
        break;
    case FocusSetupStatus::error:
        // The runner's words; a fixed message reads in the chosen language, one with
        // details appended has no entry and stays as it is.
        text = VelkLanguage::text(store_.focus().systemFocusSetupError().value_or(QString()));
        break;
    case FocusSetupStatus::ready:
        text = VelkLanguage::text(readyText);
        colour = &VelkPalette::paleGoldInk;
        break;
    case FocusSetupStatus::missing: text = VelkLanguage::text(missingText); break;
    }
    // Skips a setText with an unchanged string on the wrapping label.
    if (statusText_->text() != text)
        statusText_->setText(text);
    velkSetTextColour(statusText_, colour);
    // A new check cannot be started while one is running.
    checkAgain_->setEnabled(status_ != FocusSetupStatus::checking);
}

void VelkFocusSetupView::retranslate()
{
    title_->setText(VelkLanguage::text(QStringLiteral("Connect Do Not Disturb")));
    subtitle_->setText(VelkLanguage::text(QStringLiteral("One-time setup using Apple Shortcuts")));
    explanation_->setText(
        VelkLanguage::text(QStringLiteral("VELK cannot change macOS Focus directly. Create these two shortcuts once; "
                                          "VELK will then run them automatically with your timer.")));
    // What each script is given and does depends on the platform's tool: the tables say it.
    for (const auto& [row, detail] : {std::pair{"onRow", onDetail}, std::pair{"offRow", offDetail}})
        if (auto* label = findChild<QWidget*>(QLatin1String(row))->findChild<QLabel*>(QStringLiteral("detail")))
            label->setText(VelkLanguage::text(detail));
    // The buttons keep their own English keys and translate themselves.
    for (VelkSheetButton* b : {done_, openShortcuts_, checkAgain_})
        b->retranslate();
}

void VelkFocusSetupView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The error and status texts are translated inside refresh(), so it runs after the fixed
        // texts.
        refresh();
    } else if (VelkPalette::changedBy(event)) {
        // The backdrop is told the new light or dark mode; it does not follow the palette on its
        // own.
        backdrop_->setLight(VelkPalette::lightMode());
    }
}

void VelkFocusSetupView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Covers the whole view and goes beneath its siblings, so the content is drawn over it.
    backdrop_->setGeometry(rect());
    backdrop_->lower();
}

// --- VelkSheetButton ---

namespace {

constexpr int kButtonHeight = 24;
constexpr int kButtonPadding = 11;
constexpr qreal kButtonRadius = 6;

} // namespace

// The English key is kept so retranslate() can look it up again later.
VelkSheetButton::VelkSheetButton(const QString& key, Style style, QWidget* parent)
    : QAbstractButton(parent), key_(key), style_(style)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(VelkFont::system(13, style_ == Style::prominent ? QFont::Medium : QFont::Normal));
    // The button is exactly its sizeHint, which follows the text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    retranslate();
}

void VelkSheetButton::retranslate()
{
    setText(VelkLanguage::text(key_));
    setAccessibleName(text());
    // The width depends on the text, so the layout is asked to recompute it.
    updateGeometry();
    update();
}

QSize VelkSheetButton::sizeHint() const
{
    // The text's advance rounded up plus 11 px on each side, 24 px high: a 60.3 px label gives 61
    // + 22 = 83 px.
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 2 * kButtonPadding, kButtonHeight};
}

void VelkSheetButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Enabling or disabling changes the opacity used in painting, so it triggers a repaint.
    if (VelkPalette::changedBy(event) || event->type() == QEvent::EnabledChange)
        update();
}

void VelkSheetButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setLayoutDirection(layoutDirection()); // mixed-direction titles read in the panel's direction
    p.setRenderHint(QPainter::Antialiasing);
    // A disabled button is drawn at 45% opacity, fill and text alike.
    if (!isEnabled())
        p.setOpacity(0.45);
    const bool light = VelkPalette::lightMode();
    // A half-pixel inset puts the 1 px outline on pixel centres, so it stays crisp inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = VelkRoundedShape(kButtonRadius).path(box);
    QColor textColour;
    // Prominent is a gold fill, darker(115) while pressed, with base-coloured text; bordered is a
    // faint contrast tint, stronger when pressed, with a thin outline, and each opacity differs
    // between light and dark mode.
    if (style_ == Style::prominent) {
        QColor fill = VelkPalette::gold();
        if (isDown())
            fill = fill.darker(115);
        p.fillPath(outline, fill);
        textColour = VelkPalette::base();
    } else {
        const QColor contrast = VelkPalette::contrast();
        p.fillPath(outline, VelkPalette::withOpacity(contrast, isDown() ? (light ? 0.14 : 0.2) : (light ? 0.06 : 0.1)));
        p.setPen(QPen(VelkPalette::withOpacity(contrast, light ? 0.14 : 0.16), 1));
        p.drawPath(outline);
        textColour = VelkPalette::ivory();
    }
    p.setPen(textColour);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// --- VelkSpinner ---

namespace {

constexpr int kSpokes = 12;

} // namespace

// A 16 × 16 wheel of twelve spokes; the timer moves the leading spoke one place on each tick.
VelkSpinner::VelkSpinner(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("progress"));
    setFixedSize(16, 16);
    // 1000 / 12 gives 83 ms per tick, so a full turn takes about a second.
    timer_->setInterval(1000 / kSpokes);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
}

// Spinning means the timer is active, which holds only between show and hide.
bool VelkSpinner::isSpinning() const { return timer_->isActive(); }

void VelkSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The animation runs only while the spinner is on screen; refresh() shows or hides it.
    timer_->start();
}

void VelkSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_->stop();
}

void VelkSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const QColor colour = VelkPalette::ivory();
    for (int i = 0; i < kSpokes; ++i) {
        // The leading spoke is darkest; the ones behind it fade.
        const int age = (step_ - i + kSpokes) % kSpokes;
        QColor c = colour;
        c.setAlphaF(float(1.0 - 0.75 * age / double(kSpokes - 1)));
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.save();
        // Each spoke is turned 30° from the last and drawn from radius 3.6 to 7, inside the 8 px
        // half-width.
        p.rotate(360.0 * i / kSpokes);
        p.drawLine(QPointF(0, -3.6), QPointF(0, -7));
        p.restore();
    }
}
