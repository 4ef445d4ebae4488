/*
 * Window that mirrors an UpdateCheck: it holds no state of its own and rebuilds every text and
 * visibility from the check whenever the check emits changed() or the language changes. The
 * Download button calls the check's download() directly; Close only hides the window, leaving the
 * check and this dialog reusable.
 */
#include "platform/linux/updates/UpdateDialog.h"

#include "platform/linux/updates/UpdateCheck.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform::linux_ {

UpdateDialog::UpdateDialog(UpdateCheck& check, QWidget* parent) : QDialog(parent), check_(check)
{
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("heading"));
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    detail_ = new QLabel(this);
    detail_->setObjectName(QStringLiteral("detail"));
    detail_->setWordWrap(true);
    // Feed texts are shown as they are, never as markup.
    heading_->setTextFormat(Qt::PlainText);
    detail_->setTextFormat(Qt::PlainText);
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("releaseNotes"));
    notes_->setReadOnly(true);

    auto* buttons = new QDialogButtonBox(this);
    download_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    download_->setObjectName(QStringLiteral("downloadButton"));
    close_ = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    close_->setObjectName(QStringLiteral("closeButton"));
    // No guard is needed here; download() itself ignores calls unless an update is available.
    connect(download_, &QPushButton::clicked, &check_, &UpdateCheck::download);
    // Hidden rather than closed, so reopening shows the same check.
    connect(close_, &QPushButton::clicked, this, &QDialog::hide);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(detail_);
    layout->addWidget(notes_, 1);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(&check_, &UpdateCheck::changed, this, &UpdateDialog::refresh);
    // Sets the initial texts so the dialog is correct before the first changed().
    refresh();
}

void UpdateDialog::changeEvent(QEvent* event)
{
    // Texts come from the check's translator, so a language switch requires fetching them again.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QDialog::changeEvent(event);
}

void UpdateDialog::refresh()
{
    setWindowTitle(check_.text("Software Update"));
    download_->setText(check_.text("Download"));
    close_->setText(check_.text("Close"));
    heading_->setText(check_.heading());
    detail_->setText(check_.detail());
    detail_->setVisible(!detail_->text().isEmpty());
    const QString notes = check_.releaseNotes();
    notes_->setPlainText(notes);
    notes_->setVisible(!notes.isEmpty());
    // The button stays visible while downloading but is disabled, since canDownload() is true only
    // in updateAvailable.
    const bool offered =
        check_.state() == UpdateCheck::State::updateAvailable || check_.state() == UpdateCheck::State::downloading;
    download_->setVisible(offered);
    download_->setEnabled(check_.canDownload());
    // Labels and panes appear and disappear, so the window is resized to fit them.
    adjustSize();
}

} // namespace platform::linux_
