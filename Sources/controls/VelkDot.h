/*
 * Declares a fixed-size circle widget whose colour comes from a role; color() returns the colour
 * last read from that role.
 */
#pragma once

#include "controls/VelkPlainControls.h"

#include <QWidget>

// A filled circle of a fixed diameter.
class VelkDot : public QWidget {
    Q_OBJECT
public:
    VelkDot(qreal diameter, VelkColourRole color, QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColorRole(VelkColourRole color);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    VelkColourRole colorRole_;
    QColor color_;
};
