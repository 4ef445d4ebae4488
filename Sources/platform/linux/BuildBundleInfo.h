#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/BundleInfo.h"

#include <QHash>

namespace platform::linux_ {

// The information dictionary of this build: the update feed and key given to CMake
// (VELK_UPDATE_FEED_URL, VELK_UPDATE_PUBLIC_KEY). An entry configured empty is absent.
class BuildBundleInfo final : public BundleInfo {
public:
    BuildBundleInfo();
    QVariant object(const QString& key) const override;

private:
    QHash<QString, QString> entries_;
};

// The version the build was made as (the CMake project version).
QString buildVersion();

} // namespace platform::linux_
