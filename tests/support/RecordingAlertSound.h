#pragma once

#include "platform/AlertSound.h"

// Counts the alerts instead of playing them.
class RecordingAlertSound final : public platform::AlertSound {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};
