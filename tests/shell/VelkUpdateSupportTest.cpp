#include "shell/VelkUpdateSupport.h"
#include "platform/BundleInfo.h"
#include "support/BuildPaths.h"

#include <QHash>
#include <gtest/gtest.h>

using platform::UpdaterController;

namespace {

class DictionaryBundleInfo final : public platform::BundleInfo {
public:
    QVariant object(const QString& key) const override { return entries.value(key); }
    QHash<QString, QVariant> entries;
};

class NullUpdater final : public UpdaterController {
public:
    void checkForUpdates() override {}
};

const QString goodFeed = QStringLiteral("https://updates.example.org/velk/appcast.xml");
const QByteArray keyBytes = QByteArray::fromHex("3b6a27bcceb6a42d62a3a8d02a6f0d73653215771de243a63ac048a18b59da29");
const QString goodKey = QString::fromLatin1(keyBytes.toBase64()); // 44 characters

DictionaryBundleInfo dictionary(const QVariant& feed, const QVariant& key)
{
    DictionaryBundleInfo info;
    if (feed.isValid())
        info.entries.insert(UpdaterController::feedUrlKey, feed);
    if (key.isValid())
        info.entries.insert(UpdaterController::publicKeyKey, key);
    return info;
}

struct Case {
    const char* name;
    QVariant feed;
    QVariant key;
    bool configured;
};

TEST(VelkUpdateSupport, IsConfiguredOnlyWithASecureFeedAndA32ByteKey)
{
    ASSERT_EQ(goodKey.size(), 44);
    const QString key31 = QString::fromLatin1(keyBytes.left(31).toBase64());
    const QString key33 = QString::fromLatin1((keyBytes + "x").toBase64());
    const Case cases[] = {
        {"https feed, 44-character key of 32 bytes", goodFeed, goodKey, true},
        {"scheme in capitals", QStringLiteral("HTTPS://updates.example.org/appcast.xml"), goodKey, true},
        {"feed with a port and query", QStringLiteral("https://updates.example.org:8443/a.xml?channel=stable"), goodKey,
         true},
        {"user name", QStringLiteral("https://velk@updates.example.org/appcast.xml"), goodKey, false},
        {"user and password", QStringLiteral("https://velk:secret@updates.example.org/appcast.xml"), goodKey, false},
        {"empty host", QStringLiteral("https:/velk/appcast.xml"), goodKey, false},
        {"empty authority", QStringLiteral("https:///velk/appcast.xml"), goodKey, false},
        {"plain http", QStringLiteral("http://updates.example.org/appcast.xml"), goodKey, false},
        {"no scheme", QStringLiteral("updates.example.org/appcast.xml"), goodKey, false},
        {"not a URL", QStringLiteral("https://updates example.org/appcast.xml"), goodKey, false},
        {"empty feed", QString(), goodKey, false},
        {"feed not text", QVariant(42), goodKey, false},
        {"key of 31 bytes", goodFeed, key31, false},
        {"key of 33 bytes", goodFeed, key33, false},
        {"line break inside the key", goodFeed, goodKey.left(20) + "\n" + goodKey.mid(20), false},
        {"line break after the key", goodFeed, goodKey + "\n", false},
        {"key not Base64", goodFeed, QStringLiteral("this is not Base64 text at all, not even!!"), false},
        {"key without its padding", goodFeed, goodKey.chopped(1), false},
        {"key not text", goodFeed, QVariant(keyBytes), false},
        {"key absent", goodFeed, QVariant(), false},
        {"feed absent", QVariant(), goodKey, false},
        {"both absent", QVariant(), QVariant(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VelkUpdateSupport::isConfigured(dictionary(c.feed, c.key)), c.configured) << c.name;
}

TEST(VelkUpdateSupport, MakesAControllerOnlyWhenConfigured)
{
    int made = 0;
    platform::UpdaterSettings given;
    const VelkUpdateSupport::ControllerFactory factory = [&](const platform::UpdaterSettings& settings) {
        ++made;
        given = settings;
        return std::make_shared<NullUpdater>();
    };

    EXPECT_EQ(VelkUpdateSupport::makeController(dictionary({}, {}), factory), nullptr);
    EXPECT_EQ(
        VelkUpdateSupport::makeController(dictionary(QStringLiteral("http://example.org/a.xml"), goodKey), factory),
        nullptr);
    EXPECT_EQ(made, 0);

    EXPECT_NE(VelkUpdateSupport::makeController(dictionary(goodFeed, goodKey), factory), nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(given.feed, QUrl(goodFeed));
    EXPECT_EQ(given.publicKey, keyBytes);
    ASSERT_TRUE(given.text);
    EXPECT_EQ(given.text(QStringLiteral("Download")), "Download");
}

// The build's dictionary holds what CMake was given, and nothing for an entry left empty,
// so a plain build has no updater.
TEST(VelkUpdateSupport, ReadsTheBuildConfiguration)
{
    const auto& info = platform::systemBundleInfo();
    const QString feed = QStringLiteral(VELK_CONFIGURED_FEED);
    const QString key = QStringLiteral(VELK_CONFIGURED_KEY);
    EXPECT_EQ(info.object(UpdaterController::feedUrlKey), feed.isEmpty() ? QVariant() : QVariant(feed));
    EXPECT_EQ(info.object(UpdaterController::publicKeyKey), key.isEmpty() ? QVariant() : QVariant(key));
    EXPECT_EQ(VelkUpdateSupport::isConfigured(), VelkUpdateSupport::isConfigured(dictionary(feed, key)));
    if (feed.isEmpty() || key.isEmpty()) {
        EXPECT_FALSE(VelkUpdateSupport::isConfigured());
        EXPECT_EQ(VelkUpdateSupport::makeController(), nullptr);
    }
}

} // namespace
