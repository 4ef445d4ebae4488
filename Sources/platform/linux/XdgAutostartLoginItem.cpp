/*
 * Keeps an XDG autostart desktop file for the program. registerItem writes a [Desktop Entry] with
 * the name, a quoted Exec and X-GNOME-Autostart-enabled=true through writeWholeFile. status reads
 * that file back, and unregisterItem deletes it. Exec values carry two layers of escaping:
 * shell-style quoting inside, then the file's string escapes on top.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include "platform/linux/WholeFileWrite.h"
#include "platform/linux/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::linux_ {
namespace {

// The escapes of a desktop file's string values.
QString escapeString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        // Only backslash, newline, tab and carriage return change; quotes and every other
        // character pass as they are, so "a\b" becomes "a\\b".
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// The entries of the [Desktop Entry] group, unescaping left out: only plain words are read.
QHash<QString, QString> desktopEntry(const QByteArray& content)
{
    QHash<QString, QString> entries;
    bool inGroup = false;
    for (const QByteArray& rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the group, so keys under other groups are skipped. A key
            // repeated in the group keeps its last value, since insert replaces.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without "=" or with an empty key such as "=x" are skipped.
        if (!inGroup || equals <= 0)
            continue;
        entries.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return entries;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString desktopFile, QString executable, QString name)
    : desktopFile_(std::move(desktopFile)), executable_(std::move(executable)), name_(std::move(name))
{
}

QString XdgAutostartLoginItem::standardPath() { return xdgConfigHome() + QStringLiteral("/autostart/velk.desktop"); }

QString XdgAutostartLoginItem::execArgument(const QString& argument)
{
    // Always quoted: inside double quotes only ", `, $ and \ need a backslash. A literal
    // percent sign is doubled so it is not read as a field code. The string escapes of
    // the file come on top (they are undone first when the file is read).
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Example: /opt/a b$ is quoted to "/opt/a b\$", and escapeString then doubles that
        // backslash to give "/opt/a b\\$".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return escapeString(quoted);
}

LoginItem::Status XdgAutostartLoginItem::status() const
{
    QFile file(desktopFile_);
    // A missing or unreadable file counts as not registered.
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    const QHash<QString, QString> entries = desktopEntry(file.readAll());
    if (entries.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return Status::notRegistered;
    if (entries.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return Status::notRegistered;
    return Status::enabled;
}

std::optional<QString> XdgAutostartLoginItem::registerItem()
{
    const QString folder = QFileInfo(desktopFile_).absolutePath();
    // writeWholeFile needs the folder to exist already.
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(folder);

    const QString content = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=%1\n"
                                           "Exec=%2\n"
                                           "X-GNOME-Autostart-enabled=true\n")
                                .arg(escapeString(name_), execArgument(executable_));
    // With the default options an existing file is replaced, and if the path is a link, the file
    // it points at is the one replaced.
    if (const auto failure = writeWholeFile(desktopFile_, content.toUtf8()))
        return failure->detail;
    return std::nullopt;
}

std::optional<QString> XdgAutostartLoginItem::unregisterItem()
{
    QFile file(desktopFile_);
    // Nothing registered is nothing to undo.
    if (!file.exists() && !QFileInfo(desktopFile_).isSymLink())
        return std::nullopt;
    if (!file.remove())
        return QStringLiteral("cannot remove %1: %2").arg(desktopFile_, file.errorString());
    return std::nullopt;
}

} // namespace platform::linux_
