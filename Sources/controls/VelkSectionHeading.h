#pragma once

#include <QWidget>

class QLabel;

// A title over a smaller line, both looked up in the chosen language, the title ivory
// and the line below it muted. In two sizes: a tab's heading (19 px semibold over 11 px,
// labels "title" and "subtitle") and a settings row's label (12 px medium over 10 px
// that wraps, labels "title" and "detail").
class VelkSectionHeading : public QWidget {
    Q_OBJECT
public:
    enum class Size { tab, row };

    VelkSectionHeading(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    VelkSectionHeading(Size size, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    void setTexts(const QString& title, const QString& subtitle);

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
