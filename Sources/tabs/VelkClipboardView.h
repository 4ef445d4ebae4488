#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QStackedLayout;
class QVBoxLayout;
class RefreshCoalescer;
class VelkClampedText;
class VelkStore;
class VelkSwitch;
class VelkSymbolBox;

// One history entry on a card: its text on at most two lines and the copy symbol. The
// whole card is the button.
class VelkClipboardRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit VelkClipboardRow(QWidget* parent = nullptr);

    QString entry() const;
    void setEntry(const QString& text);
    VelkClampedText* label() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VelkClampedText* text_;
};

// The Clipboard tab: the "Capture" switch and "Clear history" over the history of
// copied text, newest first, or a short empty state. A click on a row puts its text
// back on the clipboard. Keeps nothing of its own: rows follow the store's list by
// position.
class VelkClipboardView : public QWidget {
    Q_OBJECT
public:
    explicit VelkClipboardView(VelkStore& store, QWidget* parent = nullptr);

    VelkStore& store() const { return store_; }

    // What the content shows, decided in this order.
    enum class Content { captureOff, nothingCopied, list };
    static Content contentFor(bool clipboardEnabled, bool hasItems);

    QList<VelkClipboardRow*> rows() const { return rows_; }

private:
    void refresh();
    void patchRows();

    VelkStore& store_;
    RefreshCoalescer* refresh_;
    VelkSwitch* capture_;
    QStackedLayout* content_;
    QWidget* empty_;
    VelkSymbolBox* emptySymbol_;
    VelkClampedText* emptyTitle_;
    VelkClampedText* emptyDetail_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QList<VelkClipboardRow*> rows_;
};
