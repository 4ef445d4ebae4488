/*
 * Builds the Settings tab: a scrollable card of rows whose pickers, switches, buttons and sliders
 * read and write the store and its focus session. A control writes to the store only from the
 * user's action. The store's change signals, and a slider's release, reach refresh() through the
 * coalescer, which sets every control back from the store with its signals blocked. The switch
 * rows come from one table of bindings, used in the same order to build, watch and refresh them. A
 * new language noticed in refresh() is sent as a LanguageChange that leads to retranslate(), and
 * the wheel over a picker or slider scrolls the card.
 */
#include "tabs/VelkSettingsView.h"

#include "controls/VelkFont.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkSectionHeading.h"
#include "controls/VelkSwitch.h"
#include "store/FocusSession.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "tabs/VelkSettingsRows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <array>

namespace {

// This is both the stored value of the automatic choice, in either picker, and the key of its
// shown text.
const QString kAutomatic = QStringLiteral("Automatic");
constexpr int kControlTextSize = 11; // the small control size

// A switch row: its property, read, written and announced, on the object that holds it.
struct SwitchBinding {
    const char* name;
    const char* title;
    const char* detail;
    bool (*get)(VelkStore&);
    void (*set)(VelkStore&, bool);
    void (*watch)(RefreshCoalescer&, VelkStore&);
};

VelkStore& theStore(VelkStore& store) { return store; }
// Passed to bindSwitch as a template argument to pick which object a switch's property lives on.
FocusSession& theFocusSession(VelkStore& store) { return store.focus(); }

// The binding of the property `get`/`set`/`changed` of the object `reach` finds in the store.
template <auto reach, auto get, auto set, auto changed>
constexpr SwitchBinding bindSwitch(const char* name, const char* title, const char* detail)
{
    // The lambdas capture nothing, because reach, get, set and changed are template arguments, so
    // each lambda converts to the plain function pointer SwitchBinding holds.
    return {name,
            title,
            detail,
            [](VelkStore& store) { return (reach(store).*get)(); },
            [](VelkStore& store, bool on) { (reach(store).*set)(on); },
            [](RefreshCoalescer& refresh, VelkStore& store) { refresh.watch(&reach(store), changed); }};
}

// Rows 5, 6, 7, then 9 and 10 after the Shortcuts row.
const std::array<SwitchBinding, 5> kSwitches{{
    bindSwitch<theStore, &VelkStore::openOnHover, &VelkStore::setOpenOnHover, &VelkStore::openOnHoverChanged>(
        "openOnHover", "Open on hover", "Move your pointer to the top-center notch"),
    bindSwitch<theStore, &VelkStore::showNotchActivity, &VelkStore::setShowNotchActivity,
               &VelkStore::showNotchActivityChanged>("showNotchActivity", "Live preview in notch",
                                                     "Show music, Focus and other active status before hovering"),
    bindSwitch<theFocusSession, &FocusSession::useSystemDoNotDisturb, &FocusSession::setUseSystemDoNotDisturb,
               &FocusSession::useSystemDoNotDisturbChanged>("useSystemDoNotDisturb", "Focus → Do Not Disturb",
                                                            "Requires two Apple Shortcuts. See Focus → Set up"),
    bindSwitch<theStore, &VelkStore::clipboardEnabled, &VelkStore::setClipboardEnabled,
               &VelkStore::clipboardEnabledChanged>("clipboardEnabled", "Clipboard history",
                                                    "Off by default. Stored in memory only"),
    bindSwitch<theStore, &VelkStore::startAtLogin, &VelkStore::setStartAtLogin, &VelkStore::startAtLoginChanged>(
        "startAtLogin", "Launch at login", "Start VELK when you sign in to macOS"),
}};

QComboBox* makePicker(const QString& name, int width, const QStringList& options)
{
    // Items get empty text and the option as their data. retranslate() writes the shown texts from
    // the data, and refresh() looks the stored value up in the same option list, so the item order
    // must match that list.
    auto* picker = new QComboBox;
    picker->setObjectName(name);
    picker->setFont(VelkFont::system(kControlTextSize));
    picker->setFixedWidth(width);
    picker->setFocusPolicy(Qt::StrongFocus);
    for (const QString& option : options)
        picker->addItem(QString(), option);
    return picker;
}

QPushButton* makeButton(const QString& name)
{
    // Its text is set in retranslate().
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setFont(VelkFont::system(kControlTextSize));
    return button;
}

void setLabelTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

QStringList VelkSettingsView::appearanceOptions()
{
    // A stored value outside this list gives index -1 in refresh(), which leaves the picker with
    // no choice shown.
    return {kAutomatic, QStringLiteral("Light"), QStringLiteral("Dark")};
}

// Automatic comes first, then each code VelkLanguage lists; the picker's items follow this order.
QStringList VelkSettingsView::languageOptions() { return QStringList{kAutomatic} + VelkLanguage::codes(); }

QString VelkSettingsView::languageTitle(const QString& option)
{
    if (option == kAutomatic)
        return VelkLanguage::text(kAutomatic);
    // A code with no display name is shown as the code itself.
    return VelkLanguage::displayNames().value(option, option);
}

VelkSettingsView::VelkSettingsView(VelkStore& store, QWidget* parent)
    : QWidget(parent), store_(store), refresh_(new RefreshCoalescer([this] { refresh(); }, this))
{
    setObjectName(QStringLiteral("settings"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(10);
    root->addWidget(new VelkSectionHeading(QStringLiteral("Settings"),
                                           QStringLiteral("Personalize your TAVRHOLM VELK experience."), this));

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidgetResizable(true);
    // Made without a parent: setWidget() makes the scroll area its owner.
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 18);
    contentColumn->setSpacing(0);
    contentColumn->addWidget(buildCard());
    contentColumn->addStretch(1);
    scroll_->setWidget(content);
    // The panel's backdrop shows through.
    content->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    root->addWidget(scroll_, 1);

    // A change to any of these reruns refresh(), which rereads every control, not just the one
    // concerned.
    for (auto changed :
         {&VelkStore::appearanceChanged, &VelkStore::languageSelectionChanged, &VelkStore::compactWidthChanged,
          &VelkStore::nativeNotchSizeChanged, &VelkStore::secondsSinceHoverChanged})
        refresh_->watch(&store_, changed);
    for (const SwitchBinding& binding : kSwitches)
        binding.watch(*refresh_, store_);

    // Recorded before the first refresh(), so that call sees no language change and sends no extra
    // LanguageChange. retranslate() here gives the controls their first texts.
    renderedLanguage_ = VelkLanguage::currentCode();
    retranslate();
    recolour();
    refresh();
}

QWidget* VelkSettingsView::buildCard()
{
    auto* card = new VelkSettingsCard;
    card->setObjectName(QStringLiteral("card"));
    velkLiquidSurface(card, VelkSettingsCard::radius, false);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(VelkSettingsCard::padding, VelkSettingsCard::padding, VelkSettingsCard::padding,
                             VelkSettingsCard::padding);
    rows->setSpacing(VelkSettingsCard::spacing);
    const auto label = [](const char* title, const char* detail) {
        return new VelkSectionHeading(VelkSectionHeading::Size::row, QString::fromUtf8(title),
                                      QString::fromUtf8(detail));
    };

    appearance_ = makePicker(QStringLiteral("appearance"), 135, appearanceOptions());
    appearance_->installEventFilter(this);
    // Index -1 (no choice) writes nothing. refresh() sets the picker with its signals blocked, so
    // only the user's choice reaches the store.
    connect(appearance_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            store_.setAppearance(appearance_->itemData(index).toString());
    });
    rows->addWidget(velkSettingsRow(QStringLiteral("appearanceRow"),
                                    label("Appearance", "Follow macOS or choose a mode"), {appearance_}, card));
    rows->addWidget(new VelkSettingsDivider(card));

    language_ = makePicker(QStringLiteral("languageSelection"), 155, languageOptions());
    // Each language is named in its own script. The picker's width is fixed, so no name
    // needs measuring: measured, every name would load a font for its script (Han alone
    // is megabytes). Only the chosen name is drawn, and the others once the list opens.
    language_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    language_->setIconSize(QSize(0, 0));
    language_->installEventFilter(this);
    connect(language_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            store_.setLanguageSelection(language_->itemData(index).toString());
    });
    rows->addWidget(velkSettingsRow(QStringLiteral("languageSelectionRow"),
                                    label("Language", "Automatic follows macOS's preferred language"), {language_},
                                    card));
    rows->addWidget(new VelkSettingsDivider(card));

    // switches_ grows in kSwitches order, which refresh() relies on to pair switches_[i] with
    // kSwitches[i].
    const auto addSwitch = [&](const SwitchBinding& binding) {
        auto* toggle = new VelkSwitch(QString(), VelkSwitch::Size::small);
        toggle->setObjectName(QString::fromUtf8(binding.name));
        connect(toggle, &VelkSwitch::clicked, this, [this, set = binding.set](bool on) { set(store_, on); });
        switches_.append(toggle);
        rows->addWidget(velkSettingsRow(toggle->objectName() + QStringLiteral("Row"),
                                        label(binding.title, binding.detail), {toggle}, card));
    };
    // Switches 0 to 2 come before the Shortcuts row, and 3 and 4 come after it, so reordering
    // kSwitches moves rows across that button.
    for (int i = 0; i < 3; ++i)
        addSwitch(kSwitches[i]);

    shortcutsButton_ = makeButton(QStringLiteral("openSystemFocusSetup"));
    connect(shortcutsButton_, &QPushButton::clicked, this, [this] { store_.focus().openSystemFocusSetup(); });
    rows->addWidget(velkSettingsRow(QStringLiteral("openSystemFocusSetupRow"),
                                    label("Apple Shortcuts", "Configure VELK - Focus On / VELK - Focus Off"),
                                    {shortcutsButton_}, card));
    for (int i = 3; i < 5; ++i)
        addSwitch(kSwitches[i]);

    // Starts with the text for having no updater; refresh() then sets the detail and the button's
    // state from the store.
    updatesLabel_ = new VelkSectionHeading(VelkSectionHeading::Size::row, QStringLiteral("Software updates"),
                                           settingsUpdatesDetail(false));
    updatesButton_ = makeButton(QStringLiteral("checkForUpdates"));
    connect(updatesButton_, &QPushButton::clicked, this, [this] { store_.checkForUpdates(); });
    rows->addWidget(velkSettingsRow(QStringLiteral("checkForUpdatesRow"), updatesLabel_, {updatesButton_}, card));
    rows->addWidget(new VelkSettingsDivider(card));

    notchText_ = makeNumberText(QStringLiteral("nativeNotchSize"), QFont::Medium);
    notchRow_ =
        velkSettingsRow(QStringLiteral("nativeNotchSizeRow"),
                        label("Built-in notch", "Automatically matches this Mac's camera notch"), {notchText_}, card);
    // refresh() shows exactly one of this row and compactRow_, depending on whether the store
    // knows the built-in notch's size.
    rows->addWidget(notchRow_);
    compactSlider_ = makeSlider(QStringLiteral("compactWidth"), compactWidthScale.first, compactWidthScale.last);
    // valueChanged fires at every step of a drag or key press, so the store is written as the
    // slider moves: position 24 writes a width of 240.
    connect(compactSlider_, &QSlider::valueChanged, this,
            [this](int position) { store_.setCompactWidth(qint64(compactWidthScale.value(position))); });
    compactText_ = makeNumberText(QStringLiteral("compactWidthText"), QFont::Normal);
    compactRow_ = velkSettingsRow(QStringLiteral("compactWidthRow"),
                                  label("Compact width", "For displays without a built-in notch"),
                                  {compactSlider_, compactText_}, card);
    rows->addWidget(compactRow_);

    delaySlider_ = makeSlider(QStringLiteral("secondsSinceHover"), closeDelayScale.first, closeDelayScale.last);
    // Position 4 writes 0.4 s.
    connect(delaySlider_, &QSlider::valueChanged, this,
            [this](int position) { store_.setSecondsSinceHover(closeDelayScale.value(position)); });
    delayText_ = makeNumberText(QStringLiteral("secondsSinceHoverText"), QFont::Normal);
    rows->addWidget(velkSettingsRow(QStringLiteral("secondsSinceHoverRow"),
                                    label("Close delay", "After the pointer leaves the panel"),
                                    {delaySlider_, delayText_}, card));
    return card;
}

QSlider* VelkSettingsView::makeSlider(const QString& name, int first, int last)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    slider->setRange(first, last);
    slider->setSingleStep(1);
    // A page step of 1 makes Page Up and Page Down move one step, like the arrow keys.
    slider->setPageStep(1);
    slider->setFixedWidth(120);
    slider->setFocusPolicy(Qt::StrongFocus);
    // Wheel events are taken by eventFilter() and scroll the card instead.
    slider->installEventFilter(this);
    // Let go, the slider shows the store's value again, whatever came in meanwhile.
    refresh_->watch(slider, &QSlider::sliderReleased);
    return slider;
}

QLabel* VelkSettingsView::makeNumberText(const QString& name, QFont::Weight weight)
{
    auto* text = new QLabel;
    text->setObjectName(name);
    text->setFont(VelkFont::system(10, weight));
    text->setTextFormat(Qt::PlainText);
    return text;
}

// The two slider rows end in texts of different widths ("180 pt", "0.42 s"). Both texts
// take the width of the widest either can show, so the sliders stand one above the other
// and stay put while they move.
void VelkSettingsView::alignSliderTexts()
{
    // Both texts are made at size 10 with normal weight, so one font measures both.
    const QFontMetrics metrics(compactText_->font());
    int widest = 0;
    // Every position of both scales is measured in the current language: 15 widths and 19 delays.
    for (int p = compactWidthScale.first; p <= compactWidthScale.last; ++p)
        widest =
            std::max(widest, metrics.horizontalAdvance(settingsCompactWidthText(qint64(compactWidthScale.value(p)))));
    for (int p = closeDelayScale.first; p <= closeDelayScale.last; ++p)
        widest = std::max(widest, metrics.horizontalAdvance(settingsCloseDelayText(closeDelayScale.value(p))));
    for (QLabel* text : {compactText_, delayText_}) {
        text->setFixedWidth(widest + 1);
        text->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    }
}

void VelkSettingsView::refresh()
{
    // A new language redraws every text of the tab, its own controls' included.
    if (const QString code = VelkLanguage::currentCode(); code != renderedLanguage_) {
        renderedLanguage_ = code;
        QEvent change(QEvent::LanguageChange);
        // sendEvent delivers at once, so changeEvent() runs retranslate() before the controls
        // below are set.
        QCoreApplication::sendEvent(this, &change);
    }

    // Signals are held while the controls are set from the store: only the user writes.
    {
        const QSignalBlocker blockAppearance(appearance_);
        // indexOf finds the stored value in the same list the items' data were added from, in the
        // same order.
        appearance_->setCurrentIndex(appearanceOptions().indexOf(store_.appearance()));
        const QSignalBlocker blockLanguage(language_);
        language_->setCurrentIndex(languageOptions().indexOf(store_.languageSelection()));
    }
    for (qsizetype i = 0; i < switches_.size(); ++i)
        switches_[i]->setChecked(kSwitches[i].get(store_));

    // Without an updater the button is disabled and the detail says what would enable updates.
    const bool hasUpdater = store_.canCheckForUpdates();
    updatesLabel_->setTexts(QStringLiteral("Software updates"), settingsUpdatesDetail(hasUpdater));
    updatesButton_->setEnabled(hasUpdater);

    const std::optional<QSizeF>& notch = store_.nativeNotchSize();
    notchRow_->setVisible(notch.has_value());
    compactRow_->setVisible(!notch.has_value());
    if (notch)
        notchText_->setText(settingsNotchText(*notch));
    // A slider being dragged is where the value comes from: it is not set back.
    if (!compactSlider_->isSliderDown()) {
        const QSignalBlocker block(compactSlider_);
        // The slider shows the nearest step: a stored 243 sets position 24, while the text below
        // still reads 243 pt.
        compactSlider_->setValue(compactWidthScale.position(double(store_.compactWidth())));
    }
    compactText_->setText(settingsCompactWidthText(store_.compactWidth()));
    if (!delaySlider_->isSliderDown()) {
        const QSignalBlocker block(delaySlider_);
        // A stored 0.37 s sets position 4, while the text shows the stored value at one decimal,
        // as 0.4 s.
        delaySlider_->setValue(closeDelayScale.position(store_.secondsSinceHover()));
    }
    delayText_->setText(settingsCloseDelayText(store_.secondsSinceHover()));
}

void VelkSettingsView::retranslate()
{
    // Item texts come from each item's data, so they can be redone in any language.
    for (int i = 0; i < appearance_->count(); ++i)
        appearance_->setItemText(i, VelkLanguage::text(appearance_->itemData(i).toString()));
    for (int i = 0; i < language_->count(); ++i)
        language_->setItemText(i, languageTitle(language_->itemData(i).toString()));
    for (VelkSwitch* toggle : std::as_const(switches_)) {
        // The row's title names the switch for screen readers.
        auto* label = toggle->parentWidget()->findChild<VelkSectionHeading*>();
        toggle->setText(VelkLanguage::text(label->title()));
    }
    // Sliders too are named by their row's title (a picker is named by what it shows).
    compactSlider_->setAccessibleName(VelkLanguage::text(QStringLiteral("Compact width")));
    delaySlider_->setAccessibleName(VelkLanguage::text(QStringLiteral("Close delay")));
    shortcutsButton_->setText(VelkLanguage::text(QStringLiteral("Open Shortcuts…")));
    // Measured after the language is set, because the compact width's text depends on it; the
    // delay text does not.
    alignSliderTexts();
    updatesButton_->setText(VelkLanguage::text(QStringLiteral("Check for Updates…")));
    // The notch and width texts are formatted per language, so they are redone here. The delay
    // text is the same in every language and is left alone.
    if (const auto& notch = store_.nativeNotchSize())
        notchText_->setText(settingsNotchText(*notch));
    compactText_->setText(settingsCompactWidthText(store_.compactWidth()));
}

void VelkSettingsView::recolour()
{
    setLabelTextColour(notchText_, VelkPalette::paleGoldInk());
    setLabelTextColour(compactText_, VelkPalette::muted());
    setLabelTextColour(delayText_, VelkPalette::muted());
    // The application palette colours every group alike: a disabled button must still
    // look disabled.
    for (QPushButton* button : {shortcutsButton_, updatesButton_}) {
        // The disabled text gets a muted tint, and the disabled fill is the active fill at 45 %
        // opacity.
        QPalette palette = button->palette();
        palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                         VelkPalette::withOpacity(VelkPalette::muted(), 0.55));
        palette.setColor(QPalette::Disabled, QPalette::Button,
                         VelkPalette::withOpacity(palette.color(QPalette::Active, QPalette::Button), 0.45));
        button->setPalette(palette);
    }
}

void VelkSettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // retranslate() runs both for a LanguageChange from outside and for the one refresh() sends
    // itself.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (VelkPalette::changedBy(event))
        recolour();
}

bool VelkSettingsView::eventFilter(QObject* watched, QEvent* event)
{
    // Filtered: the pickers and sliders. The wheel scrolls the card instead of changing
    // a value the pointer merely passes over.
    if (event->type() == QEvent::Wheel) {
        // The same event goes to the card's scroll bar, and returning true keeps it from the
        // control.
        QCoreApplication::sendEvent(scroll_->verticalScrollBar(), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
