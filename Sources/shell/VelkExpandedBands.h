#pragma once

#include "store/VelkStore.h"

#include <QWidget>

class MediaService;
class QTimer;
class RefreshCoalescer;
class VelkIconButton;
class VelkSymbolImage;
class VelkToneText;

// What the pin buttons show for the pin's state.
QString pinSymbol(bool pinned); // "pin.fill" pinned, else "pin"

// The footer's status: the symbol, the text key and, while the settings cannot be saved,
// the key of the reason that fills the text's "%@".
struct VelkFooterStatus {
    QString symbol;
    QString text;
    QString reason;
    friend bool operator==(const VelkFooterStatus&, const VelkFooterStatus&) = default;
};
VelkFooterStatus footerStatus(bool isPlaying, VelkStore::SettingsSave save);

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

// The footer, 32 high: the maker line, then the playback status (or that the settings
// are not saved) and a gold dot.
class VelkExpandedFooter : public QWidget {
    Q_OBJECT
public:
    explicit VelkExpandedFooter(VelkStore& store, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retranslate();

    VelkStore& store_;
    MediaService& media_;
    RefreshCoalescer* coalescer_;
    VelkToneText* maker_;
    VelkSymbolImage* symbol_;
    VelkToneText* status_;
    QWidget* dot_;
};
