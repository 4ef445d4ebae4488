#pragma once

#include <QWidget>

class VelkLiquidBackdrop;
class VelkStore;

// The live preview that drops down from the notch: 820 × 165 on the glass backdrop
// with a 22-point outline. Its cards and links come with the surfaces; for now the
// backdrop alone shows.
class VelkPreviewView : public QWidget {
    Q_OBJECT
public:
    static constexpr int previewWidth = 820;
    static constexpr int previewHeight = 165;

    explicit VelkPreviewView(VelkStore& store, QWidget* parent = nullptr);

    // Light or dark, as the root view chooses from the store.
    void setLight(bool isLight);

private:
    VelkStore& store_;
    VelkLiquidBackdrop* backdrop_;
};
