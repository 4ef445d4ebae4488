#pragma once

#include <functional>
#include <utility>

// Operations that write several properties hold the batch open, so that observers of
// the values computed from those properties hear only of the outcome, not of the steps
// on the way: the computed values are published once, when the last hold goes.
class ChangeBatch {
public:
    explicit ChangeBatch(std::function<void()> publish) : publish_(std::move(publish)) {}
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

    bool isOpen() const { return holds_ > 0; }

    class Hold {
    public:
        explicit Hold(ChangeBatch& batch) : batch_(batch) { ++batch_.holds_; }
        ~Hold()
        {
            if (--batch_.holds_ == 0)
                batch_.publish_();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        ChangeBatch& batch_;
    };

private:
    int holds_ = 0;
    std::function<void()> publish_;
};
