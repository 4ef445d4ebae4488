#pragma once

#include <QWidget>

class VelkLiquidBackdrop;
class VelkStore;

// The expanded panel: 684 × 435 on the glass backdrop with a 28-point outline. Its
// header, tab bar, tab view and footer come with the surfaces; for now the backdrop
// alone shows.
class VelkExpandedView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 684;
    static constexpr int panelHeight = 435;

    explicit VelkExpandedView(VelkStore& store, QWidget* parent = nullptr);

    // Light or dark, as the root view chooses from the store.
    void setLight(bool isLight);

private:
    VelkStore& store_;
    VelkLiquidBackdrop* backdrop_;
};
