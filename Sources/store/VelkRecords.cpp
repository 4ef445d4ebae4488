#include "store/VelkRecords.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <string_view>

// The stored lists are written by hand, byte for byte as QJsonDocument's compact writer
// (plus "\/" for every slash) always wrote them, and read by a plain reader that knows
// only their shape; whatever it does not know goes to QJsonDocument, whose answer stands.
// Both are many times faster than building and walking QJsonArrays.

namespace {

// --- writing ---

// The text is written twice: once to count its bytes, then into a QByteArray of exactly
// that size, so it is neither grown nor copied and every byte is a plain store.
struct ByteCounter {
    qsizetype size = 0;
    void put(char) { ++size; }
    void put(std::string_view text) { size += qsizetype(text.size()); }
};

struct ByteWriter {
    char* at;
    void put(char c) { *at++ = c; }
    void put(std::string_view text) { at = std::copy(text.begin(), text.end(), at); }
};

template <class Out>
void putHex(Out& out, quint64 value, int digits, const char* alphabet)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out.put(alphabet[(value >> shift) & 0xF]);
}

template <class Out>
void putUuid(Out& out, const QUuid& id)
{
    static constexpr char kUpper[] = "0123456789ABCDEF";
    putHex(out, id.data1, 8, kUpper);
    out.put('-');
    putHex(out, id.data2, 4, kUpper);
    out.put('-');
    putHex(out, id.data3, 4, kUpper);
    out.put('-');
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            out.put('-');
        putHex(out, id.data4[i], 2, kUpper);
    }
}

// Qt's escapes: the short ones, lower-case \u00XX for other controls, and \uXXXX for a
// surrogate without its partner, which has no UTF-8 form. Everything else is UTF-8.
template <class Out>
void putString(Out& out, QStringView text)
{
    static constexpr char kLower[] = "0123456789abcdef";
    out.put('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case '"': out.put("\\\""); break;
            case '\\': out.put("\\\\"); break;
            case '/': out.put("\\/"); break;
            case '\b': out.put("\\b"); break;
            case '\f': out.put("\\f"); break;
            case '\n': out.put("\\n"); break;
            case '\r': out.put("\\r"); break;
            case '\t': out.put("\\t"); break;
            default:
                if (c >= 0x20) {
                    out.put(char(c));
                } else {
                    out.put("\\u");
                    putHex(out, c, 4, kLower);
                }
            }
        } else if (c < 0x800) {
            out.put(char(0xC0 | (c >> 6)));
            out.put(char(0x80 | (c & 0x3F)));
        } else if (!QChar::isSurrogate(c)) {
            out.put(char(0xE0 | (c >> 12)));
            out.put(char(0x80 | ((c >> 6) & 0x3F)));
            out.put(char(0x80 | (c & 0x3F)));
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, text[++i].unicode());
            out.put(char(0xF0 | (u >> 18)));
            out.put(char(0x80 | ((u >> 12) & 0x3F)));
            out.put(char(0x80 | ((u >> 6) & 0x3F)));
            out.put(char(0x80 | (u & 0x3F)));
        } else {
            out.put("\\u");
            putHex(out, c, 4, kLower);
        }
    }
    out.put('"');
}

// `putMembers(out, record)` puts them in the order QJsonObject always wrote them: sorted
// by name.
template <class Record, class PutMembers>
QByteArray encodeAll(const QList<Record>& records, PutMembers putMembers)
{
    const auto putAll = [&](auto& out) {
        out.put('[');
        for (qsizetype i = 0; i < records.size(); ++i) {
            out.put(i == 0 ? "{" : ",{");
            putMembers(out, records[i]);
            out.put('}');
        }
        out.put(']');
    };
    ByteCounter counter;
    putAll(counter);
    QByteArray bytes(counter.size, Qt::Uninitialized);
    ByteWriter writer{bytes.data()};
    putAll(writer);
    return bytes;
}

// --- reading ---

int hexDigit(uchar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A member's value as the record rules see it.
struct Member {
    enum Kind { absent, text, flag, other } kind = absent;
    QString string;
    bool boolean = false;
};
template <size_t N>
using Names = std::array<QStringView, N>;
template <size_t N>
using Members = std::array<Member, N>;

// Exactly the 36-character hyphenated form, in either letter case: QUuid alone also
// takes braces and ignores a line break after the id.
std::optional<QUuid> uuidFrom(const Member& member)
{
    if (member.kind != Member::text || member.string.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = member.string[i].unicode();
        if ((i == 8 || i == 13 || i == 18 || i == 23) ? c != '-' : (c > 0x7F || hexDigit(uchar(c)) < 0))
            return std::nullopt;
    }
    return QUuid::fromString(member.string);
}

// Reads an array of flat objects whose values are strings, true, false or null, with the
// usual escapes and well-formed UTF-8: the shape the lists are written in. It gives up
// (nothing) on all else, also where that is valid JSON: numbers, nested values, a
// byte-order mark, raw control characters, lenient escapes, malformed text, bad records.
class PlainReader {
public:
    explicit PlainReader(const QByteArray& json) : p_(json.constData()), end_(p_ + json.size()) {}

    template <class Record, size_t N, class Make>
    std::optional<QList<Record>> read(const Names<N>& names, Make make)
    {
        QList<Record> records;
        // Kept from object to object, so a string that is not moved into a record (the
        // id's) keeps its buffer.
        Members<N> members;
        if (!take('['))
            return std::nullopt;
        if (!take(']')) {
            do {
                for (Member& member : members)
                    member.kind = Member::absent;
                if (!readObject(names, members))
                    return std::nullopt;
                auto record = make(members);
                if (!record)
                    return std::nullopt;
                records.append(std::move(*record));
            } while (take(','));
            if (!take(']'))
                return std::nullopt;
        }
        skipSpace();
        if (p_ != end_)
            return std::nullopt;
        return records;
    }

private:
    void skipSpace()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }

    bool take(char c)
    {
        skipSpace();
        if (p_ == end_ || *p_ != c)
            return false;
        ++p_;
        return true;
    }

    bool takeWord(std::string_view word)
    {
        if (size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    // Duplicate names: the last value counts, as in QJsonObject.
    template <size_t N>
    bool readObject(const Names<N>& names, Members<N>& members)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            if (!take('"') || !readString(name_) || !take(':'))
                return false;
            const auto slot = std::find(names.begin(), names.end(), QStringView(name_));
            if (!readValue(slot == names.end() ? ignored_ : members[slot - names.begin()]))
                return false;
        } while (take(','));
        return take('}');
    }

    bool readValue(Member& member)
    {
        if (take('"')) {
            member.kind = Member::text;
            return readString(member.string);
        }
        const bool isTrue = takeWord("true");
        if (isTrue || takeWord("false")) {
            member.kind = Member::flag;
            member.boolean = isTrue;
            return true;
        }
        member.kind = Member::other;
        return takeWord("null");
    }

    // The rest of a string whose opening quote is taken.
    bool readString(QString& out)
    {
        qsizetype length = 0;
        while (length < end_ - p_ && p_[length] != '"')
            length += p_[length] == '\\' ? 2 : 1;
        if (length >= end_ - p_)
            return false;
        // Every escape and UTF-8 sequence is at least as long as what it stands for.
        out.resize(length);
        auto* s = reinterpret_cast<const uchar*>(p_);
        const uchar* const stop = s + length;
        char16_t* const first = reinterpret_cast<char16_t*>(out.data());
        char16_t* d = first;
        while (s != stop) {
            const uchar b = *s++;
            if (b >= 0x20 && b < 0x80 && b != '\\')
                *d++ = b;
            else if (b < 0x20) // a raw control character
                return false;
            else if (!(b == '\\' ? readEscape(s, stop, d) : readUtf8(b, s, stop, d)))
                return false;
        }
        out.truncate(d - first);
        p_ += length + 1;
        return true;
    }

    static bool readEscape(const uchar*& s, const uchar* stop, char16_t*& d)
    {
        switch (const uchar c = *s++) {
        case '"':
        case '\\':
        case '/': *d++ = c; return true;
        case 'b': *d++ = '\b'; return true;
        case 'f': *d++ = '\f'; return true;
        case 'n': *d++ = '\n'; return true;
        case 'r': *d++ = '\r'; return true;
        case 't': *d++ = '\t'; return true;
        case 'u': {
            if (stop - s < 4)
                return false;
            char16_t unit = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexDigit(*s++);
                if (digit < 0)
                    return false;
                unit = char16_t(unit << 4 | digit);
            }
            *d++ = unit;
            return true;
        }
        default: return false;
        }
    }

    // A well-formed sequence: shortest form, no surrogate, at most U+10FFFF.
    static bool readUtf8(uchar lead, const uchar*& s, const uchar* stop, char16_t*& d)
    {
        int more;
        char32_t u;
        char32_t least;
        if ((lead & 0xE0) == 0xC0) {
            more = 1;
            u = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2;
            u = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3;
            u = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        for (; more > 0; --more, ++s) {
            if (s == stop || (*s & 0xC0) != 0x80)
                return false;
            u = u << 6 | (*s & 0x3F);
        }
        if (u < least || u > 0x10FFFF || QChar::isSurrogate(u))
            return false;
        if (QChar::requiresSurrogates(u)) {
            *d++ = QChar::highSurrogate(u);
            *d++ = QChar::lowSurrogate(u);
        } else {
            *d++ = char16_t(u);
        }
        return true;
    }

    const char* p_;
    const char* const end_;
    QString name_;
    Member ignored_;
};

// Any valid JSON: members of other names and types are ignored, as the plain reader
// ignores those it can read.
template <class Record, size_t N, class Make>
std::optional<QList<Record>> readWithQt(const QByteArray& json, const Names<N>& names, Make make)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray array = doc.array();
    QList<Record> records;
    records.reserve(array.size());
    for (const QJsonValue element : array) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        Members<N> members;
        for (size_t i = 0; i < N; ++i) {
            const QJsonValue value = object.value(names[i]);
            if (value.isString())
                members[i] = {Member::text, value.toString()};
            else if (value.isBool())
                members[i] = {Member::flag, {}, value.toBool()};
            else if (!value.isUndefined())
                members[i].kind = Member::other;
        }
        auto record = make(members);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

// Decodes every element or nothing at all.
template <class Record, size_t N, class Make>
std::optional<QList<Record>> decodeAll(const QByteArray& json, const Names<N>& names, Make make)
{
    if (auto records = PlainReader(json).read<Record>(names, make))
        return records;
    return readWithQt<Record>(json, names, make);
}

constexpr Names<2> kFileNames{u"id", u"path"};
constexpr Names<3> kTaskNames{u"id", u"title", u"done"};

} // namespace

QUrl VelkFile::url() const { return QUrl::fromLocalFile(path); }

QString VelkFile::name() const
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    return (slash < 0 || p.size() == 1) ? p : p.mid(slash + 1);
}

QByteArray VelkFile::encodeList(const QList<VelkFile>& files)
{
    return encodeAll(files, [](auto& out, const VelkFile& f) {
        out.put("\"id\":\"");
        putUuid(out, f.id);
        out.put("\",\"path\":");
        putString(out, f.path);
    });
}

std::optional<QList<VelkFile>> VelkFile::decodeList(const QByteArray& json)
{
    return decodeAll<VelkFile>(json, kFileNames, [](Members<2>& m) -> std::optional<VelkFile> {
        const auto id = uuidFrom(m[0]);
        if (!id || m[1].kind != Member::text)
            return std::nullopt;
        return VelkFile{*id, std::move(m[1].string)};
    });
}

size_t qHash(const VelkFile& file, size_t seed) noexcept
{
    return qHashMulti(seed, file.id, file.path);
}

QByteArray VelkTask::encodeList(const QList<VelkTask>& tasks)
{
    return encodeAll(tasks, [](auto& out, const VelkTask& t) {
        out.put(t.done ? "\"done\":true,\"id\":\"" : "\"done\":false,\"id\":\"");
        putUuid(out, t.id);
        out.put("\",\"title\":");
        putString(out, t.title);
    });
}

std::optional<QList<VelkTask>> VelkTask::decodeList(const QByteArray& json)
{
    return decodeAll<VelkTask>(json, kTaskNames, [](Members<3>& m) -> std::optional<VelkTask> {
        const auto id = uuidFrom(m[0]);
        if (!id || m[1].kind != Member::text || m[2].kind != Member::flag)
            return std::nullopt;
        return VelkTask{*id, std::move(m[1].string), m[2].boolean};
    });
}

namespace {

struct TabInfo {
    const char* title;
    const char* symbol;
};

constexpr std::array<TabInfo, 10> kTabs{{
    {"Music", "music.note"},
    {"Shelf", "tray.full"},
    {"Clipboard", "doc.on.clipboard"},
    {"Notes", "note.text"},
    {"To-dos", "checkmark.circle"},
    {"Focus", "timer"},
    {"Calendar", "calendar"},
    {"Downloads", "arrow.down.circle"},
    {"Mirror", "camera"},
    {"Settings", "gearshape"},
}};

} // namespace

std::optional<VelkTab> VelkTab::fromRawValue(QStringView title)
{
    for (VelkTab tab : allCases())
        if (title == QLatin1String(kTabs[tab].title))
            return tab;
    return std::nullopt;
}

const std::array<VelkTab, 10>& VelkTab::allCases()
{
    static constexpr std::array<VelkTab, 10> all{media, shelf, clipboard, notes, tasks,
                                                  focus, calendar, downloads, mirror, settings};
    return all;
}

QString VelkTab::rawValue() const { return QString::fromLatin1(kTabs[case_].title); }
QString VelkTab::symbol() const { return QString::fromLatin1(kTabs[case_].symbol); }

size_t qHash(VelkTab tab, size_t seed) noexcept { return qHash(tab.rawValue(), seed); }
