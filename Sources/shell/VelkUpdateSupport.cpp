/*
 * Reads the updater's feed address and public key from the information dictionary, and builds an
 * updater only when both pass every check. isConfigured and makeController share the same
 * configuration test, so for any one dictionary they never disagree. The overloads without
 * arguments use the system dictionary and the system updater factory.
 */
#include "shell/VelkUpdateSupport.h"

#include "platform/BundleInfo.h"
#include "platform/StrictBase64.h"
#include "store/VelkLanguage.h"

#include <QUrl>

namespace {

struct Configuration {
    QUrl feed;
    QByteArray publicKey;
};

// Only an entry stored as a string counts; a missing key or a value of any other type gives
// nothing.
std::optional<QString> textEntry(const platform::BundleInfo& info, const char* key)
{
    const QVariant value = info.object(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Each test in turn; the first that fails turns updates off.
std::optional<Configuration> configuration(const platform::BundleInfo& info)
{
    const auto feedText = textEntry(info, platform::UpdaterController::feedUrlKey);
    if (!feedText)
        return std::nullopt;
    // StrictMode makes malformed address text invalid instead of being tolerantly repaired.
    const QUrl feed(*feedText, QUrl::StrictMode);
    if (!feed.isValid() || feed.isEmpty())
        return std::nullopt;
    // The scheme is compared without regard to case, so HTTPS passes, while a relative address
    // with no scheme fails.
    if (feed.scheme().isEmpty() || feed.scheme().toLower() != QLatin1String("https"))
        return std::nullopt;
    if (feed.host().isEmpty())
        return std::nullopt;
    if (!feed.userName().isEmpty() || !feed.password().isEmpty())
        return std::nullopt;
    const auto keyText = textEntry(info, platform::UpdaterController::publicKeyKey);
    if (!keyText)
        return std::nullopt;
    const auto key = platform::decodeStrictBase64(keyText->toUtf8());
    if (!key)
        return std::nullopt;
    // The decoded byte count is checked, not the length of the Base64 text.
    if (key->size() != 32)
        return std::nullopt;
    return Configuration{feed, *key};
}

} // namespace

bool VelkUpdateSupport::isConfigured() { return isConfigured(platform::systemBundleInfo()); }

std::shared_ptr<platform::UpdaterController> VelkUpdateSupport::makeController()
{
    return makeController(platform::systemBundleInfo(), &platform::makeSystemUpdaterController);
}

bool VelkUpdateSupport::isConfigured(const platform::BundleInfo& info) { return configuration(info).has_value(); }

std::shared_ptr<platform::UpdaterController> VelkUpdateSupport::makeController(const platform::BundleInfo& info,
                                                                               const ControllerFactory& factory)
{
    const auto config = configuration(info);
    if (!config)
        return nullptr;
    // The updater receives the checked feed and key, along with VelkLanguage::text for its
    // translated strings.
    return factory({config->feed, config->publicKey, &VelkLanguage::text});
}
