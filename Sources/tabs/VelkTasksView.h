#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class VelkIconButton;
class VelkStore;
class VelkTaskList;

// The To-dos tab: a field to add a to-do and one card per to-do with its check button,
// its title (struck through when done) and a delete button. The typed text is the
// view's only state and goes with the view.
class VelkTasksView : public QWidget {
    Q_OBJECT
public:
    explicit VelkTasksView(VelkStore& store, QWidget* parent = nullptr);

    // What is typed for the next to-do.
    QString newTask() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void add();
    void refresh();
    void retranslate();
    void restyleField();

    VelkStore& store_;
    QLineEdit* field_;
    VelkIconButton* addButton_;
    VelkTaskList* list_;
    QLabel* emptyText_;
    class RefreshCoalescer* refresh_;
};
