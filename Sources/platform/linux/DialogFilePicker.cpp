#include "platform/linux/DialogFilePicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace platform::linux_ {
namespace {

// In "existing files" mode the stock dialog opens a selected folder instead of
// accepting it. Accepting whatever exists lets a folder be chosen with Open, while a
// double click still enters it.
class FilesAndFoldersDialog final : public QFileDialog {
public:
    explicit FilesAndFoldersDialog(QWidget* owner) : QFileDialog(owner)
    {
        setFileMode(QFileDialog::ExistingFiles);
        // The desktop's native dialog would not take the override below.
        setOption(QFileDialog::DontUseNativeDialog, true);
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        const bool allExist = !chosen.isEmpty() && std::all_of(chosen.cbegin(), chosen.cend(),
                                                               [](const QString& p) { return QFileInfo::exists(p); });
        if (allExist)
            QDialog::accept();
        else
            QFileDialog::accept();
    }
};

// The panel stays above normal windows: a dialog of no window's would open beneath it.
// Transient for the panel and above like it, the window manager keeps it on top.
QWidget* dialogOwner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip &&
            window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return window;
    }
    return nullptr;
}

} // namespace

std::optional<QStringList> DialogFilePicker::chooseFilesAndFolders()
{
    QWidget* owner = dialogOwner();
    FilesAndFoldersDialog dialog(owner);
    if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList paths;
    for (const QString& p : dialog.selectedFiles())
        paths.append(QFileInfo(p).absoluteFilePath());
    return paths;
}

} // namespace platform::linux_
