#pragma once

#include "store/VelkRecords.h"

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QWidget>
#include <functional>

class QLabel;
class VelkCalendarButton;
class VelkCalendarLine;

// One event of the agenda, kept by a key: the event's id, made unique within the day.
struct VelkCalendarRowContent {
    QString key;
    VelkEvent event;
};

// The text at the end of a row ("All day" or the start time), worked out only for the
// rows that are built.
using VelkCalendarTimeText = std::function<QString(const VelkEvent&)>;

// What the agenda shows for the selected day.
struct VelkCalendarAgendaContent {
    QString date;      // "Monday, Jun 10"
    QString count;     // "2 events"
    QString emptyText; // shown with `addText` when there are no rows
    QString addText;
    QList<VelkCalendarRowContent> rows;
    VelkCalendarTimeText timeText;
};

// One event of the agenda (objectName "agendaRow"): a gold bar, the name and the location
// (none when empty) on one line each, the time at the trailing end; on a glass card, at
// least 38 high.
class VelkCalendarAgendaRow : public QWidget {
    Q_OBJECT
public:
    explicit VelkCalendarAgendaRow(QWidget* parent = nullptr);
    void present(const VelkEvent& event, const QString& time);
    QString name() const;
    QString location() const;
    QString time() const;
    // The height of the name and location lines with the gap between them.
    static int tallestContent();

private:
    VelkCalendarLine* name_;
    VelkCalendarLine* location_;
    QLabel* time_;
};

// The rows of the day in a vertical scroll view (objectName "agendaList"). All rows are
// one height, so a row is only built once it scrolls near the view; rows are kept by
// event, and a new list moves, changes or removes them without touching the scrolling.
class VelkCalendarAgendaList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kSpacing = 6;

    explicit VelkCalendarAgendaList(QWidget* parent = nullptr);
    void present(const QList<VelkCalendarRowContent>& rows, VelkCalendarTimeText timeText);

    int rowHeight() const { return rowHeight_; }
    // The rows built so far, in list order.
    QList<VelkCalendarAgendaRow*> builtRows() const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void buildVisible();
    void presentRow(VelkCalendarAgendaRow* row, const VelkEvent& event) const;
    void restyleScrollBar();

    QWidget* content_;
    QList<VelkCalendarRowContent> rows_;
    VelkCalendarTimeText timeText_;
    QHash<QString, VelkCalendarAgendaRow*> built_;
    int rowHeight_;
};

// The selected day's agenda (objectName "dayAgenda"): its date and event count over
// either the rows or, on a free day, the empty state with its "add" button.
class VelkCalendarAgenda : public QWidget {
    Q_OBJECT
public:
    explicit VelkCalendarAgenda(QWidget* parent = nullptr);
    void present(const VelkCalendarAgendaContent& content);

signals:
    void addEventRequested();

private:
    QLabel* date_;
    QLabel* count_;
    QWidget* empty_;
    QLabel* emptyText_;
    VelkCalendarButton* add_;
    VelkCalendarAgendaList* list_;
};
