#pragma once

#include "tabs/VelkPlainControls.h"

#include <QFont>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

// Small widgets the Music, Shelf, Clipboard and Notes tabs are built from. Colours are
// palette roles, read again when the application's palette changes.

// Text cut to at most `maxLines` lines, with an ellipsis at the end of the last line
// when more follows. Only what can show is laid out, so a text of any length costs
// about as much as two lines of it. Shown verbatim (no markup); follows the layout
// direction.
class VelkClampedText : public QWidget {
    Q_OBJECT
public:
    VelkClampedText(const QFont& font, VelkColourRole color, int maxLines = 1, QWidget* parent = nullptr);

    QString text() const { return text_; }
    // Does nothing when the text is the same, so refreshing costs no layout.
    void setText(const QString& text);
    int maxLines() const { return maxLines_; }
    // Where each line sits across the width: leading (the default) or centred.
    void setAlignment(Qt::Alignment alignment);
    // What shows at the current width, line by line.
    const QStringList& lines() const { return lines_; }

    // The lines `text` shows as in `width` pixels, at most `maxLines` of them.
    static QStringList clampLines(const QString& text, const QFont& font, qreal width, int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maxLines_ > 1; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    int lineHeight() const;

    QString text_;
    QFont font_; // as asked for; shown without tracking in scripts whose letters join
    VelkColourRole colorRole_;
    int maxLines_;
    Qt::Alignment alignment_ = Qt::AlignLeading;
    QColor color_;
    QStringList lines_;
};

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

// A slim vertical scroll bar: only the thumb, as a thin capsule; no arrows, no track.
class VelkScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit VelkScrollBar(QWidget* parent = nullptr);

    static constexpr int thickness = 9;
};

// A slim scroll bar laid over the trailing edge of a scroll area, in place of its own:
// the content keeps the whole width, and the indicator shows only while there is
// something to scroll.
class VelkScrollIndicator : public VelkScrollBar {
    Q_OBJECT
public:
    explicit VelkScrollIndicator(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QAbstractScrollArea* area_;
};

// A vertical scroll area with a transparent background and a slim scroll indicator.
class VelkIndicatorScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit VelkIndicatorScrollArea(QWidget* parent = nullptr);

    // Takes `content` as the scrolled widget, leaving it transparent (setWidget()
    // would paint it over the surface below).
    void setContent(QWidget* content);
};
