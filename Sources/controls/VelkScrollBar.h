#pragma once

#include <QScrollArea>
#include <QScrollBar>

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
