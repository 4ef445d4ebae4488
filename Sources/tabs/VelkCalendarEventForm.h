#pragma once

#include <QList>
#include <QLocale>
#include <QTime>
#include <QWidget>

class QLineEdit;
class QTimeEdit;
class QVBoxLayout;
class VelkCalendarButton;
class VelkCalendarLine;

// What the event form shows; the Calendar view keeps the inputs and hands them back here.
struct VelkCalendarFormContent {
    QString heading;     // "New event for Jun 10, 2024"
    QString placeholder; // of the title field
    QString title;
    QTime time;
    bool twentyFourHour = true;
    QLocale timeLocale; // the system's, for the hour and minute field
    QString timeLabel;  // the field's accessible name
    QString durationLabel;
    int durationMinutes = 60;
    QList<std::pair<QString, int>> durations; // segment text and minutes, in order
    QString saveText;
    bool canSave = false;
    QString message; // empty: no message line
};

// A choice of one among a few texts, side by side on a glass capsule (objectName
// "durationMinutes"); the chosen one sits on a selected capsule in pale gold.
class VelkCalendarSegmentedPicker : public QWidget {
    Q_OBJECT
public:
    explicit VelkCalendarSegmentedPicker(QWidget* parent = nullptr);
    void present(const QList<std::pair<QString, int>>& segments, int chosen);
    int chosen() const { return chosen_; }
    QList<VelkCalendarButton*> segments() const { return buttons_; }

signals:
    void chosenChanged(int value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeThumb();

    QWidget* thumb_;
    QList<VelkCalendarButton*> buttons_;
    QList<int> values_;
    int chosen_ = 0;
};

// The form that adds an event on the selected day (objectName "createEventForm"): its
// heading, the title field with an hour-and-minute field beside it, the duration choice
// and "Save event", and the store's message under them. Return in the title field saves.
class VelkCalendarEventForm : public QWidget {
    Q_OBJECT
public:
    explicit VelkCalendarEventForm(QWidget* parent = nullptr);

    // Writes the fields only where they differ, so typing and the cursor are never disturbed.
    void present(const VelkCalendarFormContent& content);
    QLineEdit* titleField() const { return title_; }

signals:
    void titleEdited(const QString& title);
    void timeEdited(const QTime& time);
    void durationChosen(int minutes);
    void saveRequested();
    void titleFocusChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QVBoxLayout* column_;
    VelkCalendarLine* heading_;
    QLineEdit* title_;
    QTimeEdit* time_;
    VelkCalendarLine* durationLabel_;
    VelkCalendarSegmentedPicker* duration_;
    VelkCalendarButton* save_;
    VelkCalendarLine* message_;
};
