#include "platform/linux/XdgPaths.h"

#include <QDir>
#include <QStandardPaths>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform::linux_ {
namespace {

QString fromEnvironment(const char* name, const QString& fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(name);
    // The XDG rules ignore relative paths.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    const QString home = homeFolder();
    return home.isEmpty() ? QString() : home + QLatin1Char('/') + fallbackUnderHome;
}

QString homeFromPasswordDatabase()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    const QString home = QFile::decodeName(found->pw_dir);
    return QDir::isAbsolutePath(home) ? QDir::cleanPath(home) : QString();
}

} // namespace

QString homeFolder()
{
    // Without HOME, Qt would answer "/", and settings would land in /.config.
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? homeFromPasswordDatabase() : QDir::cleanPath(home);
}

QString xdgConfigHome() { return fromEnvironment("XDG_CONFIG_HOME", QStringLiteral(".config")); }
QString xdgDataHome() { return fromEnvironment("XDG_DATA_HOME", QStringLiteral(".local/share")); }

QString xdgDownloadFolder()
{
    const QString home = homeFolder();
    const QString named = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    // A folder set to the home folder itself means "none" on a desktop that has none.
    if (named.isEmpty() || named == home)
        return home.isEmpty() ? QString() : home + QStringLiteral("/Downloads");
    return named;
}

} // namespace platform::linux_
