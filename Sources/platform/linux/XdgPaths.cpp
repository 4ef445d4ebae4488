#include "platform/linux/XdgPaths.h"

#include <QDir>

namespace platform::linux_ {
namespace {

QString fromEnvironment(const char* name, const QString& fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(name);
    // The XDG rules ignore relative paths.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return homeFolder() + QLatin1Char('/') + fallbackUnderHome;
}

} // namespace

QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : QDir::cleanPath(home);
}

QString xdgConfigHome() { return fromEnvironment("XDG_CONFIG_HOME", QStringLiteral(".config")); }
QString xdgDataHome() { return fromEnvironment("XDG_DATA_HOME", QStringLiteral(".local/share")); }

} // namespace platform::linux_
