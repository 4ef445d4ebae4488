#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// Reader for "Localizable.strings" translation tables: UTF-8 text made of
//     "key" = "value";
// entries, with /* */ and // comments between them. Inside the quotes the escapes
// \" \\ \n \t \r and \Uxxxx (a UTF-16 code unit, surrogate pairs as two escapes) are
// understood. A later entry with the same key replaces an earlier one.
class LocalizableStrings {
public:
    using Table = QHash<QString, QString>;

    LocalizableStrings() = delete;

    // The entries, or nothing when the text is not a well-formed table; `error` then
    // names the line and what is wrong with it.
    static std::optional<Table> parse(const QByteArray& utf8, QString* error = nullptr);

    // parse() of the file's contents; nothing when it cannot be read.
    static std::optional<Table> load(const QString& path, QString* error = nullptr);
};
