#pragma once

#include <QWidget>

class QLabel;

// A tab's heading: the title (19 px semibold, ivory) over a subtitle (11 px, muted),
// both looked up in the chosen language. The labels are named "title" and "subtitle".
class VelkSectionHeading : public QWidget {
    Q_OBJECT
public:
    VelkSectionHeading(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void recolour();

    QString title_;
    QString subtitle_;
    QLabel* titleLabel_;
    QLabel* subtitleLabel_;
};
