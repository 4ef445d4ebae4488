// The codec against Qt's own JSON reader and writer, which wrote and read both files
// before it: the bytes written and what is read must not change.
#include "platform/JsonCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace json = platform::json;

namespace {

QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar*>(list.begin()), qsizetype(list.size()));
}

// The one element of `[<bytes>]` as Qt's parser reads it, if it does.
std::optional<QJsonValue> qtElement(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + bytes + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

QByteArray written(const QString& text, json::TextEscapes escapes)
{
    json::SizeCounter counter;
    counter.putString(text, escapes);
    QByteArray out(counter.size() + 8, '#');
    json::Writer writer(out.data());
    writer.putString(text, escapes);
    EXPECT_EQ(writer.position() - out.constData(), counter.size()) << "the size counted is not the size written";
    out.truncate(counter.size());
    return out;
}

} // namespace

TEST(JsonCodec, WritesTextsAsQtsWriterButForItsOwnEscapes)
{
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    const QString texts[] = {
        QString(),
        QStringLiteral("/home/u/Report.pdf"),
        QStringLiteral("\"quoted\" \\ back\\slash // and \b\f\n\r\t"),
        controls,
        units({0x7F, 0x80, 0xFF, 0x100, 0x7FF, 0x800, 0xFFFF, 0xFFFE, 0x2028}),
        units({0xFEFF, u'a', 0xFEFF}),
        units({0xD83D, 0xDE00, 0xDBFF, 0xDFFF}),                       // pairs
        units({0xD800}),                                               // a high half at the end
        units({0xDC00, 0xD800, u'a', 0xD800, 0xD800, 0xDC00, 0xDFFF}), // halves out of place
        QStringLiteral("Straße, 東京, مرحبا, \U0001F600"),
    };
    for (const QString& text : texts) {
        QByteArray qt = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        qt = qt.mid(1, qt.size() - 2);
        EXPECT_EQ(written(text, {.slash = true, .byteOrderMark = false}), QByteArray(qt).replace("/", "\\/"));
        const QByteArray markEscaped = written(text, {.slash = false, .byteOrderMark = true});
        EXPECT_EQ(markEscaped, QByteArray(qt).replace("\xEF\xBB\xBF", "\\ufeff"));
        // Read back the same by the codec, and by Qt where Qt keeps the text whole.
        QString again;
        EXPECT_TRUE(json::Reader(markEscaped).readString(again));
        EXPECT_EQ(again, text);
        EXPECT_EQ(qtElement(markEscaped).value_or(QJsonValue()).toString(), text);
    }
}

TEST(JsonCodec, ReadsStringsAsQtsParser)
{
    const QByteArray strings[] = {
        R"("")",
        R"("plain")",
        R"("q\"b\\s\/\b\f\n\r\t\u00e9\u00E9\u6771\ud83d\ude00 end")",
        R"("\ud83d")",
        R"("\ude00x")",
        R"("\ud83d\u0041")",
        R"("\u0000")",
        R"("\u12")",
        R"("\u12G4")",
        R"("\x")",
        R"("\a\'")",
        R"("\")",
        R"("open)",
        "\"\xc3\xa9 \xe6\x9d\xb1 \xf0\x9f\x98\x80 \xef\xbf\xbe \xf4\x8f\xbf\xbf\"",
        "\"\xef\xbb\xbfopens\"",
        "\"\xef\xbb\xbfopens, then \\n\"",
        "\"in the \xef\xbb\xbf middle\"",
        "\"\xff\"",
        "\"\x80\"",
        "\"caf\xe9\"",
        "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xe6\x9d\"",
        "\"raw\ttab\"",
        "\"raw\x01\"",
        QByteArray("\"a\0b\"", 5),
    };
    // What the codec refuses its callers hand to Qt's parser, so it may refuse more than
    // Qt does, but never read differently; every string Velk writes it reads itself.
    for (qsizetype i = 0; i < qsizetype(std::size(strings)); ++i) {
        const QByteArray& string = strings[i];
        json::Reader reader(string);
        QString text;
        const bool read = reader.readString(text, json::Reader::OpeningMark::dropAsQt);
        const auto qt = qtElement(string);
        if (i < 7 || (i >= 13 && i <= 16))
            EXPECT_TRUE(read) << string.toStdString();
        if (read) {
            ASSERT_TRUE(qt.has_value()) << string.toStdString();
            EXPECT_EQ(text, qt->toString()) << string.toStdString();
            EXPECT_TRUE(reader.atEnd()) << string.toStdString();
        }
    }
    // Kept where the caller asks, and so read back as written.
    QString text;
    EXPECT_TRUE(json::Reader("\"\xef\xbb\xbfopens\"").readString(text));
    EXPECT_EQ(text, units({0xFEFF, u'o', u'p', u'e', u'n', u's'}));
}

TEST(JsonCodec, ReadsPlainIntegersAndRefusesOtherNumbers)
{
    const std::pair<QByteArray, std::optional<qint64>> cases[] = {
        {"0", 0},
        {"-0", 0},
        {"240", 240},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"01", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"+1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [bytes, expected] : cases) {
        json::Reader reader(bytes);
        EXPECT_EQ(reader.readInteger(), expected) << bytes.toStdString();
        EXPECT_EQ(reader.atEnd(), expected.has_value() || bytes.isEmpty()) << bytes.toStdString();
    }
}
