#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <QWidget>

class QAbstractScrollArea;
class QLabel;

// Small plain-style pieces the tabs and the shell share: a symbol standing in a row, a
// symbol button, a text-only button, labels and text colours that follow the
// appearance, and the scroll views' thin indicator.

// A palette colour picked again whenever the appearance may have changed.
using VelkColourRole = QColor (*)();

// A symbol at the size it takes beside text of `fontPixelSize`, in a palette colour,
// rendered for the pixels of the widget it is drawn on. A widget that draws a symbol
// keeps one, shows it its events (it renders again when the appearance or the screen
// changes) and paints it where it goes.
class VelkSymbolPixmap {
public:
    VelkSymbolPixmap(QString symbol, qreal fontPixelSize, VelkColourRole role);

    QString symbol() const { return symbol_; }
    VelkColourRole colour() const { return colour_; }
    qreal side() const { return side_; }
    QSize size() const;

    // True when the symbol or the colour changed; the next render() draws them.
    bool set(const QString& symbol, VelkColourRole role);
    void render(const QWidget& on);
    // Renders again when `event` on `on` leaves the rendering out of date; true then.
    bool follow(const QEvent* event, const QWidget& on);
    // Centred in `box`, on whole device pixels.
    void paint(QPainter& painter, const QRectF& box) const;

private:
    QString symbol_;
    qreal side_;
    VelkColourRole colour_;
    QPixmap pixmap_;
};

// A symbol as an image in a layout. Takes no clicks.
class VelkSymbolImage : public QWidget {
    Q_OBJECT
public:
    VelkSymbolImage(const QString& symbol, qreal fontPixelSize, VelkColourRole colour, QWidget* parent = nullptr);

    QString symbol() const { return symbol_.symbol(); }
    void setSymbol(const QString& symbol);
    void setColour(VelkColourRole colour);
    QSize sizeHint() const override { return symbol_.size(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    VelkSymbolPixmap symbol_;
};

// A symbol that is a button (the plain style): the symbol at a text size in a palette
// colour, its frame the symbol's square unless given a larger one (setFixedSize), on a
// filled circle when given a colour for one. Dims while pressed; takes no focus.
class VelkSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    VelkSymbolButton(const QString& symbol, qreal fontPixelSize, VelkColourRole role, QWidget* parent = nullptr);

    QString symbol() const { return symbol_.symbol(); }
    void setSymbol(const QString& symbol) { setSymbol(symbol, symbol_.colour()); }
    void setSymbol(const QString& symbol, VelkColourRole role);
    QColor colour() const { return symbol_.colour()(); }
    void setCircle(VelkColourRole circle);
    QSize sizeHint() const override { return size(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    VelkSymbolPixmap symbol_;
    VelkColourRole circleRole_ = nullptr;
    QColor circle_;
};

// A button that is only its text (looked up in the chosen language), in a palette
// colour: the plain button style. Dims while pressed or disabled; takes no focus.
class VelkPlainTextButton : public QAbstractButton {
    Q_OBJECT
public:
    VelkPlainTextButton(const QString& key, const QFont& font, VelkColourRole colour, QWidget* parent = nullptr);

    QString key() const { return key_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    QString key_;
    VelkColourRole colour_;
    QColor paint_;
};

// Gives `widget` (a label, or any widget drawing with WindowText or Text) a text colour
// that follows the appearance.
void velkSetTextColour(QWidget* widget, VelkColourRole colour);

// A plain-text label in the given font and colour role, selectable by nobody. Its text
// starts on the leading side of the layout whichever way the text itself runs.
QLabel* velkLabel(const QFont& font, VelkColourRole colour, QWidget* parent = nullptr);

// The same, wrapping onto as many lines as it needs.
QLabel* velkWrappingLabel(const QFont& font, VelkColourRole colour, QWidget* parent = nullptr);

// What a list shows when it has nothing: a wrapping 11-px muted text, centred in all the
// room it gets (it grows both ways). Named "emptyText".
QLabel* velkEmptyText(QWidget* parent);

// A scroll view of the tabs: no frame, no background of its own, vertical only, with a
// thin indicator in the muted colour that shows when there is something to scroll.
void velkPrepareScrollArea(QAbstractScrollArea* area);
