#include "platform/linux/DefaultsFileFormat.h"

#include "platform/JsonCodec.h"
#include "platform/linux/HugePages.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::linux_::defaults_file {
namespace {

std::optional<DefaultsValue> typed(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Bool: return json.toBool();
    case QJsonValue::Double: {
        const QVariant v = json.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return v.toLongLong();
        return json.toDouble();
    }
    case QJsonValue::String: return json.toString();
    case QJsonValue::Object: {
        const QJsonObject o = json.toObject();
        const QJsonValue data = o.value(QStringLiteral("data"));
        if (o.size() != 1 || !data.isString())
            return std::nullopt;
        auto decoded =
            QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    default: return std::nullopt;
    }
}

void add(Contents& contents, const QString& key, const QJsonValue& json)
{
    if (auto value = typed(json)) {
        contents.values.insert(key, std::move(*value));
        contents.foreign.remove(key);
    } else {
        contents.foreign.insert(key, json);
        contents.values.remove(key);
    }
}

// Qt's parser takes over a second for a 50 MB note, and then the text is converted
// once more on its way out of the QJsonValue. This reader takes the members of the
// kinds the defaults write itself, and hands any other value to Qt's parser on its
// own. It gives up (and the whole file goes to Qt's parser) on anything it does not
// expect, invalid JSON included, so it never accepts a file Qt would refuse.
class FastReader {
public:
    explicit FastReader(const QByteArray& bytes) : in_(bytes, &preferHugePages) {}

    std::optional<Contents> read()
    {
        Contents contents;
        if (!in_.take('{'))
            return std::nullopt;
        if (!in_.take('}')) {
            do {
                QString key;
                in_.skipSpace();
                if (!in_.readString(key) || !in_.take(':'))
                    return std::nullopt;
                // Qt gives such a key back without its mark but keeps it sorted by the
                // mark, which decides which of two equal keys counts: its parser's call.
                if (key.startsWith(QChar(0xFEFF)))
                    return std::nullopt;
                in_.skipSpace();
                if (!member(key, contents))
                    return std::nullopt;
            } while (in_.take(','));
            if (!in_.take('}'))
                return std::nullopt;
        }
        in_.skipSpace();
        if (!in_.atEnd())
            return std::nullopt;
        return contents;
    }

private:
    bool member(const QString& key, Contents& contents)
    {
        QString text;
        if (in_.readString(text, json::Reader::OpeningMark::dropAsQt)) {
            put(contents, key, std::move(text));
            return true;
        }
        if (in_.at('"'))
            return false;
        if (in_.takeWord("true")) {
            put(contents, key, true);
            return true;
        }
        if (in_.takeWord("false")) {
            put(contents, key, false);
            return true;
        }
        if (const auto n = in_.readInteger()) {
            put(contents, key, *n);
            return true;
        }
        if (in_.at('{') && data(key, contents))
            return true;
        return handToQt(key, contents);
    }

    // {"data": "<base64>"} with nothing escaped, decoded straight from the bytes.
    bool data(const QString& key, Contents& contents)
    {
        const char* const start = in_.position();
        if (in_.take('{')) {
            in_.skipSpace();
            if (in_.takeWord("\"data\"") && in_.take(':')) {
                in_.skipSpace();
                if (const auto encoded = in_.readPlainString(); encoded && in_.take('}')) {
                    if (auto decoded = QByteArray::fromBase64Encoding(encoded->toByteArray(),
                                                                      QByteArray::AbortOnBase64DecodingErrors)) {
                        put(contents, key, *decoded);
                        return true;
                    }
                }
            }
        }
        in_.moveTo(start);
        return false;
    }

    bool handToQt(const QString& key, Contents& contents)
    {
        const char* const from = in_.position();
        const char* const stop = in_.valueEnd();
        if (!stop || stop == from)
            return false;
        QJsonParseError error{};
        const QJsonDocument doc =
            QJsonDocument::fromJson("[" + QByteArrayView(from, stop - from).toByteArray() + "]", &error);
        if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
            return false;
        add(contents, key, doc.array().first());
        in_.moveTo(stop);
        return true;
    }

    static void put(Contents& contents, const QString& key, DefaultsValue value)
    {
        contents.values.insert(key, std::move(value));
        contents.foreign.remove(key);
    }

    json::Reader in_;
};

// The file is written by hand into one buffer of its exact size, rather than through
// a QJsonObject: that copies every value twice more, and for a long note or list the
// copies, each into fresh memory, cost more than the writing. The form is Qt's
// indented one, keys sorted, plus "\ufeff" for the mark Qt's parser would drop.
class FileWriter {
public:
    FileWriter(const QHash<QString, DefaultsValue>& values, const QJsonObject& foreign) : values_(values)
    {
        keys_ = values.keys() + foreign.keys();
        std::sort(keys_.begin(), keys_.end());
        for (auto it = foreign.begin(); it != foreign.end(); ++it) {
            // A lone value has no document of its own: write it as the one element of an array.
            const QByteArray wrapped = QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact);
            foreign_.insert(it.key(), wrapped.mid(1, wrapped.size() - 2));
        }
    }

    QByteArray write() const
    {
        return json::written(
            [this](auto& out) {
                out.put('{');
                for (qsizetype i = 0; i < keys_.size(); ++i) {
                    out.put(i == 0 ? "\n    " : ",\n    ");
                    out.putString(keys_[i], kEscapes);
                    out.put(": ");
                    const auto it = values_.constFind(keys_[i]);
                    if (it != values_.constEnd())
                        putValue(out, *it);
                    else
                        out.put(view(foreign_.value(keys_[i])));
                }
                out.put(keys_.isEmpty() ? "}\n" : "\n}\n");
            },
            &preferHugePages);
    }

private:
    static constexpr json::TextEscapes kEscapes{.slash = false, .byteOrderMark = true};

    static std::string_view view(const QByteArray& bytes) { return {bytes.constData(), size_t(bytes.size())}; }

    static void encodeBase64(char* w, const QByteArray& data)
    {
        static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
        qsizetype left = data.size();
        for (; left >= 3; left -= 3, p += 3) {
            const unsigned n = unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
            *w++ = table[n >> 18];
            *w++ = table[(n >> 12) & 63];
            *w++ = table[(n >> 6) & 63];
            *w++ = table[n & 63];
        }
        if (left > 0) {
            const unsigned n = unsigned(p[0]) << 16 | (left == 2 ? unsigned(p[1]) << 8 : 0);
            *w++ = table[n >> 18];
            *w++ = table[(n >> 12) & 63];
            *w++ = left == 2 ? table[(n >> 6) & 63] : '=';
            *w++ = '=';
        }
    }

    template <class Out>
    static void putValue(Out& out, const DefaultsValue& value)
    {
        if (const bool* b = std::get_if<bool>(&value)) {
            out.put(*b ? "true" : "false");
        } else if (const qint64* i = std::get_if<qint64>(&value)) {
            out.put(view(QByteArray::number(*i)));
        } else if (const double* d = std::get_if<double>(&value)) {
            // JSON has no infinity or NaN
            out.put(std::isfinite(*d) ? view(QByteArray::number(*d, 'g', QLocale::FloatingPointShortest)) : "null");
        } else if (const QString* s = std::get_if<QString>(&value)) {
            out.putString(*s, kEscapes);
        } else {
            const QByteArray& data = std::get<QByteArray>(value);
            out.put("{\n        \"data\": \"");
            if (char* w = out.claim((data.size() + 2) / 3 * 4))
                encodeBase64(w, data);
            out.put("\"\n    }");
        }
    }

    const QHash<QString, DefaultsValue>& values_;
    QStringList keys_;
    QHash<QString, QByteArray> foreign_;
};

} // namespace

std::variant<Contents, QString> parse(const QByteArray& bytes)
{
    if (auto contents = FastReader(bytes).read())
        return std::move(*contents);
    return parseWithQt(bytes);
}

std::variant<Contents, QString> parseWithQt(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("is not valid JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
    if (!doc.isObject())
        return QStringLiteral("is not a JSON object");
    Contents contents;
    const QJsonObject members = doc.object();
    for (auto it = members.begin(); it != members.end(); ++it)
        add(contents, it.key(), it.value());
    return contents;
}

QByteArray serialise(const QHash<QString, DefaultsValue>& values, const QJsonObject& foreign)
{
    return FileWriter(values, foreign).write();
}

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString notRegular(mode_t mode)
{
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "of an unknown kind";
    return QStringLiteral("it is %1, not a regular file").arg(QLatin1String(kind));
}

} // namespace

FileRead readFile(const QString& path, qint64 limit)
{
    FileRead result;
    // Non-blocking: opening a FIFO for reading would wait for a writer, for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR: something in the way of its folder, so no file there either.
        if (errno == ENOENT || errno == ENOTDIR)
            return result;
        result.outcome = FileRead::Outcome::refused;
        result.problem = systemError(errno);
        return result;
    }
    const auto refuse = [&](QString problem) {
        ::close(fd);
        result.outcome = FileRead::Outcome::refused;
        result.problem = std::move(problem);
        return result;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return refuse(systemError(errno));
    if (!S_ISREG(info.st_mode))
        return refuse(notRegular(info.st_mode));
    if (info.st_size > limit)
        return refuse(QStringLiteral("it is larger than %1 MB").arg(limit >> 20));

    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    preferHugePages(bytes.data(), bytes.size());
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // Longer than it was a moment ago: take the rest, within the limit.
            if (filled > limit)
                return refuse(QStringLiteral("it is larger than %1 MB").arg(limit >> 20));
            bytes.resize(std::min<qsizetype>(filled + (qsizetype(1) << 16), limit + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return refuse(systemError(errno));
        }
        if (n == 0)
            break;
        filled += n;
    }
    ::close(fd);
    if (filled > limit) {
        result.outcome = FileRead::Outcome::refused;
        result.problem = QStringLiteral("it is larger than %1 MB").arg(limit >> 20);
        return result;
    }
    bytes.truncate(filled);
    result.outcome = FileRead::Outcome::read;
    result.bytes = std::move(bytes);
    return result;
}

} // namespace platform::linux_::defaults_file
