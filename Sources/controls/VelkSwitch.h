#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QRectF>

class QVariantAnimation;

// A toggle drawn as a switch, with an optional label before it (looked up in the chosen
// language, and the switch's accessible name). Gold track when on, a faint one when
// off; the knob slides to the trailing end when on. Small (32 × 18 track, 11 px label)
// or mini (26 × 15, 9 px). A click toggles it without taking focus from a text field;
// Tab reaches it and Space toggles it.
class VelkSwitch : public QAbstractButton {
    Q_OBJECT
public:
    enum class Size { small, mini };

    explicit VelkSwitch(const QString& label = QString(), Size size = Size::small, QWidget* parent = nullptr);

    QString label() const { return label_; }
    void setLabel(const QString& label);
    Size controlSize() const { return size_; }

    static QSizeF trackSize(Size size);
    // The track's colour, on or off, in the application's appearance.
    static QColor trackColor(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void recolour();
    void placeParts();
    void slideTo(bool on, bool animated);

    QString label_;
    Size size_;
    QString text_;
    qreal knob_ = 0; // 0 off, 1 on; in between while it slides
    bool focusRing_ = false;
    QVariantAnimation* slide_ = nullptr;
    QRectF trackRect_;
    QRectF knobRect_;
    QRectF textRect_;
    QColor onColour_, offColour_, offBorder_, textColour_;
};
