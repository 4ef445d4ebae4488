#pragma once

#include <QColor>
#include <QWidget>

// One line of text cut at its end when it does not fit; it never asks for more room
// than it is given. `text()` is the whole text, `shownText()` what is drawn.
class VelkOneLineText : public QWidget {
    Q_OBJECT
public:
    explicit VelkOneLineText(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QString shownText() const { return shown_; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void measure();
    void elide();

    QString text_;
    QString shown_;
    QColor color_;
    int fullWidth_ = 0;
};
