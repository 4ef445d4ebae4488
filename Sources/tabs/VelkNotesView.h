#pragma once

#include "store/VelkStore.h"
#include "tabs/VelkNotesEditor.h"

#include <QString>
#include <QWidget>

class RefreshCoalescer;
class VelkClampedText;

// What the badge says for the settings' save state: the text key ("AUTOSAVED", or
// "NOT SAVED" while the note cannot be written) and the reason's key, empty when saved.
struct VelkNotesBadge {
    QString text;
    QString reason;
    friend bool operator==(const VelkNotesBadge&, const VelkNotesBadge&) = default;
};
VelkNotesBadge notesBadge(VelkStore::SettingsSave state);

// The Notes tab: one plain-text note under a heading with the "AUTOSAVED" badge (which
// says "NOT SAVED" and why while the settings cannot be written). Every edit goes to
// the store as an edit (never the whole text, which may be megabytes); the editor is
// written only when the note changes from elsewhere to a different text, so the store's
// echo of an edit leaves the cursor, the selection, the undo history and the scroll
// position alone.
class VelkNotesView : public QWidget {
    Q_OBJECT
public:
    explicit VelkNotesView(VelkStore& store, QWidget* parent = nullptr);

    VelkStore& store() const { return store_; }
    VelkNotesEditor* editor() const { return editor_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void edited(qsizetype from, qsizetype removed, const QString& added);
    void noteChanged();
    void recolour();
    void showSaveState();

    VelkStore& store_;
    RefreshCoalescer* refresh_;
    VelkClampedText* badge_;
    VelkNotesEditor* editor_;
    // Set while the view hands the store its own edit, whose echo needs no refresh.
    bool editing_ = false;
    // The store's note changed from elsewhere since the last refresh.
    bool changedElsewhere_ = true;
};
