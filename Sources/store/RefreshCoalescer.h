#pragma once

#include <QObject>
#include <functional>

// How a view keeps up with the model without rebuilding on every signal.
//
// The view owns one coalescer and connects every signal it shows to it (watch(), or
// markDirty() from its own slots). The first change in a turn of the event loop sets
// a dirty flag and queues one call of the view's refresh; further changes in the same
// turn find the flag set and add nothing. The refresh reads the model afresh and
// patches what is shown, lists by id, so a text field keeps its cursor and a list its
// scroll position. A change made during the refresh queues the next one. The queued
// call belongs to the coalescer: once the view (and with it the coalescer) is gone,
// nothing runs.
class RefreshCoalescer final : public QObject {
    Q_OBJECT

public:
    explicit RefreshCoalescer(std::function<void()> refresh, QObject* parent = nullptr);

    // Asks for one refresh on a later turn of the event loop.
    void markDirty();
    bool isDirty() const { return dirty_; }

    // Asks for a refresh whenever `sender` emits `signal` (its arguments are ignored).
    template <class Sender, class Signal>
    void watch(const Sender* sender, Signal signal)
    {
        connect(sender, signal, this, &RefreshCoalescer::markDirty);
    }

private:
    void run();

    std::function<void()> refresh_;
    bool dirty_ = false;
};
