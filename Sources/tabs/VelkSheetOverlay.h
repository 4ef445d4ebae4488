#pragma once

#include <QList>
#include <QPainterPath>
#include <QWidget>

// A sheet over a whole window: the window's content stays in place but takes no clicks,
// wheel turns or keys while the sheet is up; the sheet sits centred at its size. Escape
// dismisses it, as does dismiss(). It deletes itself once dismissed.
class VelkSheetOverlay : public QWidget {
    Q_OBJECT
public:
    // Takes `content` and shows at once.
    VelkSheetOverlay(QWidget* content, QSize size, QWidget* window);

    QWidget* content() const { return content_; }
    void dismiss();

signals:
    void dismissed();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void cover();
    void restyle();

    QWidget* content_;
    QSize size_;
    bool dismissing_ = false;
    QList<QPainterPath> shadow_;
    QPainterPath edge_;
    QColor veil_, shade_, edgeColour_;
};
