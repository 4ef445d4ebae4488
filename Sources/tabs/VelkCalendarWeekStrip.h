#pragma once

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QWidget>

class QLabel;
class VelkLiquidCardModifier;

// What one card of the week strip shows, worked out by the Calendar view.
struct VelkCalendarDayCard {
    QDateTime day;
    QString weekday; // abbreviated: "Mon"
    QString number;  // day of the month: "10"
    QString tooltip; // the complete date: "Monday, June 10, 2024"
    bool selected = false;
    bool today = false;
    bool busy = false; // an event overlaps the day
};

// One day of the week strip (objectName "dayButton"): weekday, day number (bold on the
// current day) and a gold dot on a busy day, on a glass card that is selected with the
// day; the current day also gets a gold ring. 53 high; it takes whatever width it is given.
class VelkCalendarDayButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VelkCalendarDayButton(QWidget* parent = nullptr);

    void present(const VelkCalendarDayCard& card);
    const VelkCalendarDayCard& card() const { return card_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Dot;
    class Ring;
    void recolour();

    VelkCalendarDayCard card_;
    QWidget* face_;
    VelkLiquidCardModifier* surface_;
    QLabel* weekday_;
    QLabel* number_;
    Dot* dot_;
    Ring* ring_;
};

// The seven day cards side by side, 7 apart, sharing the width equally (objectName "weekStrip").
class VelkCalendarWeekStrip : public QWidget {
    Q_OBJECT
public:
    explicit VelkCalendarWeekStrip(QWidget* parent = nullptr);

    void present(const QList<VelkCalendarDayCard>& cards);
    QList<VelkCalendarDayButton*> buttons() const { return buttons_; }

signals:
    void dayChosen(const QDateTime& day);

private:
    QList<VelkCalendarDayButton*> buttons_;
};
