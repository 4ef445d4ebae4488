#pragma once

#include "controls/VelkOneLineText.h"
#include "controls/VelkPlainControls.h"

#include <QAbstractButton>
#include <QBrush>
#include <QDateTime>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

// The widgets the preview and the expanded panel share (a text in a palette colour, a
// pressable, the brand glyph, a surface's stroke) and their artwork and date helpers.

// Whether letters of `text` may stand apart: not in scripts whose letters join or
// stack (Arabic, Devanagari...), where extra space between them would break the word.
bool velkTrackable(const QString& text);

// One line of text in a palette colour, picked again when the appearance changes; the
// text is cut at its end when it does not fit. The font's tracking applies only to
// texts whose letters may stand apart.
class VelkToneText : public VelkOneLineText {
    Q_OBJECT
public:
    VelkToneText(const QFont& font, VelkColourRole colour, QWidget* parent = nullptr);
    void setColour(VelkColourRole colour);
    void setText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    VelkColourRole colour_;
    qreal tracking_;
};

// A plain-style button made of the widgets laid out in it: they draw, it takes the
// clicks (every child widget lets them through).
class VelkPressable : public QAbstractButton {
    Q_OBJECT
public:
    explicit VelkPressable(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void childEvent(QChildEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The brand glyph, `side` points square, rendered for the pixels it lands on. Not a
// control: takes no clicks and says nothing to a screen reader.
class VelkGlyphImage : public QWidget {
    Q_OBJECT
public:
    VelkGlyphImage(int side, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    QPixmap pixmap_;
};

// The thin line around a large surface's outline, drawn over everything in it and
// letting clicks through. `brush` gives the line's paint for the outline's bounds; it
// is asked again when the size or the appearance changes.
class VelkSurfaceStroke : public QWidget {
    Q_OBJECT
public:
    using Outline = std::function<QPainterPath(const QRectF&)>;
    using Paint = std::function<QBrush(const QRectF&)>;
    VelkSurfaceStroke(Outline outline, Paint brush, qreal width, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void prepare();
    Outline outline_;
    Paint brush_;
    qreal width_;
    QPainterPath path_;
    QBrush paint_;
};

// A square of `side` points cut from the middle of `image` (it fills the square, the
// rest is cropped), rounded by `radius` with continuous corners, for a device pixel
// ratio. A huge image is sampled down first; an empty one gives a null pixmap.
QPixmap velkArtworkTile(const QImage& image, int side, qreal radius, qreal devicePixelRatio);

// How long until the local date after `now` begins (at least a second, at most an
// hour, so a changed clock or zone is caught within the hour): when a shown date is due.
int velkMsecsToNextDay(const QDateTime& now);
