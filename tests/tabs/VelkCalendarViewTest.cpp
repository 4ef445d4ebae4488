/*
 * Drives the calendar tab as a user would, through a fixture that writes calendar files into a
 * temporary folder, sets the fake clock and opens the view. Helpers find the week strip, agenda
 * rows and labels by object name, and each click is followed by settle() because the view takes in
 * the store's changes only on a later turn of the event loop. The tests check the strip and agenda
 * for a chosen day, week moves and Today across a clock change, the start the new-event form
 * proposes, keeping and resetting form inputs, saving and refused saves, the access card,
 * refreshes that must leave scrolling and typing alone, and the translation tables.
 */
#include "store/CalendarFeed.h"
#include "tabs/CalendarViewFixture.h"

#include "controls/VelkPalette.h"
#include "store/LocalizableStrings.h"
#include "store/VelkLanguage.h"
#include "tabs/VelkCalendarAgenda.h"
#include "tabs/VelkCalendarControls.h"
#include "tabs/VelkCalendarEventForm.h"
#include "tabs/VelkCalendarWeekStrip.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimeEdit>

namespace {

// The helpers look the strip and agenda up again on each call, so a widget the view has rebuilt is
// found afresh.
class CalendarView : public CalendarViewFixture {
protected:
    QList<VelkCalendarDayButton*> days() const { return child<VelkCalendarWeekStrip>("weekStrip").buttons(); }
    void click(QAbstractButton& button)
    {
        // The click lands on the centre of the button's own rect, and settle() then lets the view
        // redraw from what the store published.
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        settle();
    }
    void clickDay(int index) { click(*days().at(index)); }
    // Only rows the list has built are named, so this matches the day's events only while they all
    // fit near the visible area.
    QStringList rowNames() const
    {
        QStringList names;
        for (VelkCalendarAgendaRow* row : child<VelkCalendarAgendaList>("agendaList").builtRows())
            names << row->name();
        return names;
    }
    QString textOf(const QString& name) const { return child<QLabel>(name).text(); }
    // Both day-move buttons share one object name; the tests take index 0 as the previous week and
    // index 1 as the next.
    QList<QAbstractButton*> navButtons() const { return view->findChildren<QAbstractButton*>("dayNavButton"); }
};

} // namespace

TEST_F(CalendarView, TheStripShowsTheSevenVisibleDaysAndTheAgendaTheSelectedOne)
{
    // Monday 10 June 2024, 14:35.
    writeEvent("home", "late-night", "20240609T230000", "20240610T010000", "Late night");
    writeEvent("home", "breakfast", "20240610T090000", "20240610T093000", "Breakfast", "Café Lindgren");
    writeEvent("home", "standup", "20240610T090000", "20240610T091500", "Stand-up");
    writeEvent("work", "overnight", "20240611T230000", "20240612T010000", "Overnight deploy");
    writeEvent("work", "offsite", "20240612", "20240613", "Offsite");
    open(local(2024, 6, 10, 14, 35));

    ASSERT_EQ(days().size(), 7);
    const QStringList weekdays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int i = 0; i < 7; ++i) {
        const VelkCalendarDayCard& card = days()[i]->card();
        SCOPED_TRACE(i);
        EXPECT_EQ(card.day, local(2024, 6, 10 + i));
        EXPECT_EQ(card.weekday, weekdays[i]);
        EXPECT_EQ(card.number, QString::number(10 + i));
        EXPECT_EQ(card.today, i == 0);
        EXPECT_EQ(card.selected, i == 0);
        // Busy holds for the first three cards only: the Sunday late event runs into Monday, the
        // overnight deploy touches Tuesday and Wednesday, and the all-day event ends at the start
        // of Thursday.
        EXPECT_EQ(card.busy, i <= 2);
        EXPECT_EQ(days()[i]->height(), 53);
        EXPECT_EQ(days()[i]->findChild<QWidget*>("busyDot")->size(), QSize(4, 4));
    }
    EXPECT_EQ(days()[0]->toolTip(), "Monday, June 10, 2024");
    const auto colour = [&](int day, const char* label) {
        return days()[day]->findChild<QLabel*>(label)->palette().color(QPalette::WindowText);
    };
    // Today's card draws both labels in pale gold ink; other cards use a muted weekday and an
    // ivory number, with a lighter number weight.
    EXPECT_EQ(colour(0, "weekday"), VelkPalette::paleGoldInk());
    EXPECT_EQ(colour(0, "dayNumber"), VelkPalette::paleGoldInk());
    EXPECT_EQ(colour(1, "weekday"), VelkPalette::muted());
    EXPECT_EQ(colour(1, "dayNumber"), VelkPalette::ivory());
    EXPECT_EQ(days()[0]->findChild<QLabel*>("dayNumber")->font().weight(), QFont::Bold);
    EXPECT_EQ(days()[1]->findChild<QLabel*>("dayNumber")->font().weight(), QFont::Medium);
    // The seven cards split the strip's width to within one pixel of each other.
    EXPECT_LE(std::abs(days()[6]->width() - days()[0]->width()), 1);
    EXPECT_EQ(textOf("monthYear"), "Jun 2024");

    // Monday: what began on Sunday and still runs, then two equal starts in the store's order.
    EXPECT_EQ(textOf("agendaDate"), "Monday, Jun 10");
    // Three events: the one begun on Sunday first, then the two 09:00 starts in the store's order.
    EXPECT_EQ(textOf("agendaCount"), "3 events");
    EXPECT_EQ(rowNames(), (QStringList{"Late night", "Breakfast", "Stand-up"}));
    const QList<VelkCalendarAgendaRow*> rows = child<VelkCalendarAgendaList>("agendaList").builtRows();
    // A row's time is the event's own start, even when that start lies on the previous day; the
    // narrow no-break space before PM comes from the locale's time format.
    EXPECT_EQ(rows[0]->time(), "11:00\u202FPM");
    // The location line shows only for the event that has one.
    EXPECT_TRUE(rows[1]->findChild<QWidget*>("eventLocation")->isVisibleTo(rows[1]));
    EXPECT_FALSE(rows[2]->findChild<QWidget*>("eventLocation")->isVisibleTo(rows[2]));

    // Selecting another day moves the selection but leaves the today mark on the first card.
    clickDay(1);
    EXPECT_TRUE(days()[1]->card().selected);
    EXPECT_FALSE(days()[0]->card().selected);
    EXPECT_TRUE(days()[0]->card().today);
    EXPECT_EQ(textOf("agendaCount"), "1 event");
    EXPECT_EQ(rowNames(), QStringList{"Overnight deploy"});

    // Wednesday: the overnight event again, and the all-day one.
    clickDay(2);
    EXPECT_EQ(textOf("agendaCount"), "2 events");
    EXPECT_EQ(rowNames(), (QStringList{"Overnight deploy", "Offsite"}));
    // The all-day event shows a label instead of a time, and sorts after the overnight deploy,
    // which starts the evening before.
    EXPECT_EQ(child<VelkCalendarAgendaList>("agendaList").builtRows()[1]->time(), "All day");

    clickDay(3);
    // Thursday has nothing, so the empty state takes the list's place and offers to add an event.
    EXPECT_EQ(textOf("agendaCount"), "0 events");
    EXPECT_TRUE(child("emptyState").isVisibleTo(view.get()));
    EXPECT_FALSE(child("agendaList").isVisibleTo(view.get()));
    EXPECT_EQ(textOf("emptyText"), "Nothing planned for this day");
    EXPECT_EQ(child<QAbstractButton>("addEventButton").text(), "Add an event");

    // The month follows the first visible day, even when most of the week is in the next.
    store->calendar().setCalendarVisibleStart(local(2024, 6, 28));
    settle();
    EXPECT_EQ(textOf("monthYear"), "Jun 2024");
}

TEST_F(CalendarView, WeekMovesKeepMidnightStartsAcrossTheSpringChangeAndTodayComesBack)
{
    // Monday 23 March 2026; the clocks go forward on Sunday 29 March.
    open(local(2026, 3, 23, 10));
    // Exactly two day-move buttons exist: previous and next.
    ASSERT_EQ(navButtons().size(), 2);
    QAbstractButton& next = *navButtons()[1];
    EXPECT_EQ(next.toolTip(), "Next seven days");
    EXPECT_EQ(next.size(), QSize(27, 29));
    // The form is opened before the week move so the test can see that the move closes it.
    view->beginEvent();
    settle();

    click(next);
    // Next moves the start seven days on, past the spring change, so the new local midnight has an
    // offset of 7200 seconds where the old one had 3600.
    EXPECT_EQ(store->calendar().calendarVisibleStart(), local(2026, 3, 30));
    EXPECT_EQ(store->calendar().calendarVisibleStart().toLocalTime().offsetFromUtc(), 7200);
    // The move selects the new first day and closes the form; today is no longer on the strip.
    EXPECT_EQ(view->selectedDay(), local(2026, 3, 30));
    EXPECT_FALSE(view->isCreating());
    EXPECT_TRUE(days()[0]->card().selected);
    EXPECT_FALSE(days()[0]->card().today);

    // Two steps back go fourteen days back, to a local midnight before the change again.
    click(*navButtons()[0]);
    click(*navButtons()[0]);
    EXPECT_EQ(store->calendar().calendarVisibleStart(), local(2026, 3, 16));
    EXPECT_EQ(store->calendar().calendarVisibleStart().toLocalTime().time(), QTime(0, 0));

    // "Today" puts the current day first, whatever its weekday.
    fakes.clock->set(local(2026, 3, 26, 8).toUTC());
    // Today starts the strip on the current day, a Thursday here, not on a week's first day.
    click(child<QAbstractButton>("todayButton"));
    EXPECT_EQ(store->calendar().calendarVisibleStart(), local(2026, 3, 26));
    EXPECT_TRUE(days()[0]->card().today);
    EXPECT_TRUE(days()[0]->card().selected);

    // Shown again after a week move, the tab selects the first visible day.
    click(next);
    // A day picked inside the week before the tab is hidden.
    view->selectDay(local(2026, 4, 4));
    view->hide();
    store->calendar().setCalendarVisibleStart(local(2026, 4, 9));
    view->show();
    settle();
    // After hide, a new visible start and show, the selection follows the first visible day, not
    // the day picked before hiding.
    EXPECT_EQ(view->selectedDay(), local(2026, 4, 9));
    EXPECT_TRUE(days()[0]->card().selected);
}

TEST_F(CalendarView, BeginEventStartsAtTheNextHourTodayAtNineOtherwiseAndMovesOnLateAtNight)
{
    // Each row gives the clock, the selection and the strip start before the form opens, and what
    // the form and strip must hold after it opens.
    const struct {
        const char* name;
        QDateTime now;
        QDateTime selected;     // selected before the form opens
        QDateTime visibleStart; // before
        QDateTime expectedDay;
        QDateTime expectedStart;
        QDateTime expectedVisibleStart;
    } rows[] = {
        {"afternoon today", local(2024, 6, 10, 14, 35), local(2024, 6, 10), local(2024, 6, 10), local(2024, 6, 10),
         local(2024, 6, 10, 15), local(2024, 6, 10)},
        {"just after midnight", local(2024, 6, 10, 0, 20), local(2024, 6, 10), local(2024, 6, 10), local(2024, 6, 10),
         local(2024, 6, 10, 1), local(2024, 6, 10)},
        {"another day", local(2024, 6, 10, 14, 35), local(2024, 6, 12), local(2024, 6, 10), local(2024, 6, 12),
         local(2024, 6, 12, 9), local(2024, 6, 10)},
        {"late on the last card", local(2024, 6, 16, 23, 10), local(2024, 6, 16), local(2024, 6, 10),
         local(2024, 6, 17), local(2024, 6, 17, 9), local(2024, 6, 17)},
        {"late mid-strip", local(2024, 6, 12, 23, 10), local(2024, 6, 12), local(2024, 6, 10), local(2024, 6, 13),
         local(2024, 6, 13, 9), local(2024, 6, 10)},
    };
    // Each row opens the view again at its own clock time before setting the strip and selection.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        open(row.now);
        store->calendar().setCalendarVisibleStart(row.visibleStart);
        view->selectDay(row.selected);
        settle();
        // Traced rows: at 14:35 today the start is 15:00; at 00:20 it is 01:00; on another day it
        // is 09:00 there; at 23:10 the form moves to the next day at 09:00, and the strip starts
        // at that day only when the selection was its last card.
        view->beginEvent();
        settle();
        EXPECT_TRUE(view->isCreating());
        EXPECT_TRUE(view->eventTitleFocused());
        // The title field holds keyboard focus in the window as well as in the view's own state.
        EXPECT_EQ(view->window()->focusWidget(), &child<QLineEdit>("eventTitle"));
        EXPECT_EQ(view->selectedDay(), row.expectedDay);
        EXPECT_EQ(view->eventStart(), row.expectedStart);
        EXPECT_EQ(store->calendar().calendarVisibleStart(), row.expectedVisibleStart);
        // The first card shows the same day as the store's visible start.
        EXPECT_EQ(days()[0]->card().day, row.expectedVisibleStart);
    }
}

TEST_F(CalendarView, TheToggleKeepsTheInputsWhenClosedAndResetsThemWhenOpened)
{
    open(local(2024, 6, 10, 14, 35));
    QAbstractButton& toggle = child<QAbstractButton>("newEventToggle");
    EXPECT_EQ(toggle.text(), "New event");
    click(toggle);
    EXPECT_EQ(toggle.text(), "Cancel");
    EXPECT_TRUE(child("createEventForm").isVisibleTo(view.get()));
    // While open, the form takes the day agenda's place.
    EXPECT_FALSE(child("dayAgenda").isVisibleTo(view.get()));
    EXPECT_EQ(child<VelkCalendarLine>("formHeading").text(), "New event for Jun 10, 2024");
    QTest::keyClicks(&child<QLineEdit>("eventTitle"), "Review");
    // Segments run 30m, 1h, 2h, so index 2 is 120 minutes.
    click(*child<VelkCalendarSegmentedPicker>("durationMinutes").segments()[2]);
    EXPECT_EQ(view->durationMinutes(), 120);

    // Closing keeps what was typed and picked.
    click(toggle);
    EXPECT_FALSE(view->isCreating());
    EXPECT_FALSE(view->eventTitleFocused());
    EXPECT_EQ(view->eventTitle(), "Review");
    EXPECT_EQ(view->durationMinutes(), 120);

    // Opening again clears the title and returns the duration to the 60-minute middle segment.
    click(toggle);
    EXPECT_EQ(view->eventTitle(), "");
    EXPECT_EQ(child<QLineEdit>("eventTitle").text(), "");
    EXPECT_EQ(view->durationMinutes(), 60);
    EXPECT_TRUE(child<VelkCalendarSegmentedPicker>("durationMinutes").segments()[1]->isChecked());

    // A day card closes the form.
    clickDay(3);
    EXPECT_FALSE(view->isCreating());
    EXPECT_TRUE(child("dayAgenda").isVisibleTo(view.get()));
}

// Typed as into any time field: the field takes the keyboard (the hour selected), the
// digits fill the hour, then the minutes; in 12-hour locales a letter picks the half of
// the day.
TEST_F(CalendarView, TheTimeFieldTakesTypedHoursAndMinutes)
{
    const struct {
        const char* locale;
        QString keys;
        QTime expected;
    } cases[] = {
        {"de_DE", QStringLiteral("0930"), QTime(9, 30)},   {"de_DE", QStringLiteral("2105"), QTime(21, 5)},
        {"en_US", QStringLiteral("0930am"), QTime(9, 30)}, {"en_US", QStringLiteral("1145pm"), QTime(23, 45)},
        {"ur_PK", QStringLiteral("0930am"), QTime(9, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Each case sets a formatter for its locale before open(), and every case opens the view
        // again.
        dates = std::make_shared<platform::linux_::IcuDateFormatter>(QString::fromLatin1(c.locale));
        open(local(2024, 6, 10, 14, 35));
        view->beginEvent();
        settle();
        auto& field = child<QTimeEdit>("eventStart");
        // The window is activated before focusing so the field can hold focus while the keys are
        // sent.
        view->window()->activateWindow();
        field.setFocus(Qt::TabFocusReason);
        for (const QChar key : c.keys) {
            QTest::keyClicks(&field, QString(key));
            settle(); // the view presents the form again between keys, as it does on screen
        }
        // 24-hour and 12-hour input land on the same day; 1145pm gives 23:45.
        EXPECT_EQ(view->eventStart(), local(2024, 6, 10, c.expected.hour(), c.expected.minute()))
            << qPrintable(field.text());
    }
}

TEST_F(CalendarView, SavingWritesTheEventIntoTheDefaultCalendarAndShowsItInTheAgenda)
{
    open(local(2024, 6, 10, 9));
    clickDay(2); // Wednesday 12 June
    view->beginEvent();
    settle();
    auto& save = child<QAbstractButton>("saveEventButton");
    // Save stays disabled while the title is empty.
    EXPECT_FALSE(save.isEnabled());
    // The padding spaces do not reach the file: the title read back below is "Lunch".
    QTest::keyClicks(&child<QLineEdit>("eventTitle"), "  Lunch  ");
    settle();
    EXPECT_TRUE(save.isEnabled());
    // The picker's own date plays no part: only its hour and minute, on the selected day.
    child<QTimeEdit>("eventStart").setTime(QTime(12, 30));
    // The 30-minute segment, so 12:30 plus 30 minutes ends at 13:00 as read back below.
    click(*child<VelkCalendarSegmentedPicker>("durationMinutes").segments()[0]);
    click(save);

    const QStringList files = QDir(folder.file("calendars/default")).entryList({"*.ics"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // A separate reader over the same folder checks what landed on disk, querying from Wednesday
    // midnight to Thursday midnight.
    platform::linux_::VdirCalendarStore reader(folder.file("calendars"));
    const QList<platform::CalendarEvent> read = reader.events(local(2024, 6, 12), local(2024, 6, 13));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].title, "Lunch");
    EXPECT_EQ(read[0].start, local(2024, 6, 12, 12, 30));
    EXPECT_EQ(read[0].end, local(2024, 6, 12, 13));

    // After saving, the form closes and the agenda and the Wednesday card show the new event.
    EXPECT_FALSE(view->isCreating());
    EXPECT_TRUE(child("dayAgenda").isVisibleTo(view.get()));
    EXPECT_EQ(rowNames(), QStringList{"Lunch"});
    EXPECT_EQ(child<VelkCalendarAgendaList>("agendaList").builtRows()[0]->time(), "12:30\u202FPM");
    EXPECT_TRUE(days()[2]->card().busy);
}

TEST_F(CalendarView, ARefusedSaveKeepsTheFormOpenWithTheStoresMessage)
{
    // "default" is a file, so there is no calendar to write to.
    folder.write("calendars/default", "not a folder");
    open(local(2024, 6, 10, 9));
    view->beginEvent();
    settle();
    QLineEdit& title = child<QLineEdit>("eventTitle");

    // Return saves whatever the field holds; the store refuses an empty title.
    QTest::keyClick(&title, Qt::Key_Return);
    settle();
    // The form stays open and shows the store's message for the empty title.
    EXPECT_TRUE(view->isCreating());
    EXPECT_EQ(child<VelkCalendarLine>("calendarMessage").text(), VelkLanguage::text("Please enter an event title."));
    EXPECT_TRUE(child("calendarMessage").isVisibleTo(view.get()));

    QTest::keyClicks(&title, "Dinner");
    QTest::keyClick(&title, Qt::Key_Return);
    settle();
    // With a title, the save still fails because no calendar can be written; the typed title is
    // kept and no file appears.
    EXPECT_TRUE(view->isCreating());
    EXPECT_EQ(view->eventTitle(), "Dinner");
    EXPECT_EQ(child<VelkCalendarLine>("calendarMessage").text(),
              VelkLanguage::text("No writable calendar is available on this Mac."));
    EXPECT_TRUE(QDir(folder.file("calendars")).entryList({"*.ics"}, QDir::Files).isEmpty());
}

TEST_F(CalendarView, TheAccessCardAsksForAccessOrOpensWhereItIsManaged)
{
    // Switches the fixture to the fake calendar store, whose authorization status the test sets.
    useFakeCalendar = true;
    FakeCalendarStore& calendar = *fakes.calendarStore;
    calendar.status = platform::CalendarAuthorization::denied;
    open(local(2024, 6, 10, 9));
    // With access denied the access card replaces the week, while Today and refresh stay visible.
    EXPECT_TRUE(child("permissionView").isVisibleTo(view.get()));
    EXPECT_FALSE(child("weekView").isVisibleTo(view.get()));
    EXPECT_TRUE(child("todayButton").isVisibleTo(view.get()));
    EXPECT_TRUE(child("refreshButton").isVisibleTo(view.get()));
    auto& button = child<QAbstractButton>("accessButton");
    EXPECT_EQ(button.text(), VelkLanguage::text("Open System Settings"));
    EXPECT_EQ(textOf("accessMessage"),
              VelkLanguage::text("Calendar access is turned off. Enable it in System Settings to see your events."));
    click(button);
    EXPECT_EQ(fakes.workspace->opened, QList<QUrl>{calendar.settingsUrl});
    // With access denied the button opens the fake's settings address and never asks for access.
    EXPECT_EQ(calendar.accessRequests, 0);

    // The button follows the status of the moment; the message the store's last read.
    calendar.status = platform::CalendarAuthorization::notDetermined;
    // The next access request will grant full access.
    calendar.statusAfterRequest = platform::CalendarAuthorization::fullAccess;
    store->calendar().refreshCalendar();
    settle();
    // After a refresh with the status not yet decided, the button asks to connect instead.
    EXPECT_EQ(button.text(), "Connect Calendar");
    EXPECT_EQ(textOf("accessMessage"), VelkLanguage::text("Connect your Mac calendar to view and create events."));
    click(button);
    settle();
    // Clicking now requests access once, opens nothing more, and with access granted the week
    // returns.
    EXPECT_EQ(calendar.accessRequests, 1);
    EXPECT_EQ(fakes.workspace->opened.size(), 1);
    EXPECT_TRUE(child("weekView").isVisibleTo(view.get()));
    EXPECT_FALSE(child("permissionView").isVisibleTo(view.get()));
}

TEST_F(CalendarView, ARefreshKeepsWhatIsBeingTypedAndWhereTheAgendaIsScrolled)
{
    // Builds one file of 500 events on the same morning, each starting a minute after the last
    // from 08:00 and lasting 30 minutes, in CRLF lines; the last starts at 08:00 + 499 minutes =
    // 16:19.
    QByteArray many = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (int i = 0; i < 500; ++i)
        many += "BEGIN:VEVENT\r\nUID:busy-" + QByteArray::number(i) + "\r\nDTSTART;TZID=Europe/Berlin:20240610T" +
                QTime(8, 0).addSecs(i * 60).toString("HHmmss").toLatin1() + "\r\nDURATION:PT30M\r\nSUMMARY:Busy " +
                QByteArray::number(i) + "\r\nEND:VEVENT\r\n";
    folder.write("calendars/home/many.ics", many + "END:VCALENDAR\r\n");
    open(local(2024, 6, 10, 7));

    // 500 events in one day: the list scrolls and builds only the rows near the view.
    EXPECT_EQ(textOf("agendaCount"), "500 events");
    auto& list = child<VelkCalendarAgendaList>("agendaList");
    // Fewer than 20 of the 500 rows are built at the top.
    EXPECT_LT(list.builtRows().size(), 20);
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    // Scrolling to the bottom builds the last row.
    EXPECT_EQ(list.builtRows().last()->name(), "Busy 499");
    const int scrolled = list.verticalScrollBar()->value();
    store->calendar().refreshCalendar();
    settle();
    // A refresh leaves the scroll value where it was.
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);

    view->beginEvent();
    settle();
    QLineEdit& title = child<QLineEdit>("eventTitle");
    QTest::keyClicks(&title, "Planning");
    title.setCursorPosition(3);
    store->calendar().refreshCalendar();
    store->calendar().setCalendarMessage("Please enter an event title.");
    settle();
    // The typed text and cursor position survive a refresh and a message set in the same turn.
    EXPECT_EQ(title.text(), "Planning");
    EXPECT_EQ(title.cursorPosition(), 3);
    EXPECT_TRUE(view->isCreating());
}

TEST_F(CalendarView, LongTextsBackwardTimesAndAZoneChangeBreakNothing)
{
    // A 2000-character name, with a 2000-character location below.
    const QString longName(2000, QLatin1Char('N'));
    writeEvent("home", "long", "20240610T100000", "20240610T110000", longName, QString(2000, QLatin1Char('L')));
    writeEvent("home", "backwards", "20240610T120000", "20240610T113000", "Backwards");
    open(local(2024, 6, 10, 9));
    auto& list = child<VelkCalendarAgendaList>("agendaList");
    ASSERT_EQ(list.builtRows().size(), 2);
    VelkCalendarAgendaRow& row = *list.builtRows()[0];
    // The row keeps the list's fixed row height despite the long texts.
    EXPECT_EQ(row.height(), list.rowHeight());
    const auto* name = row.findChild<VelkCalendarLine*>("eventName");
    // The name shows on one line, cut to under 200 characters and ending in the ellipsis U+2026.
    ASSERT_EQ(name->shownLines().size(), 1);
    EXPECT_LT(name->shownLines().first().size(), 200);
    EXPECT_TRUE(name->shownLines().first().endsWith(QChar(0x2026)));
    // The event ending before it starts is still listed, after the 10:00 one by its 12:00 start.
    EXPECT_EQ(list.builtRows()[1]->name(), "Backwards");

    {
        // Moving to another zone and refreshing rebuilds the strip; each card still begins at
        // local midnight in the new zone.
        ScopedTimeZone travelled("Asia/Tokyo");
        store->calendar().refreshCalendar();
        settle();
        EXPECT_EQ(days().size(), 7);
        for (VelkCalendarDayButton* day : days())
            EXPECT_EQ(day->card().day.toLocalTime().time(), QTime(0, 0));
    }
}

TEST(CalendarTexts, EveryTableHasTheTabsTextsAndItsCountFormatKeepsBothParts)
{
    // Keys each language's table must hold for this tab.
    const QStringList keys{"Plan your day at a glance.",
                           "Refresh calendar",
                           "Today",
                           "Nothing planned for this day",
                           "Add an event",
                           "%lld %@",
                           "event",
                           "events",
                           "New event",
                           "Cancel",
                           "New event for %@",
                           "What's the event?",
                           "Time",
                           "Duration",
                           "30m",
                           "1h",
                           "2h",
                           "Save event",
                           "Your calendar, right in VELK",
                           "Open System Settings",
                           "Connect Calendar"};
    for (const QString& code : VelkLanguage::codes()) {
        SCOPED_TRACE(code.toStdString());
        // Each language's table is loaded from resources by its code; one that fails to load fails
        // the test.
        const auto table = LocalizableStrings::load(":/" + code + ".lproj/Localizable.strings");
        ASSERT_TRUE(table.has_value());
        for (const QString& key : keys)
            EXPECT_TRUE(table->contains(key)) << key.toStdString();
        const QString count = table->value("%lld %@");
        // The translated count must keep both the number and the word tokens.
        EXPECT_TRUE(count.contains("lld") && count.contains("@")) << count.toStdString();
        EXPECT_TRUE(table->value("New event for %@").contains("@"));
        // What the button does here: it opens the calendars folder.
        EXPECT_FALSE(table->value("Open System Settings").contains("System Settings"));
    }

    // The count as Arabic writes it: its own digits, then the word.
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    // Sets the language in the fake defaults under the key VelkLanguage reads.
    fakes.defaults->setString(VelkLanguage::defaultsKey, "ar");
    // Three takes the plural word and one the singular, both with Arabic-Indic digits.
    EXPECT_EQ(VelkCalendarView::countText(3, "ar"), "٣ أحداث");
    EXPECT_EQ(VelkCalendarView::countText(1, "ar"), "١ حدث");
}
