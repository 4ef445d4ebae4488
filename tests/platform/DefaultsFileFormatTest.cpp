/*
 * Holds the defaults file format to two rules: its own parser must agree with the Qt-based parser
 * on every input, accepted or refused, and serialise must write text that both parsers read back
 * unchanged, laid out as Qt's indented JSON. Each parse gives either Contents, with typed values
 * and foreign members, or a refusal message.
 */
#include "platform/linux/DefaultsFileFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace format = platform::linux_::defaults_file;
using platform::DefaultsValue;

namespace {

// The same outcome: both refuse the file, or both read the same members.
testing::AssertionResult sameOutcome(const std::variant<format::Contents, QString>& a,
                                     const std::variant<format::Contents, QString>& b)
{
    // A differing index means one parser accepted the file and the other refused it. Only once the
    // indexes match can both be read as the same alternative.
    if (a.index() != b.index())
        return testing::AssertionFailure() << "one reads the file, the other refuses it";
    // Two refusals must give the same reason text; failing in both is not enough.
    if (const auto* refused = std::get_if<QString>(&a))
        return *refused == std::get<QString>(b) ? testing::AssertionSuccess()
                                                : testing::AssertionFailure() << "different reasons";
    const auto& x = std::get<format::Contents>(a);
    const auto& y = std::get<format::Contents>(b);
    if (x.values != y.values)
        return testing::AssertionFailure() << "typed members differ";
    if (x.foreign != y.foreign)
        return testing::AssertionFailure() << "other members differ";
    return testing::AssertionSuccess();
}

} // namespace

TEST(DefaultsFileFormat, ReadsEveryFileAsQtsParserDoes)
{
    // The inputs cover whitespace and line endings, escapes, raw bytes inside strings, control
    // characters, numbers at and past the qint64 limits (9223372036854775807 is the largest, the
    // next one overflows) and 1e400 beyond double, misspelt literals, objects with a data member,
    // brackets inside strings, duplicate keys, non-object tops, syntax errors and a trailing NUL
    // byte.
    const QByteArray files[] = {
        "{}",
        " \r\n\t{ }\n",
        "{\r\n\t\"a\"\t:\r\n1\n}",
        R"({"velk.hover": true, "velk.clipboard": false, "velk.compactWidth": 240, "velk.note": "a note",
            "velk.files": {"data": "W10="}})",
        R"({"a": "q\"b\\s\/\b\f\n\r\t\u00e9\u6771\ud83d\ude00 end"})",
        R"({"a": "\ud83d"})",
        R"({"a": "\ude00x"})",
        R"({"a": "\ud83d\u0041"})",
        R"({"a": "\u12"})",
        R"({"a": "\x"})",
        "{\"a\": \"\xc3\xa9 \xe6\x9d\xb1 \xf0\x9f\x98\x80\"}",
        "{\"a\": \"\xff\"}",
        "{\"a\": \"\xc0\xaf\"}",
        "{\"a\": \"\xed\xa0\x80\"}",
        "{\"a\": \"\xe6\x9d\"}",
        "{\"a\": \"\xef\xbb\xbfx\", \"b\": \"\\n\xef\xbb\xbf\"}",
        "{\"a\": \"\xef\xbb\xbfx\\n\"}",
        "\xef\xbb\xbf{\"a\": 1}",
        "{\"a\": \"raw\ttab\"}",
        "{\"a\": \"raw\x01\"}",
        R"({"a": 0, "b": -0, "c": 9223372036854775807, "d": 9223372036854775808, "e": -9223372036854775808,
            "f": 1.5, "g": 1e3, "h": 300.0, "i": -1E-2, "j": 1e400})",
        R"({"a": 01})",
        R"({"a": -})",
        R"({"a": 1.})",
        R"({"a": .5})",
        R"({"a": +1})",
        R"({"a": 1 2})",
        R"({"a": true, "b": false, "c": null})",
        R"({"a": tru})",
        R"({"a": truex})",
        R"({"a": True})",
        R"({"a": {"data": "AAE="}, "b": {"data": "***"}, "c": {"data": "AA\/E="}, "d": { "data" : "" },
            "e": {"data": "AAE=", "x": 1}, "f": {"data": 5}, "g": {}, "h": {"data": "AA E="}})",
        R"({"a": [1, {"b": "]"}, "}"], "b": {"x": {"y": [null, "\""]}}})",
        R"({"a": 1, "a": "two"})",
        R"({"a": [1], "a": 2})",
        R"({"a": 2, "a": [1]})",
        "{\"\xef\xbb\xbf"
        "a\": 1, \"a\": 2}",
        "",
        "[]",
        "[1,2]",
        "\"x\"",
        "null",
        R"({"a": 1,})",
        R"({"a" 1})",
        R"({"a": 1} x)",
        R"({"a": "open})",
        R"({a: 1})",
        R"({"a": 1 "b": 2})",
        R"({"a":})",
        R"({"a": [1,]})",
        R"({"a": [})",
        R"({"a": {"data": "AAE="})",
        QByteArray("{\"a\": 1}\0", 9),
    };
    // Only agreement is checked here, not what either parser makes of the file; a failure prints
    // the file.
    for (const QByteArray& file : files)
        EXPECT_TRUE(sameOutcome(format::parse(file), format::parseWithQt(file))) << file.toStdString();
}

TEST(DefaultsFileFormat, WritesWhatReadsBackTheSame)
{
    // Every character below 0x20 goes into one text, and all 256 byte values into byte data, so
    // each escape and each base64 symbol is written at least once.
    QString everyControl;
    for (char16_t c = 0; c < 0x20; ++c)
        everyControl += QChar(c);
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    // Quotes in a key, the qint64 minimum, 0.1 (which has no exact binary form), an empty string
    // and unpaired surrogate halves must all survive a write and both reads.
    QHash<QString, DefaultsValue> values{
        {"text", QStringLiteral("q\" b\\ / \x7f é 東 😀 ") + everyControl},
        {"key \"quoted\"", true},
        {"no", false},
        {"int", qint64(-9223372036854775807LL - 1)},
        {"fraction", 0.1},
        {"data", QByteArray("\x00\x01\xff", 3)},
        {"empty", QString()},
        // halves of surrogate pairs, as a broken paste leaves them, next to a whole pair
        {"mark", QString(QChar(0xfeff)) + QStringLiteral("opens this")},
        {"halves", QString(QChar(0xde00)) + u'a' + QChar(0xd83d) + QStringLiteral("b 😀 ") + QChar(0xd83d)},
    };
    // Lengths 250 to 255 leave remainders 1, 2, 0, 1, 2, 0 when divided by 3, so the base64 ends
    // in two, one or no padding characters.
    for (int length = 0; length < 6; ++length) // every padding of base64
        values.insert(QStringLiteral("data%1").arg(length), everyByte.right(250 + length));
    // Foreign members are JSON the format does not type, here a mixed array and a null, and they
    // are passed through as a QJsonObject.
    const QJsonObject foreign{{"list", QJsonArray{1, "two", QJsonValue()}}, {"null", QJsonValue()}};
    const QByteArray file = format::serialise(values, foreign);
    for (const auto& read : {format::parse(file), format::parseWithQt(file)}) {
        const auto* contents = std::get_if<format::Contents>(&read);
        // An ASSERT stops this test at the first parser that refuses the written file, before
        // contents is dereferenced.
        ASSERT_NE(contents, nullptr) << file.toStdString();
        EXPECT_EQ(contents->values, values);
        EXPECT_EQ(contents->foreign, foreign);
    }
}

// Other versions of Velk and people's own tools read the file: it is Qt's indented
// form, keys sorted, with only the mark that opens a text escaped.
TEST(DefaultsFileFormat, WritesQtsIndentedForm)
{
    // The texts cover escapes, the mark at the start, unpaired surrogate halves around a letter,
    // and an empty string.
    const QString texts[] = {
        QStringLiteral("a note / with \"quotes\", \\ and\n\t\x01 é 東 😀"),
        QString(QChar(0xfeff)) + QStringLiteral("opens this"),
        QString(QChar(0xd83d)) + u'a' + QChar(0xde00),
        QString(),
    };
    QHash<QString, DefaultsValue> values{
        {"velk.hover", true},         {"velk.clipboard", false}, {"velk.compactWidth", qint64(240)},
        {"velk.closeDelay", 5.75},    {"velk.tiny", 1e-300},     {"velk.files", QByteArray("[{\"id\":\"x\"}]")},
        {"velk.empty", QByteArray()},
    };
    // The expected object uses Qt's own types. Byte data becomes an object whose data member is
    // the base64 text, and empty bytes become an empty data string.
    QJsonObject qt{
        {"velk.hover", true},
        {"velk.clipboard", false},
        {"velk.compactWidth", 240},
        {"velk.closeDelay", 5.75},
        {"velk.tiny", 1e-300},
        {"velk.files", QJsonObject{{"data", QString::fromLatin1(QByteArray("[{\"id\":\"x\"}]").toBase64())}}},
        {"velk.empty", QJsonObject{{"data", QString()}}}};
    for (int i = 0; i < int(std::size(texts)); ++i) {
        values.insert(QStringLiteral("velk.text%1").arg(i), texts[i]);
        qt.insert(QStringLiteral("velk.text%1").arg(i), texts[i]);
    }
    // Other members are written compact, as they were: only a lone value is Qt's form too.
    const QJsonObject foreign{{"velk.gone", QJsonValue()}};
    // Foreign members are merged into the expected object so that Qt sorts them among the typed
    // keys.
    for (auto it = foreign.begin(); it != foreign.end(); ++it)
        qt.insert(it.key(), it.value());
    EXPECT_EQ(format::serialise(values, foreign).toStdString(),
              QJsonDocument(qt).toJson(QJsonDocument::Indented).replace("\xEF\xBB\xBF", "\\ufeff").toStdString());
    EXPECT_EQ(format::serialise({}, {}), "{}\n"); // where Qt would break the line
}
