// The JSON codec and the two files it reads and writes, the settings file and the stored
// shelf and to-do lists, both open to anyone's editor. Every input is taken three ways:
// as a settings file, as a stored list, and as the inside of a string and a text.
#include "platform/JsonCodec.h"
#include "platform/linux/DefaultsFileFormat.h"
#include "store/VelkRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdlib>

namespace format = platform::linux_::defaults_file;
namespace json = platform::json;

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

bool same(const std::variant<format::Contents, QString>& a, const std::variant<format::Contents, QString>& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* refused = std::get_if<QString>(&a))
        return *refused == std::get<QString>(b);
    const auto& x = std::get<format::Contents>(a);
    const auto& y = std::get<format::Contents>(b);
    // The other members as they are written: QJsonObject's own comparison can call two
    // objects different that write the very same bytes (keys holding NUL characters).
    // Written once more after a read: a key that opens with U+FEFF keeps its place in
    // the object, sorted by that mark, but Qt gives the key back without it.
    const auto written = [](const QJsonObject& o) {
        const QByteArray once = QJsonDocument(o).toJson(QJsonDocument::Compact);
        return QJsonDocument::fromJson(once).toJson(QJsonDocument::Compact);
    };
    return x.values == y.values && written(x.foreign) == written(y.foreign);
}

// The settings file: the fast reader agrees with Qt's parser on every input, and what it
// reads is written back as a file that reads the same.
void settingsFile(const QByteArray& bytes)
{
    const auto read = format::parse(bytes);
    check(same(read, format::parseWithQt(bytes)));
    if (const auto* contents = std::get_if<format::Contents>(&read))
        check(same(read, format::parse(format::serialise(contents->values, contents->foreign))));
}

// The stored lists: what decodes writes back as the same list.
void recordLists(const QByteArray& bytes)
{
    if (const auto files = VelkFile::decodeList(bytes)) {
        const auto again = VelkFile::decodeList(VelkFile::encodeList(*files));
        check(again && *again == *files);
    }
    if (const auto tasks = VelkTask::decodeList(bytes)) {
        const auto again = VelkTask::decodeList(VelkTask::encodeList(*tasks));
        check(again && again->size() == tasks->size());
        for (qsizetype i = 0; i < tasks->size(); ++i) {
            const VelkTask& a = tasks->at(i);
            const VelkTask& b = again->at(i);
            check(a.id == b.id && a.title == b.title && a.done == b.done);
        }
    }
}

// The one element of `[<bytes>]` as Qt's parser reads it, if it does.
std::optional<QJsonValue> qtElement(QByteArrayView bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + bytes.toByteArray() + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

// The bytes as the inside of a string, and as a number: whatever the codec reads, Qt's
// parser reads the same.
void readsAsQt(const QByteArray& bytes)
{
    const QByteArray quoted = '"' + bytes + '"';
    json::Reader strings(quoted);
    QString text;
    if (strings.readString(text, json::Reader::OpeningMark::dropAsQt)) {
        const auto qt = qtElement(QByteArrayView(quoted.constData(), strings.position()));
        check(qt && qt->isString() && qt->toString() == text);
    }
    json::Reader numbers(bytes);
    if (const auto n = numbers.readInteger()) {
        const auto qt = qtElement(QByteArrayView(bytes.constData(), numbers.position()));
        check(qt && qt->toVariant().typeId() == QMetaType::LongLong && qt->toVariant().toLongLong() == *n);
    }
}

// The bytes as UTF-16 text: both ways of escaping write it as Qt's compact writer does
// (but for their own escapes), in exactly the size counted, and it reads back the same.
void writesAsQt(const QByteArray& bytes)
{
    const QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    QByteArray qt = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    qt = qt.mid(1, qt.size() - 2);
    const std::pair<json::TextEscapes, QByteArray> ways[] = {
        {{.slash = true, .byteOrderMark = false}, QByteArray(qt).replace("/", "\\/")},
        {{.slash = false, .byteOrderMark = true}, QByteArray(qt).replace("\xEF\xBB\xBF", "\\ufeff")},
    };
    for (const auto& [escapes, expected] : ways) {
        json::SizeCounter counter;
        counter.putString(text, escapes);
        QByteArray out(counter.size(), Qt::Uninitialized);
        json::Writer writer(out.data());
        writer.putString(text, escapes);
        check(writer.position() == out.constData() + out.size());
        check(out == expected);
        QString again;
        check(json::Reader(out).readString(again) && again == text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    settingsFile(bytes);
    recordLists(bytes);
    readsAsQt(bytes);
    writesAsQt(bytes);
    return 0;
}
