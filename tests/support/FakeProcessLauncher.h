#pragma once

#include "platform/EndedProcess.h"
#include "platform/ProcessLauncher.h"

#include <QFile>
#include <functional>
#include <mutex>

// Answers every start from a function the test sets, without starting anything, and
// records what was asked. Called from worker threads, so everything is locked.
// Until told otherwise it behaves like a machine without the program.
class FakeProcessLauncher final : public platform::ProcessLauncher {
public:
    struct Outcome {
        bool starts = true;
        QString startError = QStringLiteral("No such file or directory");
        int exitStatus = 0;
        QByteArray output;
        QByteArray error;
    };
    using Respond = std::function<Outcome(const QStringList& arguments)>;

    struct Call {
        QStringList arguments;
        QString input; // content of the --input-path file at the time of the call
    };

    void respond(Respond respond)
    {
        std::lock_guard lock(mutex_);
        respond_ = std::move(respond);
    }

    QList<Call> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    std::unique_ptr<platform::Process> start(const Launch& launch, QString& error) override
    {
        Call call{launch.arguments, {}};
        const qsizetype at = launch.arguments.indexOf(QStringLiteral("--input-path"));
        if (at >= 0 && at + 1 < launch.arguments.size()) {
            QFile f(launch.arguments.at(at + 1));
            if (f.open(QIODevice::ReadOnly))
                call.input = QString::fromUtf8(f.readAll());
        }
        Outcome outcome;
        {
            std::lock_guard lock(mutex_);
            calls_.append(call);
            if (respond_)
                outcome = respond_(launch.arguments);
            else
                outcome.starts = false;
        }
        if (!outcome.starts) {
            error = outcome.startError;
            return nullptr;
        }
        return std::make_unique<platform::EndedProcess>(
            outcome.exitStatus, launch.standardOutput == Output::pipe ? outcome.output : QByteArray(),
            launch.standardError == Output::pipe ? outcome.error : QByteArray());
    }

private:
    mutable std::mutex mutex_;
    Respond respond_;
    QList<Call> calls_;
};
