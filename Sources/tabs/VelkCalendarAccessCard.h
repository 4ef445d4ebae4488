#pragma once

#include <QWidget>

class QLabel;
class VelkCalendarButton;

// What stands in for the week while the calendar cannot be read (objectName
// "permissionView"): a symbol, a title, the store's message and one button that asks
// for access or opens where access is managed.
class VelkCalendarAccessCard : public QWidget {
    Q_OBJECT
public:
    explicit VelkCalendarAccessCard(QWidget* parent = nullptr);
    void present(const QString& title, const QString& message, const QString& buttonText);

signals:
    void accessRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolour();

    QLabel* title_;
    QLabel* message_;
    VelkCalendarButton* button_;
};
