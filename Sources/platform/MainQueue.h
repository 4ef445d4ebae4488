#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

namespace platform {

// Runs `work` on the main (GUI) thread on a later turn of its event loop, never
// synchronously, even when called from the main thread. When `context` is given and
// has been destroyed by then, the work is dropped.
void postToMain(std::function<void()> work);
void postToMain(QObject* context, std::function<void()> work);

} // namespace platform
