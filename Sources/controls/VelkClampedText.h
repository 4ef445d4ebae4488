#pragma once

#include "controls/VelkPlainControls.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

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
