#pragma once

#include "platform/UrlLoader.h"

#include <vector>

// Records every load; the test completes them by hand.
class FakeUrlLoader final : public platform::UrlLoader {
public:
    struct Load {
        QUrl url;
        int timeoutMs;
        Completion completion;
    };
    void load(const QUrl& url, int timeoutMs, Completion completion) override
    {
        loads.push_back({url, timeoutMs, std::move(completion)});
    }
    std::vector<Load> loads;
};
