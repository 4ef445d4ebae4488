#pragma once

#include "store/VelkRecords.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <array>

class RefreshCoalescer;
class VelkExpandedFooter;
class VelkExpandedHeader;
class VelkLiquidBackdrop;
class VelkStore;
class VelkTabBar;

// The expanded panel, 684 × 435, hanging from the notch on the glass backdrop with a
// 28-point outline and a gold-to-hairline stroke: the header (70), the tab bar (38 and
// a gap of 7), a hairline divider, the selected tab's view (640 × 263, padded 14 above
// and 10 below) and the footer (32). The tab's view is made when its tab is selected
// and destroyed when it leaves; a tab button's choice fades it in over 0.17 s.
class VelkExpandedView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize panelSize{684, 435};
    static constexpr qreal cornerRadius = 28;
    static constexpr QSize tabViewSize{640, 263};
    // The margin left and right of the header, the tab row, the divider and the footer.
    static constexpr int sidePadding = 22;

    explicit VelkExpandedView(VelkStore& store, QWidget* parent = nullptr);

    // Light or dark, as the root view chooses from the store.
    void setLight(bool isLight);

    // The view of the tab shown now (named "tabView").
    QWidget* tabView() const { return tabView_; }
    VelkTabBar* tabBar() const { return tabBar_; }

    // The three colours of the outline's stroke, top leading to bottom trailing.
    static std::array<QColor, 3> strokeColours(bool lightMode);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showTab(VelkTab tab, bool animated);

    VelkStore& store_;
    RefreshCoalescer* coalescer_;
    VelkLiquidBackdrop* backdrop_;
    VelkExpandedHeader* header_;
    VelkTabBar* tabBar_;
    QWidget* tabHost_;
    VelkExpandedFooter* footer_;
    QWidget* stroke_;
    QPointer<QWidget> tabView_;
    VelkTab shownTab_;
    bool animateNext_ = false;
    QPainterPath outline_;
};
