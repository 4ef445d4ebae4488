#pragma once

#include "controls/VelkPlainControls.h"

#include <QPainterPath>
#include <QWidget>

// A card on the glass surface, with an extra outline stroked inside its edge over it.
class VelkOverlayCard : public QWidget {
    Q_OBJECT
public:
    VelkOverlayCard(qreal radius, bool selected, qreal strokeWidth, VelkColourRole strokeColor,
                    QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
    qreal strokeWidth_;
    VelkColourRole strokeRole_;
    QColor stroke_;
    QPainterPath path_;
};
