/*
 * Builds the Notes tab and keeps its editor and the store's note in step both ways. Edits the
 * editor reports go to the store as ranges through edited(), which raises editing_ so that a
 * noteChanged arriving during that call is ignored. Any other noteChanged sets changedElsewhere_
 * and asks the coalescer for refresh(), which rewrites the editor only when the texts differ. The
 * badge follows the store's save state, and language and palette changes redo its texts and the
 * editor's colours.
 */
#include "tabs/VelkNotesView.h"

#include "controls/VelkClampedText.h"
#include "controls/VelkFont.h"
#include "controls/VelkOverlayCard.h"
#include "controls/VelkPalette.h"
#include "controls/VelkScrollBar.h"
#include "controls/VelkSectionHeading.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "tabs/VelkNotesEditor.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPlainTextEdit>

VelkNotesView::VelkNotesView(VelkStore& store, QWidget* parent)
    : QWidget(parent), store_(store), refresh_(new RefreshCoalescer([this] { refresh(); }, this))
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new VelkSectionHeading(
        QStringLiteral("Quick Notes"), QStringLiteral("Type an idea. It's saved automatically on this Mac."), this));
    header->addStretch(1);
    badge_ = new VelkClampedText(
        VelkFont::system(9, QFont::Bold, 1.1), [] { return VelkPalette::goldInk(); }, 1, this);
    badge_->setObjectName(QStringLiteral("autosaved"));
    header->addWidget(badge_);
    root->addLayout(header);

    auto* card = new VelkOverlayCard(
        16, false, 1, [] { return VelkPalette::withOpacity(VelkPalette::contrast(), 0.075); }, this);
    card->setObjectName(QStringLiteral("editorCard"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(10, 10, 10, 10);
    editor_ = new VelkNotesEditor(card);
    editor_->setObjectName(QStringLiteral("editor"));
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setFont(VelkFont::system(12));
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The card shows through: no background of the editor's own.
    editor_->setAutoFillBackground(false);
    editor_->viewport()->setAutoFillBackground(false);
    editor_->document()->setDocumentMargin(2);
    // A scroll bar of its own width: laid over the text, it would hide the ends of lines.
    editor_->setVerticalScrollBar(new VelkScrollBar(editor_));
    cardLayout->addWidget(editor_);
    root->addWidget(card, 1);

    connect(editor_, &VelkNotesEditor::noteEdited, this, &VelkNotesView::edited);
    // noteChanged also comes back for the view's own edits; noteChanged() tells the two apart by
    // editing_.
    connect(&store_, &VelkStore::noteChanged, this, &VelkNotesView::noteChanged);
    connect(&store_, &VelkStore::settingsSaveChanged, this, &VelkNotesView::showSaveState);
    // The badge is set now, because the save signal only reports later changes.
    showSaveState();
    editor_->setAccessibleName(VelkLanguage::text(QStringLiteral("Note")));
    recolour();
    // changedElsewhere_ starts out true, so this first call fills the editor with the store's
    // note.
    refresh();
}

// Returns keys, not shown text: showSaveState() translates them. Every state but ok gives NOT
// SAVED with the store's reason for that state.
VelkNotesBadge notesBadge(VelkStore::SettingsSave state)
{
    if (state == VelkStore::SettingsSave::ok)
        return {QStringLiteral("AUTOSAVED"), {}};
    return {QStringLiteral("NOT SAVED"), VelkStore::settingsSaveReason(state)};
}

void VelkNotesView::showSaveState()
{
    // Only while the note cannot reach the disk does the badge stop saying it does.
    const VelkNotesBadge badge = notesBadge(store_.settingsSave());
    badge_->setText(VelkLanguage::text(badge.text));
    // An empty reason is not looked up, so the tooltip and the description are cleared once saving
    // works again.
    const QString reason = badge.reason.isEmpty() ? QString() : VelkLanguage::text(badge.reason);
    badge_->setToolTip(reason);
    badge_->setAccessibleDescription(reason);
}

void VelkNotesView::edited(qsizetype from, qsizetype removed, const QString& added)
{
    // Raised only for the length of the call: a noteChanged emitted inside editNote() is the echo
    // of this edit, and one emitted later counts as a change from elsewhere.
    editing_ = true;
    store_.editNote(from, removed, added);
    editing_ = false;
}

void VelkNotesView::noteChanged()
{
    if (editing_)
        return;
    changedElsewhere_ = true;
    // The editor is not written here. refresh() does that when the coalescer calls it, and
    // changedElsewhere_ tells it there is something to load.
    refresh_->markDirty();
}

void VelkNotesView::refresh()
{
    if (!changedElsewhere_)
        return;
    changedElsewhere_ = false;
    // The same text written again (a settings read, a reset to what shows) keeps the
    // editor's state.
    if (store_.note() != editor_->note())
        editor_->setNote(store_.note());
}

void VelkNotesView::recolour()
{
    QPalette palette = editor_->palette();
    // Base and Window are transparent, so the card's fill shows behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, VelkPalette::ivory());
    palette.setColor(QPalette::PlaceholderText, VelkPalette::muted());
    editor_->setPalette(palette);
}

void VelkNotesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        showSaveState();
        editor_->setAccessibleName(VelkLanguage::text(QStringLiteral("Note")));
    } else if (VelkPalette::changedBy(event))
        recolour();
}
