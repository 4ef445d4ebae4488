#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The application's information dictionary: fixed values the build gives the app.
class BundleInfo {
public:
    virtual ~BundleInfo() = default;
    // The entry's value, or an invalid QVariant when there is none.
    virtual QVariant object(const QString& key) const = 0;
};

// The running build's dictionary (build configuration compiled in).
const BundleInfo& systemBundleInfo();

} // namespace platform
