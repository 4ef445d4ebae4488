#pragma once

#include "controls/VelkPlainControls.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QLabel;
class VelkFocusRing;
class VelkIconButton;
class VelkPlainTextButton;
class VelkSheetOverlay;
class VelkStore;
class VelkSwitch;
class VelkSymbolImage;

// The preset lengths, in minutes, in their order.
inline constexpr int velkFocusPresets[] = {15, 25, 45, 60};

// A preset's label: the "%lldm" key of the chosen language with the number written as
// that language writes numbers ("25m", "25 min", "٢٥ د").
QString focusPresetLabel(int minutes);

// What the Do Not Disturb status line shows: the symbol (empty for none) and the English
// text to look up.
struct FocusStatusLine {
    QString symbol;
    QString text;
};
FocusStatusLine focusStatusLine(bool useSystemDoNotDisturb, bool systemFocusIsConnected,
                                const QString& systemFocusMessage);

// The Focus tab: the ring with the time left, and beside it the presets, start/pause
// and reset, the Do Not Disturb switch with "Set up…", and the Do Not Disturb status.
// Its one state of its own is whether the setup sheet is shown. Each time it comes on
// screen it asks the store to look the shortcuts up again.
class VelkFocusView : public QWidget {
    Q_OBJECT
public:
    explicit VelkFocusView(VelkStore& store, QWidget* parent = nullptr);
    ~VelkFocusView() override;

    bool showingFocusSetup() const { return showingFocusSetup_; }
    VelkFocusRing* ring() const { return ring_; }
    // The sheet while it is shown, else null.
    VelkSheetOverlay* setupSheet() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void presentSetup();

    VelkStore& store_;
    bool showingFocusSetup_ = false;
    class RefreshCoalescer* refresh_;
    VelkFocusRing* ring_;
    QList<class VelkPresetButton*> presets_;
    class VelkStartButton* startPause_;
    VelkIconButton* reset_;
    VelkSwitch* doNotDisturb_;
    VelkPlainTextButton* setUp_;
    VelkSymbolImage* statusSymbol_;
    QLabel* statusText_;
    QPointer<VelkSheetOverlay> sheet_;
};

// A preset: its label in a capsule, pale gold and marked while it is the session's
// length, muted otherwise; dimmed while disabled.
class VelkPresetButton : public QAbstractButton {
    Q_OBJECT
public:
    VelkPresetButton(int minutes, QWidget* parent = nullptr);

    int minutes() const { return minutes_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    void retranslate();
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    int minutes_;
    bool selected_ = false;
    class VelkLiquidCapsuleModifier* capsule_;
    QColor colour_;
};

// Start/pause: a symbol and a title in the base colour on a pale-gold capsule.
class VelkStartButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VelkStartButton(QWidget* parent = nullptr);

    QString symbol() const { return symbol_.symbol(); }
    void setState(const QString& symbol, const QString& title);
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    VelkSymbolPixmap symbol_;
};
