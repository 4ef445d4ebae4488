/*
 * Tests the JSON form of the VelkFile and VelkTask lists, along with VelkFile equality, hashing,
 * name and url, and the raw values and order of VelkTab. Encoding is checked by exact bytes.
 * Decoding is checked for tolerance of spelling and for rejecting a list outright when any part is
 * malformed.
 */
#include "store/VelkRecords.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// The key order inside the object is not fixed, so either order passes. The id must come out
// upper-case and every slash in the path must be written as \/.
TEST(VelkFile, EncodesCompactWithUpperCaseIdAndEscapedSlashes)
{
    const QUuid id = QUuid::fromString(QStringLiteral("3f2a9c1e-0b4d-4e5f-8a6b-7c8d9e0f1a2b"));
    const QByteArray json = VelkFile::encodeList({VelkFile{id, QStringLiteral("/Users/a/Report.pdf")}});
    const QByteArray expectedId = "\"id\":\"3F2A9C1E-0B4D-4E5F-8A6B-7C8D9E0F1A2B\"";
    const QByteArray expectedPath = "\"path\":\"\\/Users\\/a\\/Report.pdf\"";
    EXPECT_TRUE(json == "[{" + expectedId + "," + expectedPath + "}]" ||
                json == "[{" + expectedPath + "," + expectedId + "}]")
        << json.constData();
}

TEST(VelkFile, RoundTripsLowerCaseIdsAndAwkwardPaths)
{
    // The stored text mixes a lower-case id, escaped quotes, a backslash, an escaped and a plain
    // slash, a non-ASCII letter and an unknown key "extra". Decoding must accept all of them and
    // ignore the unknown key.
    const QByteArray stored =
        R"([{"path":"/tmp/a \"quoted\" \\ back\/slash/ü","id":"3f2a9c1e-0b4d-4e5f-8a6b-7c8d9e0f1a2b","extra":1}])";
    const auto files = VelkFile::decodeList(stored);
    ASSERT_TRUE(files.has_value());
    ASSERT_EQ(files->size(), 1);
    EXPECT_EQ(files->at(0).path, QStringLiteral("/tmp/a \"quoted\" \\ back/slash/ü"));
    const QByteArray rewritten = VelkFile::encodeList(*files);
    // Re-encoding upper-cases an id that was stored in lower case.
    EXPECT_TRUE(rewritten.contains("3F2A9C1E-0B4D-4E5F-8A6B-7C8D9E0F1A2B"));
    EXPECT_EQ(VelkFile::decodeList(rewritten)->at(0).path, files->at(0).path);
}

namespace {
// Puts one fixed upper-case id in place of the placeholder ID, so each case below differs only in
// the one field it breaks.
QByteArray withId(QByteArray json) { return json.replace("ID", "3F2A9C1E-0B4D-4E5F-8A6B-7C8D9E0F1A2B"); }
} // namespace

TEST(VelkRecordsJson, AnyBadElementFailsTheWholeList)
{
    const struct {
        const char* name;
        QByteArray json;
    } fileCases[] = {
        {"missing path", withId(R"([{"id":"ID"}])")},
        {"path not a string", withId(R"([{"id":"ID","path":7}])")},
        {"braced id", withId(R"([{"id":"{ID}","path":"/a"}])")},
        {"short id", R"([{"id":"3F2A9C1E-0B4D","path":"/a"}])"},
        {"id with a trailing line break", withId(R"([{"id":"ID\n","path":"/a"}])")},
        {"id not a string", R"([{"id":5,"path":"/a"}])"},
        {"element not an object", R"([["/a"]])"},
        {"not an array", R"({"id":"x"})"},
        {"not JSON", "[{"},
        {"empty data", ""},
    };
    // Each case on its own must make decodeList return an empty optional rather than a shorter
    // list. The case name is printed for any case that decodes.
    for (const auto& c : fileCases)
        EXPECT_FALSE(VelkFile::decodeList(c.json).has_value()) << c.name;

    // Only the second task lacks done, yet the whole list is rejected.
    const QByteArray secondLacksDone = withId(R"([{"id":"ID","title":"a","done":true},{"id":"ID","title":"b"}])");
    EXPECT_FALSE(VelkTask::decodeList(secondLacksDone).has_value());
    // done must be a JSON boolean, so 1 is not read as true.
    const QByteArray doneAsNumber = withId(R"([{"id":"ID","title":"a","done":1}])");
    EXPECT_FALSE(VelkTask::decodeList(doneAsNumber).has_value());
}

TEST(VelkRecordsJson, EmptyArrayIsAnEmptyList)
{
    // An empty array is a present but empty list, unlike the failed decodes above. value() would
    // throw if it were absent.
    EXPECT_EQ(VelkFile::decodeList("[]").value().size(), 0);
    EXPECT_EQ(VelkTask::decodeList("[]").value().size(), 0);
    // Encoding no tasks gives exactly the two bytes [].
    EXPECT_EQ(VelkTask::encodeList({}), QByteArray("[]"));
}

// Order, ids, titles and both done states survive one encode and decode.
TEST(VelkTask, RoundTrips)
{
    QList<VelkTask> tasks;
    tasks.append(VelkTask{QUuid::createUuid(), QStringLiteral("Buy milk"), false});
    tasks.append(VelkTask{QUuid::createUuid(), QStringLiteral("Ship it / now"), true});
    const auto back = VelkTask::decodeList(VelkTask::encodeList(tasks));
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back->at(i).id, tasks[i].id);
        EXPECT_EQ(back->at(i).title, tasks[i].title);
        EXPECT_EQ(back->at(i).done, tasks[i].done);
    }
}

// Equality needs both id and path to match, and for these values a change in either one changes
// the hash.
TEST(VelkFile, EqualityNeedsIdAndPathAndNameIgnoresTrailingSlash)
{
    const QUuid a = QUuid::createUuid();
    EXPECT_FALSE((VelkFile{a, "/x"} == VelkFile{a, "/y"}));
    EXPECT_FALSE((VelkFile{a, "/x"} == VelkFile{QUuid::createUuid(), "/x"}));
    EXPECT_TRUE((VelkFile{a, "/x"} == VelkFile{a, "/x"}));
    // The hash takes in both members.
    EXPECT_NE(qHash(VelkFile(a, "/x")), qHash(VelkFile(a, "/y")));
    EXPECT_NE(qHash(VelkFile(a, "/x")), qHash(VelkFile(QUuid::createUuid(), "/x")));

    // name is the last path component, with a trailing slash ignored: "/Users/a/Projects/" gives
    // "Projects".
    EXPECT_EQ(VelkFile(a, "/Users/a/Projects/").name(), QStringLiteral("Projects"));
    EXPECT_EQ(VelkFile(a, "/Users/a/Report.pdf").name(), QStringLiteral("Report.pdf"));
    EXPECT_EQ(VelkFile(a, "/Users/a/Report.pdf").url(), QUrl::fromLocalFile("/Users/a/Report.pdf"));
    // # and ? stay part of the file name rather than being read as a fragment or query.
    EXPECT_TRUE(VelkFile(a, "/tmp/a#b?.txt").url().isLocalFile());
    EXPECT_EQ(VelkFile(a, "/tmp/a#b?.txt").url().toLocalFile(), QStringLiteral("/tmp/a#b?.txt"));
}

TEST(VelkTab, RawValuesOrderAndSymbols)
{
    // Raw values differ from case names ("To-dos" gives tasks, "Music" gives media), and matching
    // is exact: a different case or a trailing space finds nothing.
    EXPECT_EQ(VelkTab::fromRawValue(u"To-dos"), VelkTab(VelkTab::tasks));
    EXPECT_EQ(VelkTab::fromRawValue(u"Music"), VelkTab(VelkTab::media));
    EXPECT_FALSE(VelkTab::fromRawValue(u"to-dos").has_value());
    EXPECT_FALSE(VelkTab::fromRawValue(u"Music ").has_value());

    const auto& all = VelkTab::allCases();
    // allCases holds ten tabs, from media first to settings last.
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all.front(), VelkTab::media);
    EXPECT_EQ(all.back(), VelkTab::settings);
    EXPECT_EQ(VelkTab(VelkTab::shelf).symbol(), QStringLiteral("tray.full"));
    EXPECT_EQ(VelkTab(VelkTab::settings).id(), QStringLiteral("Settings"));
    // Every tab maps back to itself through its raw value.
    for (VelkTab tab : all)
        EXPECT_EQ(VelkTab::fromRawValue(tab.rawValue()), tab);
}
