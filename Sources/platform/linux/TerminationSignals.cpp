#include "platform/Services.h"
#include "platform/linux/JsonFileDefaults.h"

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How long the application has to quit normally (its event loop may not run yet, or be
// busy) before the process ends anyway.
constexpr auto kQuitGrace = std::chrono::seconds(2);

int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the watcher thread reads the pipe.
void onSignal(int number)
{
    const int savedErrno = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

// Writes what is pending and ends the process at once, skipping exit handlers that
// may wait on the busy GUI thread.
[[noreturn]] void endNow(int number)
{
    linux_::JsonFileDefaults::flushAll();
    ::_exit(128 + number);
}

// On a thread of its own, so that a signal is heard however busy or blocked the GUI
// thread is, and before its event loop runs.
void watch()
{
    char byte = 0;
    while (::read(signalPipe[0], &byte, 1) < 0 && errno == EINTR) {}
    const int number = static_cast<unsigned char>(byte);
    // Quitting may wait for a write; a second signal must still be able to end it.
    setHandler(SIG_DFL);
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    std::this_thread::sleep_for(kQuitGrace);
    endNow(number);
}

} // namespace

void quitOnTerminationSignals()
{
    auto* app = QCoreApplication::instance();
    if (!app || signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC) != 0)
        return;
    std::thread(watch).detach();
    setHandler(onSignal);
}

} // namespace platform
