/*
 * Puts off making the players' scripting until the start gate opens or runningApplications is
 * called on the main thread. Observers asked for earlier are queued and subscribed once it is
 * made. QPointer nulls the context of any whose context was destroyed meanwhile, and those are
 * skipped. Workers reach the made object only through the atomic made_, so a script run earlier
 * gets no result rather than making it off the main thread.
 */
#include "platform/linux/GatedPlayerScripting.h"

#include "platform/linux/StartGate.h"

#include <utility>

namespace platform::linux_ {

namespace {

// What a maker that gives nothing leaves: no players.
class NoPlayers final : public PlayerScripting {
public:
    QStringList runningApplications() override { return {}; }
    std::optional<QString> runScript(const QString&) override { return std::nullopt; }
    std::optional<QByteArray> runScriptForData(const QString&) override { return std::nullopt; }
    void observePlayerChanges(QObject*, std::function<void()>) override {}
};

} // namespace

std::shared_ptr<GatedPlayerScripting> GatedPlayerScripting::create(StartGate& gate, Maker make)
{
    std::shared_ptr<GatedPlayerScripting> gated(new GatedPlayerScripting(std::move(make)));
    gate.hold([weak = std::weak_ptr<GatedPlayerScripting>(gated)] {
        if (const auto self = weak.lock())
            self->scripting();
    });
    return gated;
}

GatedPlayerScripting::GatedPlayerScripting(Maker make) : make_(std::move(make)) {}

PlayerScripting& GatedPlayerScripting::scripting()
{
    if (!scripting_) {
        scripting_ = make_ ? make_() : nullptr;
        if (!scripting_)
            scripting_ = std::make_shared<NoPlayers>();
        // Published only after scripting_ is set, so a worker that reads a non-null pointer finds
        // a whole object.
        made_.store(scripting_.get());
        for (Observer& observer : std::exchange(observers_, {}))
            if (observer.context)
                scripting_->observePlayerChanges(observer.context, std::move(observer.changed));
    }
    return *scripting_;
}

QStringList GatedPlayerScripting::runningApplications() { return scripting().runningApplications(); }

std::optional<QString> GatedPlayerScripting::runScript(const QString& source)
{
    PlayerScripting* made = made_.load();
    return made ? made->runScript(source) : std::nullopt;
}

std::optional<QByteArray> GatedPlayerScripting::runScriptForData(const QString& source)
{
    PlayerScripting* made = made_.load();
    return made ? made->runScriptForData(source) : std::nullopt;
}

void GatedPlayerScripting::observePlayerChanges(QObject* context, std::function<void()> changed)
{
    // A null context is dropped at once; a context destroyed while waiting is skipped when the
    // scripting is made.
    if (scripting_)
        scripting_->observePlayerChanges(context, std::move(changed));
    else if (context)
        observers_.push_back({context, std::move(changed)});
}

} // namespace platform::linux_
