/*
 * Tests the Linux update path: parsing dotted version numbers, reading an RSS feed into update
 * items, picking the newest item, and checking a base64 signature of downloaded bytes against a
 * public key. The feed cases build their documents with rss(), so each case supplies only item
 * markup. parseUpdateFeed returns an empty optional for text it cannot read and a possibly empty
 * list for a readable feed; newestUpdateItem then chooses among that list by parsed version.
 */
#include "platform/linux/updates/UpdateFeed.h"
#include "platform/linux/updates/UpdateSignature.h"
#include "support/TestCrypto.h"

#include <gtest/gtest.h>

using platform::linux_::newestUpdateItem;
using platform::linux_::parseUpdateFeed;
using platform::linux_::UpdateVersion;
using platform::linux_::verifyUpdateSignature;

namespace {

// Returns the optional itself so the rejection loop can test for its absence; the comparisons
// dereference it, so each of their inputs must parse.
std::optional<UpdateVersion> v(const char* text) { return UpdateVersion::parse(QString::fromUtf8(text)); }

TEST(UpdateVersion, ComparesNumericallyPartByPart)
{
    // Parts compare as numbers rather than text, so 10 beats 9. Missing trailing parts count as
    // zero, so 1.0 equals 1, and surrounding spaces are ignored.
    EXPECT_GT(*v("1.10"), *v("1.9"));
    EXPECT_GT(*v("2"), *v("1.99.99"));
    EXPECT_GT(*v("1.0.1"), *v("1"));
    EXPECT_EQ(*v("1.0"), *v("1"));
    EXPECT_EQ(*v(" 1.2 "), *v("1.2.0.0"));
    EXPECT_LT(*v("0.9"), *v("0.10"));
    // Each text is rejected for its own reason: empty text, an empty part, a letter, a prefix, a
    // sign, a comma separator, or a part too large for a 64-bit integer.
    for (const char* bad : {"", "1..2", "1.2b", "v1", "-1", "1.", ".1", "1,2", "99999999999999999999"})
        EXPECT_FALSE(v(bad)) << bad;
}

// Wraps item markup in a minimal RSS 2.0 channel that also declares the v prefix used by the
// prefixed enclosure attributes.
QByteArray rss(const QByteArray& items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:v=\"urn:example\"><channel><title>Velk</title>" + items +
           "</channel></rss>";
}

TEST(UpdateFeed, ReadsUsableItemsAndSkipsIncompleteOnes)
{
    // An item is kept only if its enclosure has a url, a version that parses and a signature;
    // version and signature may be plain or v-prefixed attributes. Here five of the seven items
    // lack one of these and are dropped.
    const auto items = parseUpdateFeed(
        rss("<item><title>One</title><description>  First &amp; best  </description>"
            "<enclosure url=\"https://example.org/velk-1.0.tar.gz\" length=\"12\" version=\"1.0\" "
            "signature=\"c2ln\"/></item>"
            "<item><title>Prefixed</title>"
            "<enclosure url=\"https://example.org/velk-1.1.tar.gz\" v:version=\"1.1\" v:signature=\"c2ln\"/></item>"
            "<item><title>No version</title><enclosure url=\"https://example.org/a\" signature=\"c2ln\"/></item>"
            "<item><title>Bad version</title><enclosure url=\"https://example.org/b\" version=\"1.2-beta\" "
            "signature=\"c2ln\"/></item>"
            "<item><title>No signature</title><enclosure url=\"https://example.org/c\" version=\"1.3\"/></item>"
            "<item><title>No url</title><enclosure version=\"1.4\" signature=\"c2ln\"/></item>"
            "<item><title>No enclosure</title><description>5.0</description></item>"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2);
    const auto& first = items->at(0);
    EXPECT_EQ(first.title, "One");
    // The entity is decoded and the spaces around the description are trimmed.
    EXPECT_EQ(first.releaseNotes, "First & best");
    EXPECT_EQ(first.url, QUrl("https://example.org/velk-1.0.tar.gz"));
    EXPECT_EQ(first.versionText, "1.0");
    EXPECT_EQ(first.signature, "c2ln");
    EXPECT_EQ(first.length, 12);
    EXPECT_EQ(items->at(1).versionText, "1.1");
    // An enclosure without a length attribute reads as -1.
    EXPECT_EQ(items->at(1).length, -1);
}

TEST(UpdateFeed, NewestIsTheHighestVersionWhateverTheOrder)
{
    const auto items =
        parseUpdateFeed(rss("<item><enclosure url=\"https://e.org/9\" version=\"1.9\" signature=\"YQ==\"/></item>"
                            "<item><enclosure url=\"https://e.org/10\" version=\"1.10\" signature=\"YQ==\"/></item>"
                            "<item><enclosure url=\"https://e.org/10b\" version=\"1.10.0\" signature=\"YQ==\"/></item>"
                            "<item><enclosure url=\"https://e.org/2\" version=\"1.2\" signature=\"YQ==\"/></item>"));
    ASSERT_TRUE(items);
    const auto newest = newestUpdateItem(*items);
    ASSERT_TRUE(newest);
    // 1.10 and 1.10.0 are equal versions and both beat 1.9 numerically; of the two equal ones, the
    // one earlier in the feed wins.
    EXPECT_EQ(newest->url, QUrl("https://e.org/10")); // the first of equal versions
    // An empty list gives no newest item rather than failing.
    EXPECT_FALSE(newestUpdateItem({}));
}

TEST(UpdateFeed, TextThatIsNotAnRssDocumentIsUnreadable)
{
    // JSON, empty text, an HTML page, a feed cut short by ten bytes and one with an unclosed item
    // all read as unreadable.
    for (const QByteArray& bad :
         {QByteArray("{\"version\": \"2.0\"}"), QByteArray(""), QByteArray("<html><body>Not found</body></html>"),
          rss("<item><enclosure url=\"https://e.org/x\" version=\"2\" signature=\"YQ==\"/></item>").chopped(10),
          QByteArray("<rss><channel><item></channel></rss>")})
        EXPECT_FALSE(parseUpdateFeed(bad)) << bad.constData();
    // A well-formed channel without items is readable and gives an empty list, unlike the
    // unreadable cases above.
    const auto empty = parseUpdateFeed(rss(""));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(UpdateSignature, AcceptsOnlyTheKeysSignatureOfTheseBytes)
{
    TestSigningKey key;
    TestSigningKey other;
    const QByteArray file = "release bytes";
    // The signature travels as the base64 of the raw signature bytes.
    const QByteArray signature = key.sign(file).toBase64();
    EXPECT_TRUE(verifyUpdateSignature(key.publicKey(), signature, file));
    // Changing one byte of the file or using another key must each fail verification.
    EXPECT_FALSE(verifyUpdateSignature(key.publicKey(), signature, file + "!"));
    EXPECT_FALSE(verifyUpdateSignature(other.publicKey(), signature, file));
    // A shortened key, a line break inside the base64, a shortened signature and text that is not
    // base64 are each refused rather than tolerated.
    EXPECT_FALSE(verifyUpdateSignature(key.publicKey().left(31), signature, file));
    EXPECT_FALSE(verifyUpdateSignature(key.publicKey(), signature.left(40) + "\n" + signature.mid(40), file));
    EXPECT_FALSE(verifyUpdateSignature(key.publicKey(), key.sign(file).left(63).toBase64(), file));
    EXPECT_FALSE(verifyUpdateSignature(key.publicKey(), "not base64 at all", file));
}

} // namespace
