#include "platform/linux/JsonFileDefaults.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::linux_::JsonFileDefaults;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(JsonFileDefaults, WritesTypedJsonAtOnceWithOwnerOnlyMode)
{
    TempFolder tmp;
    const QString path = tmp.file("velk/defaults.json");
    {
        JsonFileDefaults d(path);
        d.setBool("velk.hover", true);
        d.setInteger("velk.compactWidth", 240);
        d.setString("velk.note", "a/b");
        d.setData("velk.files", QByteArray("[]"));
        EXPECT_EQ(d.objectAsBool("velk.hover"), true); // visible to the next read
    }
    const QJsonObject o = QJsonDocument::fromJson(readAll(path)).object();
    EXPECT_EQ(o.value("velk.hover"), QJsonValue(true));
    EXPECT_EQ(o.value("velk.compactWidth"), QJsonValue(240));
    EXPECT_EQ(o.value("velk.note"), QJsonValue("a/b"));
    EXPECT_EQ(o.value("velk.files").toObject().value("data"), QJsonValue(QString::fromLatin1(QByteArray("[]").toBase64())));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    JsonFileDefaults again(path);
    EXPECT_EQ(again.objectAsInteger("velk.compactWidth"), 240);
    EXPECT_EQ(again.data("velk.files"), QByteArray("[]"));
    EXPECT_EQ(again.string("velk.note"), QStringLiteral("a/b"));
}

TEST(JsonFileDefaults, ReadsNumberKindsAndIgnoresOddShapesWithoutLosingThem)
{
    TempFolder tmp;
    const QString path = tmp.write("defaults.json",
                                   R"({"int": 240, "frac": 240.5, "list": [1, 2], "null": null,
                                       "badData": {"data": "***"}, "twoMembers": {"data": "", "x": 1}})");
    JsonFileDefaults d(path);
    EXPECT_EQ(d.objectAsInteger("int"), 240);
    EXPECT_EQ(d.objectAsInteger("frac"), std::nullopt);
    for (const char* key : {"list", "null", "badData", "twoMembers"})
        EXPECT_FALSE(d.value(key).has_value()) << key;

    d.setBool("velk.hover", false);
    const QJsonObject o = QJsonDocument::fromJson(readAll(path)).object();
    EXPECT_TRUE(o.value("list").isArray());
    EXPECT_TRUE(o.value("badData").isObject());
    EXPECT_EQ(o.value("velk.hover"), QJsonValue(false));
}

TEST(JsonFileDefaults, UnparsableFileIsKeptAsideAndStartsEmpty)
{
    for (const QByteArray& bad : {QByteArray("{\"velk.hover\": tr"), QByteArray("not json"), QByteArray("[1,2]")}) {
        TempFolder tmp;
        const QString path = tmp.write("defaults.json", bad);
        JsonFileDefaults d(path);
        EXPECT_FALSE(d.value("velk.hover").has_value());
        EXPECT_EQ(readAll(path + ".corrupt"), bad);
        d.setBool("velk.hover", true);
        EXPECT_EQ(readAll(path + ".corrupt"), bad);
        EXPECT_TRUE(QJsonDocument::fromJson(readAll(path)).isObject());
    }
}

TEST(JsonFileDefaults, UnreadableFileIsKeptAsideRatherThanOverwritten)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    TempFolder tmp;
    const QByteArray stored = R"({"velk.note": "a long note"})";
    const QString path = tmp.write("defaults.json", stored);
    QFile::setPermissions(path, {});
    JsonFileDefaults d(path);
    EXPECT_FALSE(d.value("velk.note").has_value());
    d.setBool("velk.hover", true);
    QFile::setPermissions(path + ".corrupt", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readAll(path + ".corrupt"), stored);
    EXPECT_EQ(JsonFileDefaults(path).objectAsBool("velk.hover"), true);
}

TEST(JsonFileDefaults, UnwritableFolderKeepsValuesInMemoryAndPersistsLater)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    TempFolder tmp;
    const QString folder = tmp.file("ro");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString path = folder + "/defaults.json";
    JsonFileDefaults d(path);
    d.setString("velk.note", "kept");
    EXPECT_EQ(d.string("velk.note"), QStringLiteral("kept"));
    EXPECT_FALSE(QFileInfo::exists(path));

    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    d.setBool("velk.hover", true);
    JsonFileDefaults reread(path);
    EXPECT_EQ(reread.string("velk.note"), QStringLiteral("kept"));
}

TEST(JsonFileDefaults, BlockedPathKeepsValuesInMemoryAndPersistsLater)
{
    // A plain file where the settings folder should be: no write can succeed, even as root.
    TempFolder tmp;
    const QString blocker = tmp.write("velk", "not a folder");
    const QString path = blocker + "/defaults.json";
    JsonFileDefaults d(path);
    d.setString("velk.note", "kept");
    EXPECT_EQ(d.string("velk.note"), QStringLiteral("kept"));

    QFile::remove(blocker);
    d.setBool("velk.hover", true);
    JsonFileDefaults reread(path);
    EXPECT_EQ(reread.string("velk.note"), QStringLiteral("kept"));
    EXPECT_EQ(reread.objectAsBool("velk.hover"), true);
}

TEST(JsonFileDefaults, StandardPathFollowsXdgConfigHome)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/xdg-test");
    EXPECT_EQ(JsonFileDefaults::standardPath(), QStringLiteral("/tmp/xdg-test/velk/defaults.json"));
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_TRUE(JsonFileDefaults::standardPath().endsWith("/.config/velk/defaults.json"));
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}
