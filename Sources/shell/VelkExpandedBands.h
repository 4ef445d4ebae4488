#pragma once

#include <QWidget>

class MediaService;
class QTimer;
class RefreshCoalescer;
class VelkIconButton;
class VelkStore;
class VelkSymbolImage;
class VelkToneText;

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
