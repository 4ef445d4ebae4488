#pragma once

#include "platform/Pointer.h"

// The pointer where the test puts it.
class FakePointer final : public platform::Pointer {
public:
    QPointF location() const override { return position; }

    QPointF position = farAway;
};
