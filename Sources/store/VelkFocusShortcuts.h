#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class ProcessLauncher;
class SerialQueue;
class ShortcutsTool;
class Workspace;
} // namespace platform

// Switches Do Not Disturb through two user-made shortcuts, run by the shortcuts tool
// (on Linux a folder of scripts, with working defaults). Every run happens on one
// serial work queue, which it may block for many seconds; every answer is posted to
// the main thread, never given synchronously. Call the operations from the main thread.
class VelkFocusShortcuts {
public:
    static inline const QString onShortcut = QStringLiteral("VELK - Focus On");
    static inline const QString offShortcut = QStringLiteral("VELK - Focus Off");

    // Which of the two shortcuts exist, or why the list could not be read.
    struct SetupStatus {
        bool hasOn = false;
        bool hasOff = false;
        std::optional<QString> error; // both flags are false when present

        bool isReady() const { return !error && hasOn && hasOff; }
        QStringList missingNames() const;
        QString description() const;
    };

    // Where a command-line tool and its app live (when no tool is given), where the input
    // file goes, and how long a listing and a run may take. Tests point these at a fake
    // tool and shorten the waits.
    struct Configuration {
        QString toolPath = QStringLiteral("/usr/bin/shortcuts");
        QString appPath = QStringLiteral("/System/Applications/Shortcuts.app");
        QString temporaryFolder = QDir::tempPath();
        std::chrono::milliseconds listTimeout{15'000};
        std::chrono::milliseconds runTimeout{20'000};
    };

    using StatusCompletion = std::function<void(SetupStatus)>;
    using MessageCompletion = std::function<void(std::optional<QString>)>;
    // Whether the off-shortcut was run at all, and the message: the run's failure, or
    // when nothing was run, why the last on-request switched nothing (absent when none
    // was made).
    using OffCompletion = std::function<void(std::optional<QString> message, bool ran)>;

    VelkFocusShortcuts(std::shared_ptr<platform::ProcessLauncher> launcher,
                       std::shared_ptr<platform::Workspace> workspace);
    VelkFocusShortcuts(std::shared_ptr<platform::ProcessLauncher> launcher,
                       std::shared_ptr<platform::Workspace> workspace, Configuration configuration);
    VelkFocusShortcuts(std::shared_ptr<platform::ShortcutsTool> tool, Configuration configuration);
    // Waits for the work item that is running; the ones not yet started are dropped.
    ~VelkFocusShortcuts();
    VelkFocusShortcuts(const VelkFocusShortcuts&) = delete;
    VelkFocusShortcuts& operator=(const VelkFocusShortcuts&) = delete;

    void checkSetup(StatusCompletion completion);
    // Runs the on-shortcut with `until` as its input once both shortcuts are found.
    // The message is absent on success.
    void enable(const QDateTime& until, MessageCompletion completion);
    // Runs the off-shortcut, but only when this runner's last successful run was the
    // on-shortcut: a Focus turned on by other means is left alone.
    void disable(MessageCompletion completion);
    void disable(OffCompletion completion);
    // Shows where the shortcuts are made; the reason when that failed.
    std::optional<QString> openShortcutsApp();
    // For the end of the process: after the work already queued, runs the off-shortcut
    // when this runner turned Focus on, and waits for it at most `timeout`.
    void disableBeforeExit(std::chrono::milliseconds timeout);

private:
    platform::SerialQueue& workQueue();
    SetupStatus inspectSetup();
    std::optional<QString> runShortcut(const QString& name, const std::optional<QString>& input);

    const Configuration configuration_;
    const std::shared_ptr<platform::ShortcutsTool> tool_;
    // Read and written only by work items on the queue.
    bool activatedByVelk_ = false;
    std::optional<QString> lastOnFailure_;
    std::once_flag queueCreated_;
    // Last, so it is destroyed (and its running item finished) before the rest.
    std::unique_ptr<platform::SerialQueue> workQueue_;
};
