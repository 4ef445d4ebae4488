#pragma once

#include "platform/LoginItem.h"

#include <QStringList>

// A login item whose status the test sets; register and unregister succeed unless
// `failure` holds an error, and are recorded in `calls`.
class FakeLoginItem final : public platform::LoginItem {
public:
    Status status() const override { return current; }
    std::optional<QString> registerItem() override
    {
        calls.append(QStringLiteral("register"));
        if (failure)
            return failure;
        current = Status::enabled;
        return std::nullopt;
    }
    std::optional<QString> unregisterItem() override
    {
        calls.append(QStringLiteral("unregister"));
        if (failure)
            return failure;
        current = Status::notRegistered;
        return std::nullopt;
    }

    Status current = Status::notRegistered;
    std::optional<QString> failure;
    QStringList calls;
};
