#pragma once

#include "controls/VelkOutline.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QWidget>

// The backdrop of the large surfaces (preview, expanded panel, setup sheet): a tint over
// the translucent window and a diagonal sheen, clipped to an outline. There is no blur
// of what lies behind the window on X11 unless the compositor adds it; the tint carries
// the look. Clicks pass through it to whatever is in front of or behind it.
class VelkLiquidBackdrop : public QWidget {
    Q_OBJECT
public:
    VelkLiquidBackdrop(VelkOutline shape, bool isLight, QWidget* parent = nullptr);

    bool isLight() const { return isLight_; }
    void setLight(bool isLight);

    struct Look {
        QColor tint;
        QColor sheenFirst, sheenMiddle, sheenLast;
    };
    static Look look(bool isLight);

    // True while this backdrop covers a window cut to its outline by a mask, as the
    // window is without a compositor: then nothing shows through it and it is drawn
    // opaque, out to the window's edge.
    bool fillsMaskedWindow() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void prepare();

    VelkOutline shape_;
    bool isLight_;
    QPainterPath outline_;
    QLinearGradient sheen_;
    QColor tint_;
};
