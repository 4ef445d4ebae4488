#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/LoginItem.h"

namespace platform::linux_ {

// The XDG autostart entry: a desktop file in $XDG_CONFIG_HOME/autostart that the
// session starts at login. Enabled while the file exists and is neither hidden nor
// switched off.
class XdgAutostartLoginItem final : public LoginItem {
public:
    XdgAutostartLoginItem(QString desktopFile, QString executable, QString name);

    Status status() const override;
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;

    const QString& desktopFile() const { return desktopFile_; }

    // "$XDG_CONFIG_HOME/autostart/velk.desktop", with ~/.config when the variable is unset.
    static QString standardPath();
    // One argument of an Exec line, quoted and escaped so the session runs exactly `argument`.
    static QString execArgument(const QString& argument);

private:
    QString desktopFile_;
    QString executable_;
    QString name_;
};

} // namespace platform::linux_
