#pragma once

#include "platform/Folders.h"

#include <QHash>

// Folders whose contents the test sets; a folder not set cannot be listed.
class FakeFolders final : public platform::Folders {
public:
    QString home() const override { return homeFolder; }
    std::optional<QList<File>> regularFiles(const QString& folder) const override
    {
        ++listings;
        if (!contents.contains(folder))
            return std::nullopt;
        return contents.value(folder);
    }

    QString homeFolder = QStringLiteral("/home/tester");
    QHash<QString, QList<File>> contents;
    mutable int listings = 0;
};
