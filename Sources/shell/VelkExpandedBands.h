#pragma once

#include "store/VelkRecords.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QScrollArea>
#include <QWidget>

class MediaService;
class QTimer;
class RefreshCoalescer;
class VelkIconButton;
class VelkStore;
class VelkSymbolImage;
class VelkToneText;
class QVariantAnimation;

// What the pin buttons show for the pin's state.
QString pinSymbol(bool pinned); // "pin.fill" pinned, else "pin"

// The footer's playback status: the symbol and the text key.
struct VelkFooterStatus {
    QString symbol;
    QString text;
    friend bool operator==(const VelkFooterStatus&, const VelkFooterStatus&) = default;
};
VelkFooterStatus footerStatus(bool isPlaying);

// The expanded panel's header, 70 high: the glyph, the maker and name, today's date in
// the panel's language, and the pin and minimise buttons.
class VelkExpandedHeader : public QWidget {
    Q_OBJECT
public:
    explicit VelkExpandedHeader(VelkStore& store, QWidget* parent = nullptr);

    // Today's date is read again now (and on every show, and at midnight).
    void refreshDate();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void retranslate();

    VelkStore& store_;
    RefreshCoalescer* coalescer_;
    VelkToneText* maker_;
    VelkToneText* name_;
    VelkToneText* date_;
    VelkIconButton* pin_;
    VelkIconButton* minimize_;
    QTimer* midnight_;
};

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
    class VelkLiquidCardModifier* surface_;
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void reveal(QWidget* button);

    VelkStore& store_;
    RefreshCoalescer* coalescer_;
    QList<VelkTabButton*> buttons_;
    bool animateNext_ = false;
};

// The footer, 32 high: the maker line, then the playback status and a gold dot.
class VelkExpandedFooter : public QWidget {
    Q_OBJECT
public:
    explicit VelkExpandedFooter(MediaService& media, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retranslate();

    MediaService& media_;
    RefreshCoalescer* coalescer_;
    VelkToneText* maker_;
    VelkSymbolImage* symbol_;
    VelkToneText* status_;
    QWidget* dot_;
};
