#include "platform/linux/DialogFilePicker.h"

#include <QFileDialog>
#include <QFileInfo>

namespace platform::linux_ {
namespace {

// In "existing files" mode the stock dialog opens a selected folder instead of
// accepting it. Accepting whatever exists lets a folder be chosen with Open, while a
// double click still enters it.
class FilesAndFoldersDialog final : public QFileDialog {
public:
    FilesAndFoldersDialog()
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

} // namespace

std::optional<QStringList> DialogFilePicker::chooseFilesAndFolders()
{
    FilesAndFoldersDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList paths;
    for (const QString& p : dialog.selectedFiles())
        paths.append(QFileInfo(p).absoluteFilePath());
    return paths;
}

} // namespace platform::linux_
