#include "store/VelkRecords.h"

#include "platform/JsonCodec.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>

// The stored lists are written by hand, byte for byte as QJsonDocument's compact writer
// (plus "\/" for every slash) always wrote them, and read by a plain reader that knows
// only their shape; whatever it does not know goes to QJsonDocument, whose answer stands.
// Both are many times faster than building and walking QJsonArrays.

namespace {

namespace json = platform::json;

// --- writing ---

constexpr json::TextEscapes kEscapes{.slash = true, .byteOrderMark = false};

template <class Out>
void putUuid(Out& out, const QUuid& id)
{
    out.putHex(id.data1, 8, json::LetterCase::upper);
    out.put('-');
    out.putHex(id.data2, 4, json::LetterCase::upper);
    out.put('-');
    out.putHex(id.data3, 4, json::LetterCase::upper);
    out.put('-');
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            out.put('-');
        out.putHex(id.data4[i], 2, json::LetterCase::upper);
    }
}

// `putMembers(out, record)` puts them in the order QJsonObject always wrote them: sorted
// by name.
template <class Record, class PutMembers>
QByteArray encodeAll(const QList<Record>& records, PutMembers putMembers)
{
    return json::written([&](auto& out) {
        out.put('[');
        for (qsizetype i = 0; i < records.size(); ++i) {
            out.put(i == 0 ? "{" : ",{");
            putMembers(out, records[i]);
            out.put('}');
        }
        out.put(']');
    });
}

// --- reading ---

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
        if ((i == 8 || i == 13 || i == 18 || i == 23) ? c != '-' : json::hexDigitValue(c) < 0)
            return std::nullopt;
    }
    return QUuid::fromString(member.string);
}

// Reads an array of flat objects whose values are strings, true, false or null: the
// shape the lists are written in. It gives up (nothing) on all else, also where that is
// valid JSON: numbers, nested values, a byte-order mark before the array, and whatever
// the codec refuses in a string.
class PlainReader {
public:
    explicit PlainReader(const QByteArray& json) : in_(json) {}

    template <class Record, size_t N, class Make>
    std::optional<QList<Record>> read(const Names<N>& names, Make make)
    {
        QList<Record> records;
        // Kept from object to object, so a string that is not moved into a record (the
        // id's) keeps its buffer.
        Members<N> members;
        if (!in_.take('['))
            return std::nullopt;
        if (!in_.take(']')) {
            do {
                for (Member& member : members)
                    member.kind = Member::absent;
                if (!readObject(names, members))
                    return std::nullopt;
                auto record = make(members);
                if (!record)
                    return std::nullopt;
                records.append(std::move(*record));
            } while (in_.take(','));
            if (!in_.take(']'))
                return std::nullopt;
        }
        in_.skipSpace();
        if (!in_.atEnd())
            return std::nullopt;
        return records;
    }

private:
    // Duplicate names: the last value counts, as in QJsonObject.
    template <size_t N>
    bool readObject(const Names<N>& names, Members<N>& members)
    {
        if (!in_.take('{'))
            return false;
        if (in_.take('}'))
            return true;
        do {
            in_.skipSpace();
            if (!in_.readString(name_) || !in_.take(':'))
                return false;
            const auto slot = std::find(names.begin(), names.end(), QStringView(name_));
            if (!readValue(slot == names.end() ? ignored_ : members[slot - names.begin()]))
                return false;
        } while (in_.take(','));
        return in_.take('}');
    }

    bool readValue(Member& member)
    {
        in_.skipSpace();
        if (in_.at('"')) {
            member.kind = Member::text;
            return in_.readString(member.string);
        }
        const bool isTrue = in_.takeWord("true");
        if (isTrue || in_.takeWord("false")) {
            member.kind = Member::flag;
            member.boolean = isTrue;
            return true;
        }
        member.kind = Member::other;
        return in_.takeWord("null");
    }

    json::Reader in_;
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
        out.putString(f.path, kEscapes);
    });
}

std::optional<QList<VelkFile>> VelkFile::decodeList(const QByteArray& json)
{
    return decodeAll<VelkFile>(json, kFileNames, [](Members<2>& m) -> std::optional<VelkFile> {
        const auto uuid = uuidFrom(m[0]);
        if (!uuid || m[1].kind != Member::text)
            return std::nullopt;
        return VelkFile{*uuid, std::move(m[1].string)};
    });
}

size_t qHash(const VelkFile& file, size_t seed) noexcept { return qHashMulti(seed, file.id, file.path); }

QByteArray VelkTask::encodeList(const QList<VelkTask>& tasks)
{
    return encodeAll(tasks, [](auto& out, const VelkTask& t) {
        out.put(t.done ? "\"done\":true,\"id\":\"" : "\"done\":false,\"id\":\"");
        putUuid(out, t.id);
        out.put("\",\"title\":");
        out.putString(t.title, kEscapes);
    });
}

std::optional<QList<VelkTask>> VelkTask::decodeList(const QByteArray& json)
{
    return decodeAll<VelkTask>(json, kTaskNames, [](Members<3>& m) -> std::optional<VelkTask> {
        const auto uuid = uuidFrom(m[0]);
        if (!uuid || m[1].kind != Member::text || m[2].kind != Member::flag)
            return std::nullopt;
        return VelkTask{*uuid, std::move(m[1].string), m[2].boolean};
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
    static constexpr std::array<VelkTab, 10> all{media, shelf,    clipboard, notes,  tasks,
                                                 focus, calendar, downloads, mirror, settings};
    return all;
}

QString VelkTab::rawValue() const { return QString::fromLatin1(kTabs[case_].title); }
QString VelkTab::symbol() const { return QString::fromLatin1(kTabs[case_].symbol); }

size_t qHash(VelkTab tab, size_t seed) noexcept { return qHash(tab.rawValue(), seed); }
