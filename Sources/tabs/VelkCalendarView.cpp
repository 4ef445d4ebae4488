/*
 * Runs the Calendar tab: a heading row with Today and refresh, then either the access card or the
 * week view. The week view holds navigation, the day strip, and either the agenda or the new-event
 * form. The view itself keeps the selected day and the form's inputs. The visible week start,
 * events, permission and message live in the store's calendar feed. Each action changes that state
 * and then marks the RefreshCoalescer dirty, and refresh() rebuilds every shown piece from the
 * state. The form and the access card are created the first time they are needed.
 */
#include "tabs/VelkCalendarView.h"

#include "controls/VelkDateText.h"
#include "controls/VelkFont.h"
#include "controls/VelkIconButton.h"
#include "controls/VelkPalette.h"
#include "controls/VelkSectionHeading.h"
#include "platform/CalendarStore.h"
#include "platform/Clock.h"
#include "store/CalendarFeed.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "tabs/VelkCalendarAccessCard.h"
#include "tabs/VelkCalendarAgenda.h"
#include "tabs/VelkCalendarControls.h"
#include "tabs/VelkCalendarDays.h"
#include "tabs/VelkCalendarEventForm.h"
#include "tabs/VelkCalendarWeekStrip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using Days = VelkCalendarDays;

// Looks the key up in the current language through VelkLanguage.
QString text(const char* key) { return VelkLanguage::text(QString::fromUtf8(key)); }

// A chevron that moves the week: 27 × 29 on a glass card of radius 9, the hint as tooltip.
VelkCalendarButton* dayNavButton(QWidget* parent, const QString& symbol, const QString& hint)
{
    auto* button =
        new VelkCalendarButton(VelkCalendarButton::Ground::glassCard, 11, QFont::DemiBold, &VelkPalette::ivory, parent);
    button->setObjectName(QStringLiteral("dayNavButton"));
    button->setCardRadius(9);
    button->setLabel(QString(), symbol);
    button->setMirroredRightToLeft(true);
    button->setFixedSize(27, 29);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

} // namespace

VelkCalendarView::VelkCalendarView(VelkStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("calendarView"));
    // All redraws go through this coalescer: markDirty() and the watched signals both lead to a
    // single later call to refresh().
    refresher_ = new RefreshCoalescer([this] { refresh(); }, this);
    const QDateTime current = now();
    selectedDay_ = Days::startOfDay(current);
    // The form's start begins at the current moment until beginEvent() sets a proper hour.
    eventStart_ = current;

    heading_ = new VelkSectionHeading(QStringLiteral("Calendar"), QStringLiteral("Plan your day at a glance."), this);
    heading_->setObjectName(QStringLiteral("heading"));
    todayButton_ = new VelkCalendarButton(VelkCalendarButton::Ground::glassCapsule, 11, QFont::DemiBold,
                                          &VelkPalette::paleGoldInk, this);
    todayButton_->setObjectName(QStringLiteral("todayButton"));
    todayButton_->setPadding(11, 0);
    todayButton_->setHeight(29);
    connect(todayButton_, &QAbstractButton::clicked, this, &VelkCalendarView::goToToday);
    refreshButton_ =
        new VelkIconButton(QStringLiteral("arrow.clockwise"), false, QStringLiteral("Refresh calendar"), this);
    refreshButton_->setObjectName(QStringLiteral("refreshButton"));
    // The view does not update here; the feed's change signals, watched below, trigger the
    // refresh.
    connect(refreshButton_, &QAbstractButton::clicked, this, [this] { store_.calendar().refreshCalendar(); });

    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(10);
    headingRow->addWidget(heading_, 0, Qt::AlignVCenter);
    headingRow->addStretch();
    headingRow->addWidget(todayButton_, 0, Qt::AlignVCenter);
    headingRow->addWidget(refreshButton_, 0, Qt::AlignVCenter);

    week_ = new QWidget(this);
    week_->setObjectName(QStringLiteral("weekView"));
    monthYear_ = velkLabel(VelkFont::system(12, QFont::DemiBold), &VelkPalette::ivory, week_);
    monthYear_->setObjectName(QStringLiteral("monthYear"));
    // Shown as they are, not looked up.
    previousDays_ = dayNavButton(week_, QStringLiteral("chevron.left"), QStringLiteral("Previous seven days"));
    nextDays_ = dayNavButton(week_, QStringLiteral("chevron.right"), QStringLiteral("Next seven days"));
    connect(previousDays_, &QAbstractButton::clicked, this, [this] { navigate(-7); });
    connect(nextDays_, &QAbstractButton::clicked, this, [this] { navigate(7); });
    newEventToggle_ = new VelkCalendarButton(VelkCalendarButton::Ground::filledCapsule, 11, QFont::DemiBold,
                                             &VelkPalette::base, week_);
    newEventToggle_->setObjectName(QStringLiteral("newEventToggle"));
    newEventToggle_->setPadding(12, 0);
    newEventToggle_->setHeight(29);
    connect(newEventToggle_, &QAbstractButton::clicked, this, &VelkCalendarView::toggleNewEvent);

    auto* navigation = new QHBoxLayout;
    navigation->setSpacing(9);
    navigation->addWidget(monthYear_);
    navigation->addStretch();
    navigation->addWidget(previousDays_);
    navigation->addWidget(nextDays_);
    navigation->addWidget(newEventToggle_);

    strip_ = new VelkCalendarWeekStrip(week_);
    connect(strip_, &VelkCalendarWeekStrip::dayChosen, this, &VelkCalendarView::selectDay);

    agenda_ = new VelkCalendarAgenda(week_);
    connect(agenda_, &VelkCalendarAgenda::addEventRequested, this, &VelkCalendarView::beginEvent);

    // The form keeps its own height at the top of the agenda's place. It and the access
    // card are built the first time they show.
    formSlot_ = new QWidget(week_);
    auto* slotColumn = new QVBoxLayout(formSlot_);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    // The stretch stays last, and form() inserts the form above it at index 0, so the form keeps
    // its own height at the top of the slot.
    slotColumn->addStretch();
    formSlot_->hide();

    auto* weekColumn = new QVBoxLayout(week_);
    weekColumn->setContentsMargins(0, 0, 0, 0);
    weekColumn->setSpacing(10);
    weekColumn->addLayout(navigation);
    weekColumn->addWidget(strip_);
    weekColumn->addWidget(agenda_, 1);
    // The agenda and the slot both stretch, but refresh() shows only one of them at a time.
    weekColumn->addWidget(formSlot_, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(headingRow);
    column->addWidget(week_, 1);

    // Changes to the week start, events, permission or message, and to language or appearance, all
    // funnel into one coalesced refresh.
    for (auto signal : {&CalendarFeed::calendarEventsChanged, &CalendarFeed::calendarVisibleStartChanged,
                        &CalendarFeed::calendarPermissionChanged, &CalendarFeed::calendarMessageChanged})
        refresher_->watch(&store_.calendar(), signal);
    for (auto signal : {&VelkStore::languageSelectionChanged, &VelkStore::appearanceChanged})
        refresher_->watch(&store_, signal);

    // Built whole, so that the first frame shows the week.
    refresh();
}

VelkCalendarEventForm& VelkCalendarView::form()
{
    if (form_)
        return *form_;
    form_ = new VelkCalendarEventForm(formSlot_);
    // Inserted at index 0, above the slot's stretch.
    static_cast<QVBoxLayout*>(formSlot_->layout())->insertWidget(0, form_);
    form_->show();
    connect(form_, &VelkCalendarEventForm::titleEdited, this, [this](const QString& title) {
        eventTitle_ = title;
        refresher_->markDirty();
    });
    connect(form_, &VelkCalendarEventForm::timeEdited, this, [this](const QTime& time) {
        // Keeps the day of the current start, or the selected day when there is none. If the new
        // hour and minute give no valid moment, the old start is kept.
        const QDateTime moment =
            Days::at(eventStart_.isValid() ? eventStart_ : selectedDay_, time.hour(), time.minute());
        if (moment.isValid())
            eventStart_ = moment;
        refresher_->markDirty();
    });
    connect(form_, &VelkCalendarEventForm::durationChosen, this, [this](int minutes) {
        durationMinutes_ = minutes;
        refresher_->markDirty();
    });
    connect(form_, &VelkCalendarEventForm::saveRequested, this, &VelkCalendarView::saveEvent);
    connect(form_, &VelkCalendarEventForm::titleFocusChanged, this,
            [this](bool focused) { eventTitleFocused_ = focused; });
    return *form_;
}

VelkCalendarView::~VelkCalendarView()
{
    // Hiding the children while QWidget tears them down moves the focus out of the form's
    // title field; its signal must not reach this view, which is gone by then.
    if (form_)
        form_->disconnect(this);
}

VelkCalendarAccessCard& VelkCalendarView::permissionView()
{
    if (permissionView_)
        return *permissionView_;
    permissionView_ = new VelkCalendarAccessCard(this);
    // Added to the outer column after the week view, with the same stretch, so it fills the place
    // the week leaves when hidden.
    static_cast<QVBoxLayout*>(layout())->addWidget(permissionView_, 1);
    connect(permissionView_, &VelkCalendarAccessCard::accessRequested, this, &VelkCalendarView::requestAccess);
    return *permissionView_;
}

QList<QDateTime> VelkCalendarView::weekDays() const { return Days::weekDays(store_.calendar().calendarVisibleStart()); }

QList<VelkEvent> VelkCalendarView::events(const QDateTime& day) const
{
    return Days::eventsOn(store_.calendar().calendarEvents(), day);
}

// Time comes from the store's clock, not the system clock.
QDateTime VelkCalendarView::now() const { return store_.now(); }

// --- actions ---

void VelkCalendarView::closeForm()
{
    // The title, start and duration are left as they are; beginEvent() resets them.
    isCreating_ = false;
    eventTitleFocused_ = false;
}

void VelkCalendarView::selectDay(const QDateTime& day)
{
    // Choosing a day in the strip leaves the visible week where it is.
    selectedDay_ = day;
    closeForm();
    refresher_->markDirty();
}

void VelkCalendarView::navigate(int days)
{
    // Moves the visible start by the given number of days and selects that first day. An
    // out-of-range result changes nothing.
    const QDateTime start = Days::addingDays(store_.calendar().calendarVisibleStart(), days);
    if (!start.isValid())
        return;
    store_.calendar().setCalendarVisibleStart(start);
    selectedDay_ = start;
    closeForm();
    refresher_->markDirty();
}

void VelkCalendarView::goToToday()
{
    const QDateTime today = Days::startOfDay(now());
    store_.calendar().setCalendarVisibleStart(today);
    selectedDay_ = today;
    closeForm();
    refresher_->markDirty();
}

void VelkCalendarView::toggleNewEvent()
{
    if (isCreating_) {
        // The inputs stay until the form opens again.
        closeForm();
        refresher_->markDirty();
    } else {
        beginEvent();
    }
}

void VelkCalendarView::beginEvent()
{
    eventTitle_.clear();
    // Each new event starts with an empty title and one hour.
    durationMinutes_ = 60;
    // One moment for every step.
    const QDateTime current = now();
    const int hour = current.toLocalTime().time().hour();

    // At 23:xx on the current day the event goes to the next day, and the strip moves
    // on when that day is not in it.
    if (Days::isSameDay(selectedDay_, current) && hour == 23) {
        const QDateTime next = Days::addingDays(selectedDay_, 1);
        if (next.isValid()) {
            const QList<QDateTime> days = weekDays();
            // The strip moves so that it starts at the next day only when that day is not already
            // among the seven shown.
            const bool shown =
                std::any_of(days.begin(), days.end(), [&](const QDateTime& d) { return Days::isSameDay(d, next); });
            if (!shown)
                store_.calendar().setCalendarVisibleStart(next);
            selectedDay_ = next;
        }
    }
    // The next full hour on the current day, 9:00 on any other.
    const int startHour = Days::isSameDay(selectedDay_, current) ? hour + 1 : 9;
    const QDateTime start = Days::at(selectedDay_, startHour, 0);
    // Falls back to the selected day's midnight when the chosen hour has no valid moment.
    eventStart_ = start.isValid() ? start : selectedDay_;
    isCreating_ = true;
    // Marked focused so that presentForm() puts the cursor in the title field.
    eventTitleFocused_ = true;
    refresher_->markDirty();
}

void VelkCalendarView::saveEvent()
{
    // Only the picker's hour and minute count, on the selected day.
    const QDateTime picked = eventStart_.toLocalTime();
    // Without a valid start, the event defaults to 09:00 on the selected day.
    const int hour = picked.isValid() ? picked.time().hour() : 9;
    const int minute = picked.isValid() ? picked.time().minute() : 0;
    const QDateTime start = Days::at(selectedDay_, hour, minute);
    if (!start.isValid())
        return;
    // The store trims the title and says what went wrong; the form stays open then.
    if (store_.calendar().createCalendarEvent(eventTitle_, start, durationMinutes_))
        closeForm();
    // Refreshes whether or not the save succeeded, so a message from the store appears in the
    // form.
    refresher_->markDirty();
}

void VelkCalendarView::requestAccess()
{
    // The status of this moment, not of the store's last read.
    if (store_.calendar().calendarAccessDenied())
        store_.calendar().showCalendarPermissions();
    else
        store_.calendar().requestCalendar();
}

// --- texts ---

QString VelkCalendarView::countText(qsizetype count, const QString& languageCode)
{
    // Singular only for exactly one; zero and every other count take "events".
    const QString word = text(count == 1 ? "event" : "events");
    return Days::countText(text("%lld %@"), count, word, QLocale(VelkDateText::localeForLanguage(languageCode)));
}

QString VelkCalendarView::timeText(const VelkEvent& event, const platform::DateFormatter* formatter,
                                   const QString& locale)
{
    // Shown as it is, not looked up.
    if (event.isAllDay)
        return QStringLiteral("All day");
    return VelkDateText::shortTime(formatter, event.start, locale);
}

// --- showing ---

void VelkCalendarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as a window coming back from being minimised, are skipped; only a
    // show of the tab itself reads the calendar again.
    if (event->spontaneous())
        return;
    // Each time the tab comes on screen: read the calendar, and keep the selection
    // within the visible week.
    store_.calendar().refreshCalendar();
    const QList<QDateTime> days = weekDays();
    // When the selected day is outside the visible seven, the selection jumps to the week's first
    // day.
    if (std::none_of(days.begin(), days.end(), [this](const QDateTime& d) { return Days::isSameDay(d, selectedDay_); }))
        selectedDay_ = store_.calendar().calendarVisibleStart();
    refresher_->markDirty();
}

void VelkCalendarView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Language, direction and palette changes all alter texts or colours, so each of them leads to
    // a full refresh.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange ||
        VelkPalette::changedBy(event))
        refresher_->markDirty();
}

void VelkCalendarView::refresh()
{
    const QString code = VelkLanguage::currentCode();
    const QString systemLocale = VelkDateText::systemLocale(store_.dateFormatter());
    todayButton_->setLabel(text("Today"));

    const bool access = store_.calendar().calendarPermission();
    week_->setVisible(access);
    // The access card is built only once access is missing; while access is granted and no card
    // exists, none is created.
    if (permissionView_ || !access)
        permissionView().setVisible(!access);
    if (!access) {
        presentAccessCard();
        return;
    }
    presentWeek(code, systemLocale);
    // The agenda and the form swap places according to isCreating_.
    agenda_->setVisible(!isCreating_);
    formSlot_->setVisible(isCreating_);
    if (isCreating_)
        presentForm(systemLocale);
    else
        presentAgenda(code, systemLocale);
}

void VelkCalendarView::presentWeek(const QString& code, const QString& systemLocale)
{
    const platform::DateFormatter* formatter = store_.dateFormatter();
    const QString month = VelkDateText::monthYear(formatter, store_.calendar().calendarVisibleStart(), code);
    // Set only when the text differs, so an unchanged label is not relaid out.
    if (monthYear_->text() != month)
        monthYear_->setText(month);
    // The same button opens the form with "New event" and a plus symbol, and closes it with
    // "Cancel" and an xmark.
    newEventToggle_->setLabel(text(isCreating_ ? "Cancel" : "New event"),
                              isCreating_ ? QStringLiteral("xmark") : QStringLiteral("plus"));

    const QDateTime current = now();
    QList<VelkCalendarDayCard> cards;
    for (const QDateTime& day : weekDays())
        cards.append({day, VelkDateText::weekdayShort(formatter, day, code),
                      VelkDateText::dayOfMonth(formatter, day, code),
                      VelkDateText::fullDate(formatter, day, systemLocale), Days::isSameDay(day, selectedDay_),
                      Days::isSameDay(day, current), Days::anyEventOn(store_.calendar().calendarEvents(), day)});
    strip_->present(cards);
}

void VelkCalendarView::presentAgenda(const QString& code, const QString& systemLocale)
{
    const platform::DateFormatter* formatter = store_.dateFormatter();
    const QList<VelkEvent> dayEvents = events(selectedDay_);
    VelkCalendarAgendaContent content{
        VelkDateText::agendaDate(formatter, selectedDay_, code),
        countText(dayEvents.size(), code),
        text("Nothing planned for this day"),
        text("Add an event"),
        {},
        [formatter, systemLocale](const VelkEvent& event) { return timeText(event, formatter, systemLocale); }};
    content.rows.reserve(dayEvents.size());
    // Rows are kept by event id; an id seen twice in a day is told apart by its count.
    QHash<QString, int> seen;
    for (const VelkEvent& event : dayEvents) {
        const int repeat = seen[event.id]++;
        content.rows.append({repeat == 0 ? event.id : event.id + QLatin1Char('#') + QString::number(repeat), event});
    }
    agenda_->present(content);
}

void VelkCalendarView::presentForm(const QString& systemLocale)
{
    const platform::DateFormatter* formatter = store_.dateFormatter();
    // 12- or 24-hour as the system's short time writes 13:00.
    const QLocale timeLocale(systemLocale);
    const QString oneInTheAfternoon =
        VelkDateText::shortTime(formatter, QDateTime(QDate(2000, 1, 3), QTime(13, 0)), systemLocale);
    const QString message = store_.calendar().calendarMessage();

    VelkCalendarFormContent content;
    content.heading =
        Days::withText(text("New event for %@"), VelkDateText::eventFormDate(formatter, selectedDay_, systemLocale));
    content.placeholder = text("What's the event?");
    content.title = eventTitle_;
    content.time = eventStart_.toLocalTime().time();
    // Example: "13:00" contains "13" in the locale's digits, so the field uses 24 hours; "1:00 PM"
    // does not, so it uses 12.
    content.twentyFourHour = oneInTheAfternoon.contains(timeLocale.toString(13));
    content.timeLocale = timeLocale;
    content.timeLabel = text("Time");
    content.durationLabel = text("Duration");
    content.durationMinutes = durationMinutes_;
    // The segments and their minutes in display order; the stored duration selects which one is
    // highlighted.
    content.durations = {{text("30m"), 30}, {text("1h"), 60}, {text("2h"), 120}};
    content.saveText = text("Save event");
    // Save needs a title with something besides spaces.
    content.canSave = !eventTitle_.trimmed().isEmpty();
    // The store's message is a key, looked up in the current language; an empty message stays
    // empty, so the form hides its message line.
    content.message = message.isEmpty() ? QString() : VelkLanguage::text(message);
    form().present(content);

    QLineEdit* field = form_->titleField();
    // Focus is moved only when the field lacks it, so the cursor and selection already in the
    // field stay put.
    if (eventTitleFocused_ && !field->hasFocus())
        field->setFocus(Qt::OtherFocusReason);
}

void VelkCalendarView::presentAccessCard()
{
    // Denied access leads to the button that opens System Settings; any other state offers to
    // connect.
    const bool denied = store_.calendar().calendarAccessDenied();
    const QString message = store_.calendar().calendarMessage();
    permissionView().present(text("Your calendar, right in VELK"),
                             message.isEmpty() ? QString() : VelkLanguage::text(message),
                             text(denied ? "Open System Settings" : "Connect Calendar"));
}
