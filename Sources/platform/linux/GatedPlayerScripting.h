#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/PlayerScripting.h"

#include <QPointer>
#include <atomic>
#include <memory>
#include <vector>

namespace platform::linux_ {

class StartGate;

// The players' scripting, made once the start gate opens: making it subscribes to the
// bus's announcements and lists the players. Observers asked for before then are
// subscribed as it is made, for the contexts still alive; the list of running players
// (main thread) makes it at once. A script run on a worker before it exists has no
// player to answer it: no result, as for a player that did not answer.
class GatedPlayerScripting final : public PlayerScripting {
public:
    using Maker = std::function<std::shared_ptr<PlayerScripting>()>;

    static std::shared_ptr<GatedPlayerScripting> create(StartGate& gate, Maker make);

    QStringList runningApplications() override;
    std::optional<QString> runScript(const QString& source) override;
    std::optional<QByteArray> runScriptForData(const QString& source) override;
    void observePlayerChanges(QObject* context, std::function<void()> changed) override;

    bool isMade() const { return made_.load() != nullptr; }

private:
    explicit GatedPlayerScripting(Maker make);
    // Main thread.
    PlayerScripting& scripting();

    struct Observer {
        QPointer<QObject> context;
        std::function<void()> changed;
    };

    Maker make_;
    std::shared_ptr<PlayerScripting> scripting_;
    // scripting_ once it is whole, for the workers' scripts.
    std::atomic<PlayerScripting*> made_{nullptr};
    std::vector<Observer> observers_;
};

} // namespace platform::linux_
