#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/UserDefaults.h"

#include <QHash>
#include <QJsonObject>
#include <optional>
#include <variant>

namespace platform::linux_::defaults_file {

// The members of a settings file: the ones of a kind the defaults know, typed, and the
// others as they were, so that they can be written back untouched.
struct Contents {
    QHash<QString, DefaultsValue> values;
    QJsonObject foreign;
};

// What a file holds, or why it cannot be used ("is not valid JSON (...)", "is not a JSON
// object"). Reads the plain members (texts, booleans, integers, data) straight from the
// bytes and leaves everything else, and every file it cannot read that way, to Qt's parser.
std::variant<Contents, QString> parse(const QByteArray& bytes);

// The same through Qt's parser alone; parse() gives the same answer for every file.
std::variant<Contents, QString> parseWithQt(const QByteArray& bytes);

// The file for these members: one JSON object, keys sorted, indented.
QByteArray serialise(const QHash<QString, DefaultsValue>& values, const QJsonObject& foreign);

// What reading a settings file gave: its bytes, nothing (no file at the path), or a
// refusal with the reason ("is a FIFO, not a regular file"). Never blocks on what is at
// the path and never reads more than `limit` bytes: a FIFO, device, socket, folder or
// a file larger than the limit is refused.
struct FileRead {
    enum class Outcome { read, absent, refused };
    Outcome outcome = Outcome::absent;
    QByteArray bytes;
    QString problem;
};
FileRead readFile(const QString& path, qint64 limit);

} // namespace platform::linux_::defaults_file
