#pragma once

#include "store/VelkRecords.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QScrollArea>

class QVariantAnimation;
class RefreshCoalescer;
class VelkLiquidCardModifier;
class VelkStore;

// One tab's button: its symbol and title, pale gold when selected, muted otherwise,
// the colour easing over 0.17 s when the selection moves. The tooltip is the English
// title.
class VelkTabButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 30;
    static constexpr int maximumTitleWidth = 200;

    VelkTabButton(VelkTab tab, QWidget* parent = nullptr);

    VelkTab tab() const { return tab_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected, bool animated);
    QString title() const { return title_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void renderSymbols();

    VelkTab tab_;
    bool selected_ = false;
    qreal progress_ = 0; // 0 muted, 1 pale gold
    QString title_;
    QString shownTitle_;
    QPixmap mutedSymbol_;
    QPixmap goldSymbol_;
    VelkLiquidCardModifier* surface_;
    QVariantAnimation* fade_;
};

// The tab bar: the ten tab buttons in a row that scrolls sideways, without scroll
// bars, inside its 38-point band. The wheel scrolls it too, and the selected tab is
// brought into view when it is chosen elsewhere.
class VelkTabBar : public QScrollArea {
    Q_OBJECT
public:
    explicit VelkTabBar(VelkStore& store, QWidget* parent = nullptr);

    QList<VelkTabButton*> buttons() const { return buttons_; }

signals:
    // A tab button chose `tab` (the store is already told).
    void tabChosen(VelkTab tab);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void reveal(QWidget* button);
    void showSelected();
    void showSelectedLater();

    VelkStore& store_;
    RefreshCoalescer* coalescer_;
    QList<VelkTabButton*> buttons_;
    bool animateNext_ = false;
};
