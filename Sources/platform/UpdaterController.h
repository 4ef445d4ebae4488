#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace platform {

// The software updater: created started, it does nothing by itself and sends nothing
// over the network until asked to check; a check tells the user what it found.
class UpdaterController {
public:
    // The information-dictionary keys of the feed address and the Base64 Ed25519
    // public key that signs every update.
    static constexpr const char* feedUrlKey = "VelkUpdateFeedURL";
    static constexpr const char* publicKeyKey = "VelkUpdatePublicKey";

    virtual ~UpdaterController() = default;
    virtual void checkForUpdates() = 0;
};

struct UpdaterSettings {
    QUrl feed;
    QByteArray publicKey; // the raw 32 key bytes
    // Looks up a user-facing English text in the chosen language.
    std::function<QString(const QString&)> text;
};

// The system's updater, started at once, with no delegates.
std::shared_ptr<UpdaterController> makeSystemUpdaterController(const UpdaterSettings& settings);

} // namespace platform
