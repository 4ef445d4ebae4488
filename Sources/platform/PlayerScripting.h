#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {

// The music players' scripting interface: which players run, their answers to the
// fixed player scripts, and their change announcements.
class PlayerScripting {
public:
    virtual ~PlayerScripting() = default;

    // Identifiers of the running applications ("com.spotify.client", ...). Main thread.
    virtual QStringList runningApplications() = 0;

    // Compiles and runs `source`; its text result, or nothing on any error or when the
    // result has no text. Blocks until the player answers: never on the main thread.
    virtual std::optional<QString> runScript(const QString& source) = 0;
    // As runScript, for a script whose result is raw data; nothing on any error.
    virtual std::optional<QByteArray> runScriptForData(const QString& source) = 0;

    // Calls `changed` on the main thread whenever a player announces a change of its
    // state or track, for as long as `context` exists.
    virtual void observePlayerChanges(QObject* context, std::function<void()> changed) = 0;
};

} // namespace platform
