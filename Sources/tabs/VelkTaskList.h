#pragma once

#include "controls/VelkPlainControls.h"
#include "store/VelkRecords.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QTextLayout>
#include <QWidget>
#include <vector>

// The symbol of a to-do's check button.
QString taskCheckSymbol(bool done);

// A to-do's title: verbatim, wrapping onto as many lines as it needs (anywhere when a
// word is longer than the line), struck through and muted when done.
class VelkTaskTitle : public QWidget {
    Q_OBJECT
public:
    explicit VelkTaskTitle(QWidget* parent = nullptr);

    void setTask(const QString& title, bool done);
    QString text() const { return text_; }
    bool struckThrough() const { return font().strikeOut(); }
    QColor colour() const { return colour_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the text out for `width` unless it already is; returns the height it takes.
    int layOut(int width) const;
    void restyle();

    QString text_;
    bool done_ = false;
    QColor colour_;
    mutable QTextLayout layout_;
    mutable int laidOutWidth_ = -1;
    mutable int laidOutHeight_ = 0;
};

// One to-do's card. Only its two buttons react to clicks.
class VelkTaskRow : public QWidget {
    Q_OBJECT
public:
    explicit VelkTaskRow(QWidget* parent = nullptr);

    void setTask(const VelkTask& task);
    QUuid id() const { return id_; }
    VelkSymbolButton* checkButton() const { return check_; }
    VelkSymbolButton* deleteButton() const { return delete_; }
    VelkTaskTitle* title() const { return title_; }

signals:
    void toggleRequested(const QUuid& id);
    void removeRequested(const QUuid& id);

private:
    QUuid id_;
    VelkSymbolButton* check_;
    VelkTaskTitle* title_;
    VelkSymbolButton* delete_;
};

// The list of to-do cards, 7 apart, in the store's order. Cards are made only for the
// to-dos in sight and kept by id; a card's height is measured when it first comes into
// sight (until then it counts as one line), so a long list opens at once.
class VelkTaskList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit VelkTaskList(QWidget* parent = nullptr);

    // Takes the list as the store has it now: cards are matched by id, changed in place,
    // and the scroll position stays.
    void setTasks(const QList<VelkTask>& tasks);
    int count() const { return int(items_.size()); }
    // The cards that exist now (those in sight), in list order.
    QList<VelkTaskRow*> rows() const;
    VelkTaskRow* row(const QUuid& id) const { return rows_.value(id); }
    // Scrolls so that the to-do at `index` is in sight.
    void scrollToIndex(int index);

signals:
    void toggleRequested(const QUuid& id);
    void removeRequested(const QUuid& id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Item {
        QUuid id;
        QString title;
        bool done = false;
        int height = -1; // measured at the current width; -1 until then
    };
    int heightOf(const Item& item) const { return item.height < 0 ? estimate_ : item.height; }
    void placeFrom(std::size_t index);
    void layOutRows();
    VelkTaskRow* takeRow(const QUuid& id);

    std::vector<Item> items_;
    std::vector<int> tops_;
    QHash<QUuid, VelkTaskRow*> rows_;
    QList<VelkTaskRow*> spare_;
    int width_ = -1;
    int estimate_ = 0;
    bool layingOut_ = false;
};
