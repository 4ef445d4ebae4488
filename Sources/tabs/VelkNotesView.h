#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class RefreshCoalescer;
class VelkClampedText;
class VelkStore;

// The Notes tab: one plain-text note under a heading with the "AUTOSAVED" badge. Every
// edit assigns the whole text to the store's note, which saves it; the editor is
// written only when the note changes from elsewhere, so the store's echo of an edit
// leaves the cursor, the selection, the undo history and the scroll position alone.
class VelkNotesView : public QWidget {
    Q_OBJECT
public:
    explicit VelkNotesView(VelkStore& store, QWidget* parent = nullptr);

    VelkStore& store() const { return store_; }
    QPlainTextEdit* editor() const { return editor_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void edited();
    void recolour();

    VelkStore& store_;
    RefreshCoalescer* refresh_;
    VelkClampedText* badge_;
    QPlainTextEdit* editor_;
    // The text the editor holds, as last written to it or read from it.
    QString shown_;
    bool writing_ = false;
};
