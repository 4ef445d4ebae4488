// The settings file: the fast reader must agree with Qt's parser on every input, and
// what it reads must be written back as a file that reads the same.
#include "platform/linux/DefaultsFileFormat.h"

#include <QJsonDocument>
#include <cstdlib>

namespace format = platform::linux_::defaults_file;

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto read = format::parse(bytes);
    if (!same(read, format::parseWithQt(bytes)))
        std::abort();
    if (const auto* contents = std::get_if<format::Contents>(&read)) {
        const auto reread = format::parse(format::serialise(contents->values, contents->foreign));
        if (!same(read, reread))
            std::abort();
    }
    return 0;
}
