#pragma once

#include "platform/Pasteboard.h"

// A pasteboard in memory. `copy...` stand for another application's copy: each moves
// the change count on, as every write does.
class FakePasteboard final : public platform::Pasteboard {
public:
    qint64 changeCount() const override { return count; }
    std::optional<QString> string() const override
    {
        ++stringReads;
        return text;
    }
    void clearContents() override
    {
        text.reset();
        ++count;
    }
    void setString(const QString& t) override
    {
        text = t;
        ++count;
        if (changed)
            changed();
    }
    // With `signalsChanges`, every change calls back as the desktop's clipboard does.
    bool observeChanges(QObject*, std::function<void()> callback) override
    {
        if (signalsChanges)
            changed = std::move(callback);
        return signalsChanges;
    }

    void copyText(const QString& t) { setString(t); }
    void copyImage()
    {
        text.reset();
        ++count;
        if (changed)
            changed();
    }

    bool signalsChanges = false;
    std::function<void()> changed;
    qint64 count = 100;
    std::optional<QString> text;
    mutable int stringReads = 0;
};
