#include "platform/linux/DefaultsFileFormat.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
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
    explicit FastReader(const QByteArray& bytes) : p_(bytes.constData()), end_(p_ + bytes.size()) {}

    std::optional<Contents> read()
    {
        Contents contents;
        skipSpace();
        if (!take('{'))
            return std::nullopt;
        skipSpace();
        if (!take('}')) {
            for (;;) {
                if (!at('"'))
                    return std::nullopt;
                const auto key = string();
                skipSpace();
                if (!key || !take(':'))
                    return std::nullopt;
                skipSpace();
                if (!member(*key, contents))
                    return std::nullopt;
                skipSpace();
                if (take(','))
                    skipSpace();
                else if (take('}'))
                    break;
                else
                    return std::nullopt;
            }
        }
        skipSpace();
        if (p_ != end_)
            return std::nullopt;
        return contents;
    }

private:
    bool at(char c) const { return p_ < end_ && *p_ == c; }
    bool take(char c)
    {
        if (!at(c))
            return false;
        ++p_;
        return true;
    }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void skipSpace()
    {
        while (p_ < end_ && isSpace(*p_))
            ++p_;
    }
    bool takeWord(const char* word)
    {
        const size_t n = std::strlen(word);
        if (size_t(end_ - p_) < n || std::memcmp(p_, word, n) != 0)
            return false;
        p_ += n;
        return true;
    }

    // Just past the closing quote of the string that starts at `from`.
    const char* stringEnd(const char* from) const
    {
        for (const char* q = from + 1; q < end_; ++q) {
            if (*q == '\\')
                ++q;
            else if (*q == '"')
                return q + 1;
        }
        return nullptr;
    }

    // Just past the value that starts here, found without checking it.
    const char* valueEnd() const
    {
        int depth = 0;
        const char* q = p_;
        while (q < end_) {
            const char c = *q;
            if (c == '"') {
                q = stringEnd(q);
                if (!q)
                    return nullptr;
                if (depth == 0)
                    return q;
                continue;
            }
            if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (depth == 0)
                    return q;
                if (--depth == 0)
                    return q + 1;
            } else if (depth == 0 && (c == ',' || isSpace(c))) {
                return q;
            }
            ++q;
        }
        return depth == 0 ? q : nullptr;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // The code unit of the "\uXXXX" at q, or -1.
    int unicodeEscape(const char* q, const char* stop) const
    {
        if (stop - q < 6 || q[0] != '\\' || q[1] != 'u')
            return -1;
        int unit = 0;
        for (int i = 2; i < 6; ++i) {
            const int digit = hexDigit(q[i]);
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        return unit;
    }

    std::optional<QString> string()
    {
        const char* const close = stringEnd(p_);
        if (!close)
            return std::nullopt;
        const char* const stop = close - 1;
        const char* run = p_ + 1;
        // Qt's parser drops a byte order mark that opens a string without escapes (and
        // only there).
        if (stop - run >= 3 && std::memcmp(run, "\xEF\xBB\xBF", 3) == 0 && !std::memchr(run, '\\', size_t(stop - run)))
            run += 3;
        QString text(stop - run, Qt::Uninitialized); // never more code units than bytes
        preferHugePages(text.data(), text.size() * qsizetype(sizeof(QChar)));
        QChar* out = text.data();
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        for (const char* q = run; q < stop; ++q) {
            const auto c = static_cast<unsigned char>(*q);
            if (c >= 0x20 && c != '\\')
                continue;
            if (c < 0x20)
                return std::nullopt; // a raw control character is not JSON
            out = decoder.appendToBuffer(out, QByteArrayView(run, q - run));
            switch (q[1]) {
            case '"': *out++ = u'"'; break;
            case '\\': *out++ = u'\\'; break;
            case '/': *out++ = u'/'; break;
            case 'b': *out++ = u'\b'; break;
            case 'f': *out++ = u'\f'; break;
            case 'n': *out++ = u'\n'; break;
            case 'r': *out++ = u'\r'; break;
            case 't': *out++ = u'\t'; break;
            case 'u': {
                const int unit = unicodeEscape(q, stop);
                if (unit < 0)
                    return std::nullopt;
                if (QChar::isHighSurrogate(char16_t(unit))) {
                    const int low = unicodeEscape(q + 6, stop);
                    if (low < 0 || !QChar::isLowSurrogate(char16_t(low)))
                        return std::nullopt; // half a pair: Qt's parser decides
                    *out++ = QChar(char16_t(unit));
                    *out++ = QChar(char16_t(low));
                    q += 6;
                } else if (QChar::isLowSurrogate(char16_t(unit))) {
                    return std::nullopt;
                } else {
                    *out++ = QChar(char16_t(unit));
                }
                q += 4;
                break;
            }
            default: return std::nullopt;
            }
            ++q;
            run = q + 1;
        }
        out = decoder.appendToBuffer(out, QByteArrayView(run, stop - run));
        if (decoder.hasError())
            return std::nullopt; // not UTF-8
        text.truncate(out - text.constData());
        p_ = close;
        return text;
    }

    bool member(const QString& key, Contents& contents)
    {
        if (p_ == end_)
            return false;
        const char c = *p_;
        if (c == '"') {
            auto text = string();
            if (!text)
                return false;
            put(contents, key, std::move(*text));
            return true;
        }
        if (takeWord("true")) {
            put(contents, key, true);
            return true;
        }
        if (takeWord("false")) {
            put(contents, key, false);
            return true;
        }
        if ((c == '-' || (c >= '0' && c <= '9')) && integer(key, contents))
            return true;
        if (c == '{' && data(key, contents))
            return true;
        return handToQt(key, contents);
    }

    // A plain integer that fits; anything else about the number is Qt's to read.
    bool integer(const QString& key, Contents& contents)
    {
        const char* q = p_;
        if (*q == '-')
            ++q;
        const char* digits = q;
        while (q < end_ && *q >= '0' && *q <= '9')
            ++q;
        if (q == digits || (*digits == '0' && q - digits > 1))
            return false;
        if (q < end_ && (*q == '.' || *q == 'e' || *q == 'E'))
            return false;
        bool ok = false;
        const qint64 n = QByteArrayView(p_, q - p_).toLongLong(&ok);
        if (!ok)
            return false;
        put(contents, key, n);
        p_ = q;
        return true;
    }

    // {"data": "<base64>"} with nothing escaped, decoded straight from the bytes.
    bool data(const QString& key, Contents& contents)
    {
        const char* const start = p_;
        ++p_;
        skipSpace();
        if (takeWord("\"data\"")) {
            skipSpace();
            if (take(':')) {
                skipSpace();
                const char* const close = at('"') ? stringEnd(p_) : nullptr;
                if (close && std::find(p_, close, '\\') == close) {
                    const QByteArray encoded = QByteArray::fromRawData(p_ + 1, close - p_ - 2);
                    p_ = close;
                    skipSpace();
                    if (take('}')) {
                        if (auto decoded =
                                QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors)) {
                            put(contents, key, *decoded);
                            return true;
                        }
                    }
                }
            }
        }
        p_ = start;
        return false;
    }

    bool handToQt(const QString& key, Contents& contents)
    {
        const char* const stop = valueEnd();
        if (!stop || stop == p_)
            return false;
        QJsonParseError error{};
        const QJsonDocument doc =
            QJsonDocument::fromJson("[" + QByteArrayView(p_, stop - p_).toByteArray() + "]", &error);
        if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
            return false;
        add(contents, key, doc.array().first());
        p_ = stop;
        return true;
    }

    static void put(Contents& contents, const QString& key, DefaultsValue value)
    {
        contents.values.insert(key, std::move(value));
        contents.foreign.remove(key);
    }

    const char* p_;
    const char* const end_;
};

// The file is written by hand into one buffer sized beforehand, rather than through
// a QJsonObject: that copies every value twice more, and for a long note or list the
// copies, each into fresh memory, cost more than the writing.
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

    QByteArray write()
    {
        qsizetype bound = 8;
        for (const QString& key : std::as_const(keys_)) {
            bound += 16 + stringBound(key);
            const auto it = values_.constFind(key);
            bound += it != values_.constEnd() ? valueBound(*it) : foreign_.value(key).size();
        }
        QByteArray out(bound, Qt::Uninitialized);
        preferHugePages(out.data(), out.size());
        char* w = out.data();
        *w++ = '{';
        for (qsizetype i = 0; i < keys_.size(); ++i) {
            w = put(w, i == 0 ? "\n    " : ",\n    ");
            w = putString(w, keys_[i]);
            w = put(w, ": ");
            const auto it = values_.constFind(keys_[i]);
            w = it != values_.constEnd() ? putValue(w, *it) : put(w, foreign_.value(keys_[i]));
        }
        w = put(w, keys_.isEmpty() ? "}\n" : "\n}\n");
        out.truncate(w - out.constData());
        return out;
    }

private:
    static char* put(char* w, QByteArrayView bytes)
    {
        std::memcpy(w, bytes.data(), size_t(bytes.size()));
        return w + bytes.size();
    }

    static qsizetype stringBound(QStringView text)
    {
        qsizetype bytes = 2;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            bytes += u < 0x20 || QChar::isSurrogate(u) || u == 0xfeff ? 6
                     : u == u'"' || u == u'\\'                        ? 2
                     : u < 0x80                                       ? 1
                     : u < 0x800                                      ? 2
                                                                      : 3;
        }
        return bytes;
    }

    static qsizetype valueBound(const DefaultsValue& value)
    {
        if (const QString* s = std::get_if<QString>(&value))
            return stringBound(*s);
        if (const QByteArray* data = std::get_if<QByteArray>(&value))
            return 32 + (data->size() + 2) / 3 * 4;
        return 32; // a boolean or a number
    }

    char* putString(char* w, QStringView text)
    {
        *w++ = '"';
        const QChar* run = text.begin();
        for (const QChar* p = run; p != text.end(); ++p) {
            const char16_t c = p->unicode();
            // Half a surrogate pair has no UTF-8 form: written as is it would come back
            // as U+FFFD, so it is written escaped, which reads back as the same text. So
            // is U+FEFF, which a reader drops when it opens a string.
            const bool lone = QChar::isHighSurrogate(c)  ? (p + 1 == text.end() || !(p + 1)->isLowSurrogate())
                              : QChar::isLowSurrogate(c) ? (p == text.begin() || !(p - 1)->isHighSurrogate())
                                                         : false;
            if (c >= 0x20 && c != u'"' && c != u'\\' && c != 0xfeff && !lone)
                continue;
            w = encoder_.appendToBuffer(w, QStringView(run, p));
            run = p + 1;
            *w++ = '\\';
            switch (c) {
            case u'"': *w++ = '"'; break;
            case u'\\': *w++ = '\\'; break;
            case u'\n': *w++ = 'n'; break;
            case u'\r': *w++ = 'r'; break;
            case u'\t': *w++ = 't'; break;
            case u'\b': *w++ = 'b'; break;
            case u'\f': *w++ = 'f'; break;
            default: {
                static const char hex[] = "0123456789abcdef";
                *w++ = 'u';
                *w++ = hex[c >> 12];
                *w++ = hex[(c >> 8) & 0xf];
                *w++ = hex[(c >> 4) & 0xf];
                *w++ = hex[c & 0xf];
            }
            }
        }
        w = encoder_.appendToBuffer(w, QStringView(run, text.end()));
        *w++ = '"';
        return w;
    }

    static char* putBase64(char* w, const QByteArray& data)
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
        return w;
    }

    char* putValue(char* w, const DefaultsValue& value)
    {
        if (const bool* b = std::get_if<bool>(&value))
            return put(w, *b ? "true" : "false");
        if (const qint64* i = std::get_if<qint64>(&value))
            return put(w, QByteArray::number(*i));
        if (const double* d = std::get_if<double>(&value)) // JSON has no infinity or NaN
            return put(w, std::isfinite(*d) ? QByteArray::number(*d, 'g', QLocale::FloatingPointShortest) : "null");
        if (const QString* s = std::get_if<QString>(&value))
            return putString(w, *s);
        w = put(w, "{\n        \"data\": \"");
        w = putBase64(w, std::get<QByteArray>(value));
        return put(w, "\"\n    }");
    }

    const QHash<QString, DefaultsValue>& values_;
    QStringList keys_;
    QHash<QString, QByteArray> foreign_;
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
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

void preferHugePages(void* buffer, qsizetype size)
{
    constexpr quintptr kHugePage = quintptr(2) << 20;
    if (size < qsizetype(4 * kHugePage))
        return;
    const quintptr begin = (quintptr(buffer) + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (quintptr(buffer) + quintptr(size)) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // only advice: failure changes nothing
}

} // namespace platform::linux_::defaults_file
