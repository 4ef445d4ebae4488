#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform::linux_ {

class UpdateCheck;

// The small window of the updater: shows what the check found and offers the download.
// All state and texts come from the check.
class UpdateDialog final : public QDialog {
    Q_OBJECT

public:
    explicit UpdateDialog(UpdateCheck& check, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    UpdateCheck& check_;
    QLabel* heading_;
    QLabel* detail_;
    QPlainTextEdit* notes_;
    QPushButton* download_;
    QPushButton* close_;
};

} // namespace platform::linux_
