#pragma once

#include "platform/EndedProcess.h"
#include "platform/ShortcutsTool.h"

#include <QDir>

// The snapshots' Focus scripts: a folder in the (stand-in) home that holds the two VELK
// scripts, whose runs succeed, as on a desktop where Velk is set up. A scene may change
// how the listing answers.
class SnapshotShortcutsTool final : public platform::ShortcutsTool {
public:
    std::unique_ptr<platform::Process> list(QString& error) override
    {
        if (!cannotList.isEmpty()) {
            error = cannotList;
            return nullptr;
        }
        return std::make_unique<platform::EndedProcess>(listStatus, listOutput, listError);
    }
    std::unique_ptr<platform::Process> run(const QString&, const QString&, QString&) override
    {
        return std::make_unique<platform::EndedProcess>(0, QByteArray(), QByteArray());
    }
    std::optional<QString> open() override { return std::nullopt; }
    QString folder() const override { return QDir::homePath() + QStringLiteral("/.config/velk/shortcuts"); }

    int listStatus = 0;
    QByteArray listOutput = "VELK - Focus On\nVELK - Focus Off\n";
    QByteArray listError;
    QString cannotList; // why the listing cannot start; empty when it can
};
