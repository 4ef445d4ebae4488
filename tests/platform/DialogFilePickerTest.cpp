#include "platform/linux/DialogFilePicker.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using platform::linux_::DialogFilePicker;

namespace {

// Acts on the open dialog once its modal loop runs.
void whenDialogOpens(std::function<void(QFileDialog&)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

} // namespace

TEST(DialogFilePicker, AcceptsFilesAndFoldersAndReportsACancel)
{
    TempFolder folder;
    const QString file = folder.write("a.txt", "a");
    const QString sub = folder.file("sub");
    QDir().mkpath(sub);
    DialogFilePicker picker;

    whenDialogOpens([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        dialog.setDirectory(folder.path());
        dialog.selectFile(QStringLiteral("\"a.txt\" \"sub\""));
        // What the Open button does; a chosen folder is taken, not entered.
        QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
        // A dialog that went into the folder instead stays open: close it so the test fails rather than hangs.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
    });
    EXPECT_EQ(picker.chooseFilesAndFolders(), (QStringList{file, sub}));

    whenDialogOpens([&](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(picker.chooseFilesAndFolders(), std::nullopt);
}

// The panel is a stay-on-top window that does not take the focus when it shows.
TEST(DialogFilePicker, OpensOwnedByThePanelAndAboveIt)
{
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    panel.show();
    DialogFilePicker picker;
    QWidget* owner = nullptr;
    bool onTop = false;
    whenDialogOpens([&](QFileDialog& dialog) {
        owner = dialog.parentWidget();
        onTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        dialog.reject();
    });
    picker.chooseFilesAndFolders();
    EXPECT_EQ(owner, &panel);
    EXPECT_TRUE(onTop);
}
