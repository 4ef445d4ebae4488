#pragma once

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <functional>

class QWidget;

// Gives any widget a glass surface: a translucent fill in an outline under its content,
// and a thin border over the content, drawn fully inside the outline and letting clicks
// through. The widget keeps its own painting and children; this object lives as its
// child and follows its size, appearance and children.
class VelkLiquidModifier : public QObject {
    Q_OBJECT
public:
    struct Style {
        QColor fill;
        QColor border;
        qreal borderWidth;
    };
    // The outline of `rect` shrunk by `inset` on every side, corners shrunk with it.
    using Outline = std::function<QPainterPath(const QRectF& rect, qreal inset)>;
    using Styler = Style (*)(bool selected, bool lightMode);

    VelkLiquidModifier(QWidget* target, Outline outline, Styler styler, bool selected);
    ~VelkLiquidModifier() override;

    bool selected() const { return selected_; }
    void setSelected(bool selected);

    // The fill of every card and capsule: a thin veil standing in for the system's
    // ultra-thin material, lighter than the backdrop it lies on.
    static QColor materialFill(bool lightMode);

    // What is drawn now, for the target's current size and the application's appearance.
    Style style() const { return style_; }
    QPainterPath fillPath() const { return fillPath_; }
    // The line the border is stroked along: the outline inset by half the border width,
    // so the stroke's outer edge lies on the outline.
    QPainterPath borderPath() const { return borderPath_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Border;
    void refresh();
    void paintFill();
    void paintBorder(QWidget* on);

    QPointer<QWidget> target_;
    QPointer<Border> border_;
    Outline outline_;
    Styler styler_;
    bool selected_;
    Style style_{};
    QPainterPath fillPath_;
    QPainterPath borderPath_;
};
