/*
 * Answers bundle lookups for the updater's feed URL and public key, both fixed at build time, and
 * gives the build's version; systemBundleInfo() hands out one shared instance.
 */
#include "platform/linux/BuildBundleInfo.h"

#include "platform/UpdaterController.h"
#include "platform/linux/BuildConfiguration.h"

namespace platform::linux_ {

BuildBundleInfo::BuildBundleInfo()
{
    const auto add = [this](const char* key, const char* value) {
        // An empty compile-time string leaves the key out, so object() returns an invalid QVariant
        // for it.
        if (*value)
            entries_.insert(QString::fromLatin1(key), QString::fromUtf8(value));
    };
    add(UpdaterController::feedUrlKey, VELK_UPDATE_FEED_URL);
    add(UpdaterController::publicKeyKey, VELK_UPDATE_PUBLIC_KEY);
}

QVariant BuildBundleInfo::object(const QString& key) const
{
    const auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? QVariant() : QVariant(*it);
}

QString buildVersion() { return QStringLiteral(VELK_VERSION); }

} // namespace platform::linux_

namespace platform {

const BundleInfo& systemBundleInfo()
{
    // Function-local static: built once on first call, with thread-safe initialisation.
    static const linux_::BuildBundleInfo info;
    return info;
}

} // namespace platform
