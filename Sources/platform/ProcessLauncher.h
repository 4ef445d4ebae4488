#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

namespace platform {

// A started child process. Used from one thread at a time.
class Process {
public:
    // A process still running when its handle goes away is terminated first, so no
    // child outlives the work that started it.
    virtual ~Process() = default;

    // Waits until the process has ended or `timeout` has passed, draining the piped
    // streams meanwhile so a chatty child never blocks on a full pipe. True when it ended.
    virtual bool waitForFinished(std::chrono::milliseconds timeout) = 0;
    virtual bool isRunning() = 0;
    // Asks the process (and what it started in its group) to stop, and collects it.
    virtual void terminate() = 0;
    // The exit code, or the signal number when a signal ended it; meaningful once ended.
    virtual int exitStatus() const = 0;
    // Everything read from a piped stream so far; empty for a stream that was not piped.
    virtual QByteArray standardOutput() const = 0;
    virtual QByteArray standardError() const = 0;
};

// Starts executables by path with redirected standard streams. Standard input is a
// file to read, or the null device.
class ProcessLauncher {
public:
    enum class Output { discard, pipe };

    struct Launch {
        QString program;
        QStringList arguments;
        Output standardOutput = Output::discard;
        Output standardError = Output::discard;
        // Read as standard input; empty for the null device.
        QString standardInputPath;
    };

    virtual ~ProcessLauncher() = default;

    // The running process, or null with `error` set to a readable description of why
    // it could not be started. Safe to call from any thread.
    virtual std::unique_ptr<Process> start(const Launch& launch, QString& error) = 0;
};

} // namespace platform
