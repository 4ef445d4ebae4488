// The stored lists' JSON against QJsonDocument, which wrote and read them before:
// other versions of Velk and the users' files rely on those exact bytes and on what
// was accepted.
#include "store/VelkRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <array>
#include <gtest/gtest.h>
#include <random>
#include <tuple>

namespace {

// --- the former QJsonDocument-based writer and reader, as the oracle ---

QByteArray qtWrite(const QJsonArray& array)
{
    // Compact output: no white space between tokens.
    QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    // Gives the expected bytes each '/' as "\/". A UTF-8 continuation byte never equals '/', so
    // only real slashes change.
    bytes.replace('/', QByteArrayLiteral("\\/"));
    return bytes;
}

// Upper-case form without braces, 36 characters, such as "3F2A9C1E-0B4D-4E5F-8A6B-7C8D9E0F1A2B".
QString qtUuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// QJsonObject keeps its keys sorted, so the expected bytes list "id" before "path".
QByteArray qtEncode(const QList<VelkFile>& files)
{
    QJsonArray array;
    for (const VelkFile& f : files)
        array.append(QJsonObject{{QStringLiteral("id"), qtUuidText(f.id)}, {QStringLiteral("path"), f.path}});
    return qtWrite(array);
}

// With sorted keys the expected members come out as "done", "id", "title".
QByteArray qtEncode(const QList<VelkTask>& tasks)
{
    QJsonArray array;
    for (const VelkTask& t : tasks)
        array.append(QJsonObject{{QStringLiteral("id"), qtUuidText(t.id)},
                                 {QStringLiteral("title"), t.title},
                                 {QStringLiteral("done"), t.done}});
    return qtWrite(array);
}

// Accepts only a string holding exactly the 8-4-4-4-12 hex form, in either case. The anchored
// pattern rejects braces, a trailing line break or any other extra text, and values of any other
// kind fail.
std::optional<QUuid> qtUuid(const QJsonValue& value)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    if (!value.isString() || !form.match(value.toString()).hasMatch())
        return std::nullopt;
    return QUuid::fromString(value.toString());
}

// All or nothing: a parse error, a top level that is not an array, an element that is not an
// object, or one record that fails rejects the whole list. An empty array gives an empty list, not
// a failure.
template <class Record, class DecodeOne>
std::optional<QList<Record>> qtDecode(const QByteArray& json, DecodeOne decodeOne)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<Record> records;
    // Iterating a QJsonArray yields values, so element is taken by value.
    for (const QJsonValue element : doc.array()) {
        if (!element.isObject())
            return std::nullopt;
        auto record = decodeOne(element.toObject());
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

// Extra members are ignored, and a path that is null or of any other kind rejects the record.
std::optional<QList<VelkFile>> qtDecodeFiles(const QByteArray& json)
{
    return qtDecode<VelkFile>(json, [](const QJsonObject& o) -> std::optional<VelkFile> {
        const auto id = qtUuid(o.value(QStringLiteral("id")));
        const QJsonValue path = o.value(QStringLiteral("path"));
        if (!id || !path.isString())
            return std::nullopt;
        return VelkFile{*id, path.toString()};
    });
}

// done must be a JSON boolean: 1 or "true" reject the record.
std::optional<QList<VelkTask>> qtDecodeTasks(const QByteArray& json)
{
    return qtDecode<VelkTask>(json, [](const QJsonObject& o) -> std::optional<VelkTask> {
        const auto id = qtUuid(o.value(QStringLiteral("id")));
        const QJsonValue title = o.value(QStringLiteral("title"));
        const QJsonValue done = o.value(QStringLiteral("done"));
        if (!id || !title.isString() || !done.isBool())
            return std::nullopt;
        return VelkTask{*id, title.toString(), done.toBool()};
    });
}

// To-dos have no equality of their own.
using TaskFields = std::tuple<QUuid, QString, bool>;
// Turns tasks into tuples so they can be compared, keeping a failed decoding apart from an empty
// list.
std::optional<QList<TaskFields>> fields(const std::optional<QList<VelkTask>>& tasks)
{
    if (!tasks)
        return std::nullopt;
    QList<TaskFields> all;
    for (const VelkTask& t : *tasks)
        all.append({t.id, t.title, t.done});
    return all;
}

// Runs the same bytes through the file readers and the task readers, so each input checks both
// record kinds.
void expectSameDecoding(const QByteArray& json, const std::string& label)
{
    EXPECT_EQ(VelkFile::decodeList(json), qtDecodeFiles(json)) << label << ": " << json.toStdString();
    EXPECT_EQ(fields(VelkTask::decodeList(json)), fields(qtDecodeTasks(json))) << label << ": " << json.toStdString();
}

// --- inputs ---

QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar*>(list.begin()), qsizetype(list.size()));
}

// Texts that take every branch of the escaping and of UTF-8.
QStringList trickyTexts()
{
    // Every code point below 0x20, from U+0000 through U+001F.
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls.append(QChar(c));
    QString longMix;
    // 20,000 copies of 11 units give 220,000 units. Each copy's trailing 0xD800 is followed by the
    // next copy's 'a', and the last one ends the text.
    for (int i = 0; i < 20'000; ++i)
        longMix += units({u'a', u'/', u'"', u'\\', u'\n', 0x7F, 0xE9, 0x6771, 0xD83D, 0xDE00, 0xD800});
    return {
        QString(),
        QStringLiteral("/Users/a/Report.pdf"),
        QStringLiteral("\"quoted\" \\ back\\slash // and \b\f\n\r\t"),
        controls,
        units({0x7F, 0x80, 0xFF, 0x100, 0x7FF, 0x800, 0xFFFF, 0xFFFE, 0xFDD0, 0xFEFF, 0x2028, 0x2029}),
        units({0xD83D, 0xDE00, 0xDBFF, 0xDFFF, 0xD800, 0xDC00}), // pairs, first and last
        units({0xD800}),                                         // high surrogate at the end
        units({0xD800, u'a'}),                                   // high surrogate before a letter
        units({0xDC00, 0xD800}),                                 // low before high
        units({0xD800, 0xD800, 0xDC00}),                         // high, then a pair
        units({0xDFFF, u'x', 0xDBFF}),
        units({0, u'a', 0, 0}),
        QStringLiteral("Straße, 東京, مرحبا, \U0001F600"),
        longMix,
    };
}

// Random texts weighted towards what needs care, now and then very long.
QString randomText(std::mt19937& random)
{
    // Both bounds are inclusive.
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // About 2 texts in 100 are between 1,000 and 70,000 units long; the rest have 0 to 24.
    const int length = pick(0, 99) < 2 ? pick(1'000, 70'000) : pick(0, 24);
    QString text;
    while (text.size() < length) {
        switch (pick(0, 9)) {
        case 0: text += QChar(char16_t(pick(0, 0x1F))); break;
        // The index stays within 0..3, so the literal's terminating NUL is never picked.
        case 1: text += QChar(u"\"\\/\x7F"[pick(0, 3)]); break;
        case 2: text += QChar(char16_t(pick(0x80, 0x7FF))); break;
        case 3: text += QChar(char16_t(pick(0x800, 0xD7FF))); break;
        case 4: text += QChar(char16_t(pick(0xE000, 0xFFFF))); break;
        // The surrogate may happen to pair with its neighbour or stand alone.
        case 5: text += QChar(char16_t(pick(0xD800, 0xDFFF))); break; // a surrogate, paired or not
        // A code point above U+FFFF adds two units, so the text may end one unit past length.
        case 6: text += QString::fromUcs4(std::array{char32_t(pick(0x10000, 0x10FFFF))}.data(), 1); break;
        default: text += QChar(char16_t(pick(0x20, 0x7E))); break;
        }
    }
    return text;
}

// Any 128 random bits, with no version or variant set, so the writer must handle arbitrary id
// values.
QUuid randomUuid(std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray bytes(16, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(byte(random));
    return QUuid::fromRfc4122(bytes);
}

} // namespace

TEST(VelkRecordsJson, WritesWhatQJsonDocumentWrote)
{
    // A fixed seed makes every run build and check the same lists.
    std::mt19937 random(20240611);
    QList<QStringList> lists;
    // Each tricky text alone, then all of them in one list, then an empty list.
    for (const QString& text : trickyTexts())
        lists.append({text});
    lists.append(trickyTexts());
    lists.append(QStringList());
    // A few thousand random records, in lists of up to eight.
    for (int records = 0; records < 3'000;) {
        QStringList list;
        for (int n = std::uniform_int_distribution<int>(0, 8)(random); n > 0; --n, ++records)
            list.append(randomText(random));
        lists.append(list);
    }

    for (qsizetype i = 0; i < lists.size(); ++i) {
        QList<VelkFile> files;
        QList<VelkTask> tasks;
        for (const QString& text : lists[i]) {
            // The same text serves as the file's path and the task's title.
            files.append(VelkFile(randomUuid(random), text));
            tasks.append({randomUuid(random), text, random() % 2 == 0});
        }
        const QByteArray filesJson = VelkFile::encodeList(files);
        const QByteArray tasksJson = VelkTask::encodeList(tasks);
        // Comparing as std::string prints both byte sequences on a mismatch, and ASSERT stops at
        // the first list that differs.
        ASSERT_EQ(filesJson.toStdString(), qtEncode(files).toStdString()) << "list " << i;
        ASSERT_EQ(tasksJson.toStdString(), qtEncode(tasks).toStdString()) << "list " << i;
        // What is written reads back as it was, also by the former reader.
        ASSERT_EQ(VelkFile::decodeList(filesJson), files) << "list " << i;
        ASSERT_EQ(qtDecodeFiles(filesJson), files) << "list " << i;
        // Tasks are compared field by field through tuples.
        ASSERT_EQ(fields(VelkTask::decodeList(tasksJson)), fields(tasks)) << "list " << i;
    }
}

TEST(VelkRecordsJson, ReadsWhatQJsonDocumentRead)
{
    // Every object carries the members of both records, so both readers are compared on
    // the same bytes. ID stands for an upper-case id, LCID for a lower-case one.
    const QByteArray whole = R"({"id":"ID","path":"\/a","title":"t","done":false})";
    // Pairs of a label and the input bytes, run through both readers.
    const std::pair<const char*, QByteArray> cases[] = {
        {"plain", "[" + whole + "]"},
        {"two", "[" + whole + "," + whole + "]"},
        {"white space everywhere",
         " \t\r\n[ {\n \"id\" : \"LCID\" ,\t\"path\":\"/a\" , \"title\" : \"\" , \"done\" : true } ]\n "},
        {"members in another order", R"([{"done":true,"title":"t","path":"/a","id":"LCID"}])"},
        {"members of other names and kinds",
         R"([{"id":"ID","path":"p","title":"t","done":true,"n":-1.5e3,"z":null,"o":{"a":[1]},"a":[],"s":"x","b":false}])"},
        {"a later duplicate wins",
         R"([{"id":"LCID","id":"ID","path":"first","path":"p","title":"t","done":true,"done":false}])"},
        {"a later duplicate wins over another kind",
         R"([{"id":7,"id":"ID","path":null,"path":"p","title":"t","done":"no","done":false}])"},
        {"a later null", R"([{"id":"ID","path":"p","path":null,"title":"t","done":true}])"},
        {"a later duplicate of the wrong kind", R"([{"id":"ID","path":"p","title":"t","done":false,"done":0}])"},
        {"escaped names and id",
         R"([{"\u0069d":"\u0033F2A9C1E-0B4D-4E5F-8A6B-7C8D9E0F1A2B","p\u0061th":"p","title":"t","done":true}])"},
        {"every escape",
         R"([{"id":"ID","path":"\"\\\/\b\f\n\r\t\u00e9\u00E9\uD83D\uDE00\ud800\u0000","title":"t","done":true}])"},
        {"an escape JSON does not know", R"([{"id":"ID","path":"\a\'","title":"t","done":true}])"},
        {"a short \\u escape", R"([{"id":"ID","path":"\u12","title":"t","done":true}])"},
        {"a \\u escape that is not hex", R"([{"id":"ID","path":"\u12G4","title":"t","done":true}])"},
        {"a backslash at the very end", R"([{"id":"ID","path":"\)"},
        {"raw control characters", "[{\"id\":\"ID\",\"path\":\"a\x01\x1f\tb\",\"title\":\"t\",\"done\":true}]"},
        {"a raw NUL", QByteArray("[{\"id\":\"ID\",\"path\":\"a") + '\0' + "b\",\"title\":\"t\",\"done\":true}]"},
        {"a vertical tab between tokens", "[\v" + whole + "]"},
        {"a byte-order mark", "\xEF\xBB\xBF[" + whole + "]"},
        {"UTF-8 of every length and non-characters",
         "[{\"id\":\"ID\",\"path\":\"\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80\xEF\xBF\xBE\xEF\xBF\xBF\xF4\x8F\xBF\xBF\","
         "\"title\":\"t\",\"done\":true}]"},
        {"an overlong form", "[{\"id\":\"ID\",\"path\":\"\xC0\xAF\",\"title\":\"t\",\"done\":true}]"},
        {"an encoded surrogate", "[{\"id\":\"ID\",\"path\":\"\xED\xA0\x80\",\"title\":\"t\",\"done\":true}]"},
        {"past U+10FFFF", "[{\"id\":\"ID\",\"path\":\"\xF4\x90\x80\x80\",\"title\":\"t\",\"done\":true}]"},
        {"a cut sequence", "[{\"id\":\"ID\",\"path\":\"\xE6\x9D\",\"title\":\"t\",\"done\":true}]"},
        {"a stray continuation byte", "[{\"id\":\"ID\",\"path\":\"\x80\",\"title\":\"t\",\"done\":true}]"},
        {"a byte that is never UTF-8", "[{\"id\":\"ID\",\"path\":\"\xFF\",\"title\":\"t\",\"done\":true}]"},
        {"Latin-1 instead of UTF-8", "[{\"id\":\"ID\",\"path\":\"caf\xE9\",\"title\":\"t\",\"done\":true}]"},
        {"id one short", R"([{"id":"3F2A9C1E-0B4D-4E5F-8A6B-7C8D9E0F1A2","path":"p","title":"t","done":true}])"},
        {"id one long", R"([{"id":"3F2A9C1E-0B4D-4E5F-8A6B-7C8D9E0F1A2BC","path":"p","title":"t","done":true}])"},
        {"id in braces", R"([{"id":"{ID}","path":"p","title":"t","done":true}])"},
        {"id with a line break", R"([{"id":"ID\n","path":"p","title":"t","done":true}])"},
        {"id with a hyphen out of place",
         R"([{"id":"3F2A9C1E0-B4D-4E5F-8A6B-7C8D9E0F1A2B","path":"p","title":"t","done":true}])"},
        {"id with a letter past F",
         R"([{"id":"3F2A9C1E-0B4D-4E5F-8A6B-7C8D9E0F1A2G","path":"p","title":"t","done":true}])"},
        {"id with a full-width digit",
         "[{\"id\":\"\xEF\xBC\x93"
         "F2A9C1E-0B4D-4E5F-8A6B-7C8D9E0F1A2B\",\"path\":\"p\",\"title\":\"t\",\"done\":true}]"},
        {"id as a number", R"([{"id":3,"path":"p","title":"t","done":true}])"},
        {"path and title as null", R"([{"id":"ID","path":null,"title":null,"done":true}])"},
        {"done as text", R"([{"id":"ID","path":"p","title":"t","done":"true"}])"},
        {"done as a number", R"([{"id":"ID","path":"p","title":"t","done":1}])"},
        {"true with a capital", R"([{"id":"ID","path":"p","title":"t","done":True}])"},
        {"a word run on", R"([{"id":"ID","path":"p","title":"t","done":truex}])"},
        {"a member lacking", R"([{"id":"ID"}])"},
        {"an empty object", "[{}]"},
        {"an element that is not an object", "[" + whole + ",[]]"},
        {"empty arrays", " [ ] "},
        {"a trailing comma", "[" + whole + ",]"},
        {"a missing comma", "[" + whole + whole + "]"},
        {"a trailing comma in an object", R"([{"id":"ID","path":"p","title":"t","done":true,}])"},
        {"a missing colon", R"([{"id" "ID","path":"p","title":"t","done":true}])"},
        {"something after the array", "[" + whole + "]x"},
        {"a second array", "[][]"},
        {"an unterminated string", R"([{"id":"ID","path":"p)"},
        {"an unterminated array", "[" + whole},
        {"an object at the top", whole},
        {"a string at the top", "\"[]\""},
        {"nothing", ""},
        {"only white space", " \n"},
    };
    // The structured binding gives each case's label and bytes.
    for (const auto& [name, json] : cases) {
        QByteArray bytes = json;
        // "LCID" is replaced first because it contains "ID": done the other way round, it would
        // become "LC" followed by the upper-case id.
        bytes.replace("LCID", "3f2a9c1e-0b4d-4e5f-8a6b-7c8d9e0f1a2b")
            .replace("ID", "3F2A9C1E-0B4D-4E5F-8A6B-7C8D9E0F1A2B");
        expectSameDecoding(bytes, name);
    }
}

// Damaged copies of written lists: whatever a damage makes of them, the reader accepts
// and decodes exactly what QJsonDocument did.
TEST(VelkRecordsJson, ReadsDamagedListsAsQJsonDocumentDid)
{
    // A fixed seed keeps the damaged inputs the same on every run.
    std::mt19937 random(7);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // sizeof counts the terminating NUL, so the NUL byte is among those that can be put.
    static const char kBytes[] = " \t\n\v\"\\/,:{}[]utfnrlaeAE0-9x\x7F\x80\xBF\xC3\xE6\xED\xF0\xFF"; // and its NUL
    const QByteArray bytesToPut(kBytes, sizeof kBytes);
    for (int round = 0; round < 3'000; ++round) {
        QList<VelkFile> files;
        QList<VelkTask> tasks;
        for (int n = pick(1, 3); n > 0; --n) {
            // Keeps texts short so damage often hits the structure. Cutting at 12 units may also
            // split a surrogate pair.
            const QString text = randomText(random).left(12);
            files.append(VelkFile(randomUuid(random), text));
            tasks.append({randomUuid(random), text, pick(0, 1) == 1});
        }
        // Damages either a file list or a task list; both readers still see the same bytes.
        QByteArray json = pick(0, 1) ? VelkFile::encodeList(files) : VelkTask::encodeList(tasks);
        for (int damages = pick(1, 3); damages > 0; --damages) {
            // A written list with at least one record is far longer than three bytes, so json
            // never empties and the range stays valid.
            const int at = pick(0, int(json.size()) - 1);
            const char put = bytesToPut[pick(0, int(bytesToPut.size()) - 1)];
            // Each damage overwrites, inserts or removes one byte.
            switch (pick(0, 2)) {
            case 0: json[at] = put; break;
            case 1: json.insert(at, put); break;
            default: json.remove(at, 1); break;
            }
        }
        expectSameDecoding(json, "round " + std::to_string(round));
    }
}
