#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;
class QTimer;
class VelkStore;
class VelkSymbolImage;

// Which status the setup sheet shows, tested in this order: a look-up under way, the
// last look-up's error, both shortcuts found, else missing (also before any look-up).
enum class FocusSetupStatus { checking, error, ready, missing };
FocusSetupStatus focusSetupStatus(bool checking, const std::optional<QString>& error, bool checked, bool onAvailable,
                                  bool offAvailable);

// The Do Not Disturb setup sheet: what to create in the shortcuts tool, a found or
// missing mark for each of the two shortcuts, how the last look-up went, and buttons to
// open the shortcuts app and to look again. It keeps nothing of its own; "Done" asks
// whoever shows it to close it.
class VelkFocusSetupView : public QWidget {
    Q_OBJECT
public:
    explicit VelkFocusSetupView(VelkStore& store, QWidget* parent = nullptr);

    FocusSetupStatus status() const { return status_; }

signals:
    void doneRequested();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void retranslate();

    VelkStore& store_;
    FocusSetupStatus status_ = FocusSetupStatus::missing;
    class RefreshCoalescer* refresh_;
    class VelkLiquidBackdrop* backdrop_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* explanation_;
    class VelkSheetButton* done_;
    VelkSymbolImage* onMark_;
    VelkSymbolImage* offMark_;
    QHBoxLayout* statusRow_;
    class VelkSpinner* spinner_;
    VelkSymbolImage* statusSymbol_;
    QLabel* statusText_;
    class VelkSheetButton* openShortcuts_;
    class VelkSheetButton* checkAgain_;
};

// The sheet's buttons: bordered (a faint card) or prominent (filled with gold).
class VelkSheetButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { bordered, prominent };
    VelkSheetButton(const QString& key, Style style, QWidget* parent = nullptr);

    QString key() const { return key_; }
    void retranslate();
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString key_;
    Style style_;
};

// An indeterminate progress indicator, small: spokes turning while it is on screen.
class VelkSpinner : public QWidget {
    Q_OBJECT
public:
    explicit VelkSpinner(QWidget* parent = nullptr);
    bool isSpinning() const;
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_;
    int step_ = 0;
};
