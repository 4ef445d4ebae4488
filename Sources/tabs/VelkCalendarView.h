#pragma once

#include "store/VelkRecords.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class QLabel;
class RefreshCoalescer;
class VelkCalendarAccessCard;
class VelkCalendarAgenda;
class VelkCalendarButton;
class VelkCalendarEventForm;
class VelkCalendarWeekStrip;
class VelkIconButton;
class VelkSectionHeading;
class VelkStore;

namespace platform {
class DateFormatter;
}

// The Calendar tab: a heading with "Today" and refresh, the visible month with the week
// moves and the new-event toggle, a strip of the seven visible days and the selected
// day's agenda, or the event form in its place. Without calendar access an access card
// stands in for everything under the heading. The visible week is the store's; the
// selected day and the form's inputs are this view's and go with it.
class VelkCalendarView : public QWidget {
    Q_OBJECT
public:
    explicit VelkCalendarView(VelkStore& store, QWidget* parent = nullptr);
    ~VelkCalendarView() override;

    // --- view state ---
    const QDateTime& selectedDay() const { return selectedDay_; }
    bool isCreating() const { return isCreating_; }
    const QString& eventTitle() const { return eventTitle_; }
    const QDateTime& eventStart() const { return eventStart_; }
    int durationMinutes() const { return durationMinutes_; }
    bool eventTitleFocused() const { return eventTitleFocused_; }

    // The seven days from the store's visible start.
    QList<QDateTime> weekDays() const;
    // The store's events that overlap the day, earliest first.
    QList<VelkEvent> events(const QDateTime& day) const;

    // --- actions ---
    void selectDay(const QDateTime& day); // a day card: selects it and closes the form
    void navigate(int days);              // moves the visible week; selects its first day
    void goToToday();
    void toggleNewEvent();
    void beginEvent();
    void saveEvent();
    void requestAccess(); // the access card's button

    // --- texts ---
    // "2 events" in the chosen language.
    static QString countText(qsizetype count, const QString& languageCode);
    // "All day", or the start as a short time in `locale`.
    static QString timeText(const VelkEvent& event, const platform::DateFormatter* formatter, const QString& locale);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QDateTime now() const;
    VelkCalendarEventForm& form();
    VelkCalendarAccessCard& permissionView();
    void closeForm();
    void refresh();
    void presentWeek(const QString& code, const QString& systemLocale);
    void presentAgenda(const QString& code, const QString& systemLocale);
    void presentForm(const QString& systemLocale);
    void presentAccessCard();

    VelkStore& store_;

    QDateTime selectedDay_;
    bool isCreating_ = false;
    QString eventTitle_;
    QDateTime eventStart_;
    int durationMinutes_ = 60;
    bool eventTitleFocused_ = false;

    RefreshCoalescer* refresher_;
    VelkSectionHeading* heading_;
    VelkCalendarButton* todayButton_;
    VelkIconButton* refreshButton_;
    QWidget* week_;
    QLabel* monthYear_;
    VelkCalendarButton* previousDays_;
    VelkCalendarButton* nextDays_;
    VelkCalendarButton* newEventToggle_;
    VelkCalendarWeekStrip* strip_;
    VelkCalendarAgenda* agenda_;
    QWidget* formSlot_;
    VelkCalendarEventForm* form_ = nullptr;
    VelkCalendarAccessCard* permissionView_ = nullptr;
};
