#pragma once

#include "controls/VelkPanelMotion.h"
#include "shell/VelkPresentation.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class QPropertyAnimation;
class RefreshCoalescer;
class VelkCompactSurface;
class VelkExpandedView;
class VelkPreviewView;
class VelkStore;

// The one view the notch panel hosts. It shows exactly one surface, chosen by the
// store's presentation flags: the expanded panel, else the live preview, else the
// compact pill, hanging from the top centre whatever the panel's size while its frame
// moves. A change of surface cross-fades over the panel motion (0.28 s opening or
// switching, 0.34 s back to the pill); nothing else is animated here. Everything below
// it takes the chosen language's locale and direction (right to left for Arabic and
// Urdu) and the store's light or dark look.
class VelkRootView : public QWidget {
    Q_OBJECT
public:
    explicit VelkRootView(VelkStore& store, QWidget* parent = nullptr);
    ~VelkRootView() override;

    // Nothing before the first refresh.
    std::optional<VelkPresentation> presentation() const { return presentation_; }

    // The surface of the current presentation (fading in, or settled).
    QWidget* surface() const;
    VelkCompactSurface* compactSurface() const { return compact_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void applyLanguage();
    void present(VelkPresentation state, bool animated);
    QWidget* surfaceFor(VelkPresentation state, bool create);
    void adopt(QWidget* surface);
    void fade(QWidget* surface, bool in, const VelkPanelMotion::Animation& timing);
    void settle(QWidget* surface, bool shown);
    void placeSurfaces();

    VelkStore& store_;
    RefreshCoalescer* coalescer_;
    std::optional<VelkPresentation> presentation_;
    QString languageCode_;
    bool isLight_ = false;
    VelkCompactSurface* compact_;
    // Made when they come in, gone once they have faded out.
    QPointer<VelkPreviewView> preview_;
    QPointer<VelkExpandedView> expanded_;
    QHash<QWidget*, QPointer<QPropertyAnimation>> fades_;
};
