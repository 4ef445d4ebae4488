#pragma once

#include "store/VelkRecords.h"

#include <QPainterPath>
#include <QWidget>

class QTimer;
class RefreshCoalescer;
class VelkLiquidBackdrop;
class VelkPressable;
class VelkPreviewMusicCard;
class VelkStore;
class VelkSymbolButton;
class VelkToneText;

// The focus card's heading key: "FOCUSING" while the timer runs, else "FOCUS".
QString previewFocusHeading(bool isTimerRunning);
// A count as the cards write it: the chosen language's `format` ("%lld files") with the
// language's digits, the same words for every count ("0 files", "1 files", "12 upcoming").
QString previewCount(qsizetype count, const QString& format);

// A quick card of the preview: a symbol and a small arrow, a heading (looked up in the
// chosen language), a value shown as it is and a caption (looked up), on a card of its
// width and 86 high. The whole card is one button. Its labels are "heading", "value"
// and "caption".
class VelkQuickCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 86;

    VelkQuickCard(const QString& symbol, int width, QWidget* parent = nullptr);

    void setHeading(const QString& key);
    void setValue(const QString& value);
    void setCaption(const QString& key);

signals:
    void clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString headingKey_;
    QString captionKey_;
    VelkPressable* button_;
    VelkToneText* heading_;
    VelkToneText* value_;
    VelkToneText* caption_;
};

// The live preview, 820 × 165, hanging from the notch on the glass backdrop with a
// 22-point outline and a pale-gold stroke: the music card and three quick cards (focus,
// shelf, calendar) above; the glyph, six quick links, and the pin and close buttons
// below. Every card and link opens the expanded panel on its tab.
class VelkPreviewView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize previewSize{820, 165};
    static constexpr qreal cornerRadius = 22;

    explicit VelkPreviewView(VelkStore& store, QWidget* parent = nullptr);

    // Light or dark, as the root view chooses from the store.
    void setLight(bool isLight);

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTopRow();
    QWidget* buildBottomRow();
    VelkPressable* quickLink(const QString& title, const QString& symbol, VelkTab tab);
    void refresh();
    void retranslate();

    VelkStore& store_;
    RefreshCoalescer* coalescer_;
    VelkLiquidBackdrop* backdrop_;
    VelkPreviewMusicCard* music_;
    VelkQuickCard* focus_;
    VelkQuickCard* shelf_;
    VelkQuickCard* calendar_;
    VelkToneText* brand_;
    QList<VelkPressable*> links_;
    VelkSymbolButton* pin_;
    VelkSymbolButton* close_;
    QTimer* midnight_;
    QPainterPath outline_;
};
