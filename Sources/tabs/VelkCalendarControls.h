#pragma once

#include "controls/VelkPlainControls.h"

#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <QWidget>

// Small pieces the Calendar tab builds its rows and buttons from. Colours are given as
// palette roles (VelkColourRole) and read again when the appearance changes.

// A text of one line (or up to a few, wrapped at words), cut at its end where it does
// not fit, with an optional symbol before it; a symbol alone is an image. One line asks
// for the width of its whole text and gives way down to nothing.
class VelkCalendarLine : public QWidget {
    Q_OBJECT
public:
    VelkCalendarLine(int pixelSize, QFont::Weight weight, VelkColourRole colour, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setSymbol(const QString& symbol);
    void setColour(VelkColourRole colour);
    // Wraps the text over at most `lines` lines (1: no wrapping).
    void setLineLimit(int lines);
    // Where the lines sit across: Qt::AlignLeading (the default), AlignTrailing or AlignHCenter.
    void setAlignment(Qt::Alignment horizontal);
    // The lines as drawn now, cut to the width.
    QStringList shownLines() const { return shown_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return lineLimit_ > 1; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void prepare();
    int textRoom(int width) const;
    QStringList linesFor(int room) const;

    QString text_;
    QString symbol_;
    VelkColourRole colour_;
    int lineLimit_ = 1;
    Qt::Alignment alignment_ = Qt::AlignLeading;
    QStringList shown_;
    QPixmap symbolPixmap_;
    QColor drawn_;
};

// A plain button: a text with an optional symbol before it, in one colour, on no ground,
// the glass capsule, a glass card or a filled pale-gold capsule. Like the system's plain
// buttons it takes no focus on a click, so a field being typed in keeps it. Disabled,
// it is drawn at half opacity; pressed, it dims.
class VelkCalendarButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Ground { none, glassCapsule, glassCard, filledCapsule };

    VelkCalendarButton(Ground ground, int pixelSize, QFont::Weight weight, VelkColourRole colour,
                       QWidget* parent = nullptr);

    // Space between the content and the leading and trailing edges, and the top and bottom ones.
    void setPadding(int horizontal, int vertical);
    // A fixed height, or 0 for the content's height plus the vertical padding.
    void setHeight(int height);
    void setCardRadius(qreal radius);
    void setLabel(const QString& text, const QString& symbol = QString());
    void setColour(VelkColourRole colour);
    // Chevrons point the other way when the layout runs right to left.
    void setMirroredRightToLeft(bool mirrored);
    QString symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void prepare();

    Ground ground_;
    VelkColourRole colour_;
    QString symbol_;
    int horizontalPadding_ = 0;
    int verticalPadding_ = 0;
    int height_ = 0;
    bool mirrored_ = false;
    QObject* surface_ = nullptr;
    QPixmap symbolPixmap_;
    QColor drawn_;
};
