#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace platform {

class Process;

// Where the user's named shortcuts live and how one is run. Both operations act like a
// command-line tool: a listing prints one name per line and ends with an exit status
// (an error text on standard error), a run is a process of its own. Both may block and
// are called from a worker thread.
class ShortcutsTool {
public:
    virtual ~ShortcutsTool() = default;

    // The listing as a process; null with `error` set when it cannot start.
    virtual std::unique_ptr<Process> list(QString& error) = 0;
    // Starts shortcut `name`. `inputPath`, when not empty, names a file holding the text
    // the shortcut receives. Standard output is discarded, standard error piped.
    virtual std::unique_ptr<Process> run(const QString& name, const QString& inputPath, QString& error) = 0;
    // Shows the user where the shortcuts are made. The reason when that failed.
    virtual std::optional<QString> open() = 0;
    // The folder the user's shortcuts are files in, as an absolute path; empty where
    // they are not files of a folder.
    virtual QString folder() const { return {}; }
};

} // namespace platform
