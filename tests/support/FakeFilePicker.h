#pragma once

#include "platform/FilePicker.h"

// Answers the open dialog with `answer` (nothing = cancelled) and counts the dialogs.
class FakeFilePicker final : public platform::FilePicker {
public:
    std::optional<QStringList> chooseFilesAndFolders() override
    {
        ++shown;
        return answer;
    }

    std::optional<QStringList> answer;
    int shown = 0;
};
