#pragma once

#include "platform/ProcessLauncher.h"

#include <QByteArray>
#include <utility>

namespace platform {

// A process that has already ended with this status and these outputs: the answer of
// something that needs no child process to give one.
class EndedProcess final : public Process {
public:
    EndedProcess(int status, QByteArray output, QByteArray error)
        : status_(status), output_(std::move(output)), error_(std::move(error))
    {
    }
    bool waitForFinished(std::chrono::milliseconds) override { return true; }
    bool isRunning() override { return false; }
    void terminate() override {}
    int exitStatus() const override { return status_; }
    QByteArray standardOutput() const override { return output_; }
    QByteArray standardError() const override { return error_; }

private:
    int status_;
    QByteArray output_;
    QByteArray error_;
};

} // namespace platform
