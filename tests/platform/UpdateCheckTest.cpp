/*
 * Tests the Linux update check against a loopback HTTPS server whose certificate comes from a test
 * authority passed only through the options. UpdateCheck fetches an RSS feed and picks the newest
 * item by version number, then compares it with the running version. On request it downloads the
 * enclosure, verifies its signature against the given public key and saves it in the downloads
 * folder without overwriting an existing file. The fixture publishes a feed and the release bytes,
 * and each test calls check or download, waits in settle until busy clears, then reads the state,
 * problem and texts. Failure cases are table-driven: a FeedCase adjusts the servers or options
 * before a fresh check. FeedUpdaterController shows the same check in a dialog.
 */
#include "platform/linux/updates/UpdateCheck.h"
#include "platform/linux/updates/FeedUpdaterController.h"
#include "platform/linux/updates/UpdateDialog.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "support/TestCrypto.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using platform::linux_::FeedUpdaterController;
using platform::linux_::UpdateCheck;
using State = UpdateCheck::State;
using Problem = UpdateCheck::Problem;

namespace {

// A real HTTPS server on loopback with a certificate from a test authority that only
// the updater under test trusts, and a release signed by a test key.
class UpdateCheckTest : public ::testing::Test {
public:
    // The release body is "velk release " repeated 100 times, 1300 bytes, served at the enclosure
    // path the tests use.
    UpdateCheckTest()
    {
        release = QByteArray("velk release ").repeated(100);
        server.route("/velk-1.10.tar.gz", release);
    }

    // Trusts the test authority, uses the fixture's key and claims version 1.9. It saves under the
    // temp home's Downloads and times out after 5 s; tests change single fields afterwards.
    UpdateCheck::Options options(const QString& feedPath = QStringLiteral("/appcast.xml"))
    {
        UpdateCheck::Options o;
        o.feed = server.url(feedPath);
        o.publicKey = signer.publicKey();
        o.currentVersion = QStringLiteral("1.9");
        o.downloadsFolder = home.file(QStringLiteral("Downloads"));
        o.timeoutMs = 5000;
        o.extraCaCertificates = {tls.authority};
        return o;
    }

    // One feed item: the title and description carry the version, and the enclosure carries the
    // URL, version and signature, plus any extra attributes appended as given, such as a length.
    static QByteArray item(const QString& version, const QUrl& url, const QByteArray& signature,
                           const QByteArray& extra = {})
    {
        return "<item><title>Tavrholm Velk " + version.toUtf8() + "</title><description>Notes for " + version.toUtf8() +
               "</description><enclosure url=\"" + url.toEncoded() + "\" version=\"" + version.toUtf8() +
               "\" signature=\"" + signature + "\" type=\"application/gzip\"" + extra + "/></item>";
    }
    static QByteArray feed(const QByteArray& items)
    {
        return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>" + items + "</channel></rss>";
    }
    // A feed whose newest item is 1.10, released as `url` with `signature`.
    void publish(const QUrl& url, const QByteArray& signature, const QByteArray& extra = {})
    {
        // The items are out of order, and 1.10 can beat 1.9 only if versions compare by number
        // rather than as text. 1.9 equals the default running version, and the other items point
        // at paths the server never routes.
        server.route("/appcast.xml",
                     feed(item("1.2", server.url("/old"), "YQ==") + item("1.10", url, signature, extra) +
                          item("1.9", server.url("/same"), "YQ==")));
    }
    // Signs the exact release bytes with the fixture's key and base64-encodes the result for the
    // enclosure's signature attribute.
    QByteArray goodSignature() const { return signer.sign(release).toBase64(); }

    static void settle(UpdateCheck& check)
    {
        // Waits up to 20 s for the running check or download to finish. The ASSERT only returns
        // from this helper, so callers carry on after a failure.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !check.busy(); }, 20000));
    }
    QStringList downloaded() const
    {
        // Hidden and system files are included, so a leftover temporary file from a failed
        // download would be counted too.
        return QDir(home.file(QStringLiteral("Downloads"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // Member order matters: tls must be built before the server, which is constructed from
    // tls.server.
    LoopbackTls tls = makeLoopbackTls();
    LoopbackHttpServer server{tls.server};
    TestSigningKey signer;
    TempFolder home;
    QByteArray release;
};

TEST_F(UpdateCheckTest, SaysUpToDateWhenTheNewestIsTheRunningVersion)
{
    publish(server.url("/velk-1.10.tar.gz"), goodSignature());
    auto o = options();
    // 1.10.0 counts as equal to the feed's 1.10, so trailing zero parts do not make a version
    // newer; the detail echoes the running version as given.
    o.currentVersion = QStringLiteral("1.10.0");
    UpdateCheck check(o);
    check.check();
    EXPECT_EQ(check.state(), State::checking);
    settle(check);
    EXPECT_EQ(check.state(), State::upToDate);
    EXPECT_EQ(check.heading(), "Tavrholm Velk is up to date.");
    EXPECT_EQ(check.detail(), "Version 1.10.0 is the newest version.");
    EXPECT_FALSE(check.canDownload());
    // No request for the release: a check alone never downloads.
    EXPECT_EQ(server.requests("/velk-1.10.tar.gz"), 0);
}

TEST_F(UpdateCheckTest, OffersANewerVersionAndSavesItWhenItsSignatureIsValid)
{
    publish(server.url("/velk-1.10.tar.gz"), goodSignature());
    // A file already at the release's name must survive, so the download is expected under the
    // name with (2).
    home.write(QStringLiteral("Downloads/velk-1.10.tar.gz"), "the user's own file");
    UpdateCheck check(options());
    check.check();
    settle(check);
    ASSERT_EQ(check.state(), State::updateAvailable);
    EXPECT_EQ(check.newest()->versionText, "1.10");
    EXPECT_EQ(check.heading(), "A new version of Tavrholm Velk is available.");
    EXPECT_EQ(check.detail(), "Version 1.10 is available; you have version 1.9.");
    EXPECT_EQ(check.releaseNotes(), "Notes for 1.10");
    EXPECT_EQ(server.requests("/velk-1.10.tar.gz"), 0); // nothing is fetched unasked

    check.download();
    settle(check);
    ASSERT_EQ(check.state(), State::saved) << check.detail().toStdString();
    const QString saved = home.file(QStringLiteral("Downloads/velk-1.10 (2).tar.gz"));
    EXPECT_EQ(check.savedPath(), saved);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), release);
    // The saved release must not be executable by anyone.
    EXPECT_FALSE(file.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    QFile own(home.file(QStringLiteral("Downloads/velk-1.10.tar.gz")));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), "the user's own file");
    EXPECT_EQ(downloaded().size(), 2);
    EXPECT_TRUE(check.detail().contains("velk-1.10 (2).tar.gz"));
}

TEST_F(UpdateCheckTest, RefusesAReleaseWithoutAValidSignatureAndLeavesNothingOnDisk)
{
    // Two invalid signatures: the right key over different bytes, and a different key over the
    // right bytes.
    const QByteArray otherBytes = signer.sign(release + "tampered").toBase64();
    TestSigningKey stranger;
    const QByteArray otherKey = stranger.sign(release).toBase64();
    for (const QByteArray& signature : {otherBytes, otherKey}) {
        // Each round sets the feed route again with the current signature and starts from a fresh
        // check.
        publish(server.url("/velk-1.10.tar.gz"), signature);
        UpdateCheck check(options());
        check.check();
        settle(check);
        ASSERT_EQ(check.state(), State::updateAvailable);
        check.download();
        settle(check);
        EXPECT_EQ(check.state(), State::failed);
        EXPECT_EQ(check.problem(), Problem::badSignature);
        EXPECT_EQ(check.heading(), "Could not download the update.");
        EXPECT_EQ(check.detail(), "The download's signature is not valid, so nothing was saved.");
        EXPECT_TRUE(downloaded().isEmpty());
    }
}

// One failure case: a name for the trace, an arrange step that changes the TLS server, the plain
// HTTP server or the options, and the problem expected.
struct FeedCase {
    const char* name;
    std::function<void(UpdateCheckTest&, LoopbackHttpServer& plain, UpdateCheck::Options&)> arrange;
    Problem problem;
};

// A check of the feed as the case arranges it, finished.
std::unique_ptr<UpdateCheck> checked(UpdateCheckTest& test, const FeedCase& c, LoopbackHttpServer& plain)
{
    // Fresh options for each case, so option changes do not carry over. Server routes do carry
    // over, hence the feed reset at the end of each loop.
    auto o = test.options();
    c.arrange(test, plain, o);
    auto check = std::make_unique<UpdateCheck>(o);
    check->check();
    UpdateCheckTest::settle(*check);
    return check;
}

TEST_F(UpdateCheckTest, AFeedThatCannotBeUsedFailsWithItsReason)
{
    LoopbackHttpServer plain;
    // The plain server serves a readable feed, so a failure in the HTTP cases comes from the
    // scheme, not the content.
    plain.route("/appcast.xml", feed(item("9", QUrl("https://127.0.0.1/x"), "YQ==")));
    const std::vector<FeedCase> cases = {
        {"plain http feed", [](auto&, auto& plain, auto& o) { o.feed = plain.url("/appcast.xml"); },
         Problem::insecureAddress},
        {"redirect to http",
         [](auto& t, auto& plain, auto& o) {
             // An HTTPS address that redirects to HTTP must be refused too, and before any HTTP
             // request, as plain's request count at the end shows.
             t.server.redirect("/moved.xml", plain.url("/appcast.xml"));
             o.feed = t.server.url("/moved.xml");
         },
         Problem::insecureAddress},
        {"feed over 1 MB",
         [](auto& t, auto&, auto&) { t.server.route("/appcast.xml", feed(QByteArray(1024 * 1024, ' '))); },
         Problem::tooLarge},
        {"not XML", [](auto& t, auto&, auto&) { t.server.route("/appcast.xml", "{\"version\": \"2.0\"}"); },
         Problem::feedUnreadable},
        {"items without versions or enclosures",
         [](auto& t, auto&, auto&) {
             // One item has a title but no enclosure, the other an enclosure with no version, so
             // neither yields a usable version.
             t.server.route("/appcast.xml",
                            feed("<item><title>2.0</title></item><item><enclosure url=\"https://127.0.0.1/x\" "
                                 "signature=\"YQ==\"/></item>"));
         },
         Problem::noUsableVersion},
        {"error status", [](auto& t, auto&, auto&) { t.server.route("/appcast.xml", "gone", 404); },
         Problem::serverError},
        {"server that never answers",
         [](auto& t, auto&, auto& o) {
             t.server.hold("/silent.xml");
             o.feed = t.server.url("/silent.xml");
             // The held route never answers, so the 300 ms limit ends the check with timedOut.
             o.timeoutMs = 300;
         },
         Problem::timedOut},
        {"certificate nobody trusts",
         [](auto& t, auto&, auto& o) {
             t.publish(t.server.url("/velk-1.10.tar.gz"), t.goodSignature());
             // Without the test authority, the server's certificate cannot be verified; this is
             // reported as unreachable.
             o.extraCaCertificates.clear();
         },
         Problem::unreachable},
        {"key of 31 bytes",
         [](auto& t, auto&, auto& o) {
             t.publish(t.server.url("/velk-1.10.tar.gz"), t.goodSignature());
             // Dropping one byte leaves a 31-byte key, which the check must reject as invalidKey.
             o.publicKey.chop(1);
         },
         Problem::invalidKey},
    };
    for (const FeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto check = checked(*this, c, plain);
        EXPECT_EQ(check->state(), State::failed);
        EXPECT_EQ(check->problem(), c.problem);
        EXPECT_EQ(check->heading(), "Could not check for updates.");
        EXPECT_FALSE(check->detail().isEmpty());
        EXPECT_FALSE(check->canDownload());
        // Resets the feed route to an empty body so the next case does not inherit this case's
        // feed.
        server.route("/appcast.xml", "");
    }
    EXPECT_EQ(plain.requests("/appcast.xml"), 0); // http is never spoken, not even once
}

TEST_F(UpdateCheckTest, ADownloadThatCannotBeTrustedLeavesNothingOnDisk)
{
    LoopbackHttpServer plain;
    plain.route("/velk-1.10.tar.gz", release);
    const std::vector<FeedCase> cases = {
        {"http enclosure",
         [](auto& t, auto& plain, auto&) { t.publish(plain.url("/velk-1.10.tar.gz"), t.goodSignature()); },
         Problem::insecureAddress},
        {"redirect to http",
         [](auto& t, auto& plain, auto&) {
             // The redirect starts on the HTTPS server but leads to plain HTTP. The download is
             // refused, and plain sees no request.
             t.server.redirect("/moved.tar.gz", plain.url("/velk-1.10.tar.gz"));
             t.publish(t.server.url("/moved.tar.gz"), t.goodSignature());
         },
         Problem::insecureAddress},
        {"larger than the cap",
         [](auto& t, auto&, auto& o) {
             t.publish(t.server.url("/velk-1.10.tar.gz"), t.goodSignature());
             // A cap one byte below the real size, so the transfer must stop and no partial file
             // may stay.
             o.downloadMaxBytes = t.release.size() - 1;
         },
         Problem::tooLarge},
        {"declared larger than the cap",
         [](auto& t, auto&, auto& o) {
             // The enclosure declares 2000 bytes against a cap of 1999. Since no request for
             // /never.tar.gz is allowed, the declared length alone must refuse it.
             t.publish(t.server.url("/never.tar.gz"), t.goodSignature(), " length=\"2000\"");
             o.downloadMaxBytes = 1999;
         },
         Problem::tooLarge},
        {"missing", [](auto& t, auto&, auto&) { t.publish(t.server.url("/missing.tar.gz"), t.goodSignature()); },
         Problem::serverError},
    };
    for (const FeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto check = checked(*this, c, plain);
        // The feed check must succeed; only the download is meant to fail.
        ASSERT_EQ(check->state(), State::updateAvailable);
        check->download();
        settle(*check);
        EXPECT_EQ(check->state(), State::failed);
        EXPECT_EQ(check->problem(), c.problem);
        EXPECT_EQ(check->heading(), "Could not download the update.");
        // Each case must leave the Downloads folder empty, partial files included.
        EXPECT_TRUE(downloaded().isEmpty());
    }
    EXPECT_EQ(plain.requests("/velk-1.10.tar.gz"), 0);
    EXPECT_EQ(server.requests("/never.tar.gz"), 0);
}

// Finds a child widget of type T by object name. If none exists, it records a test failure without
// stopping and returns null.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no child " << name;
    return found;
}

TEST_F(UpdateCheckTest, TheDialogShowsTheCheckInTheChosenLanguageAndDownloadsOnRequest)
{
    publish(server.url("/velk-1.10.tar.gz"), goodSignature());
    auto o = options();
    // Wraps every English text in « », so the assertions show which texts pass through the
    // translation hook. The release notes come from the feed and stay unwrapped.
    o.text = [](const QString& english) { return QStringLiteral("«%1»").arg(english); };
    FeedUpdaterController controller(o);
    // Building the controller neither shows a dialog nor requests the feed.
    EXPECT_FALSE(controller.dialog()); // started, and nothing shown or sent yet
    EXPECT_EQ(server.requests("/appcast.xml"), 0);

    controller.checkForUpdates();
    auto* dialog = controller.dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    auto* heading = child<QLabel>(dialog, "heading");
    auto* download = child<QPushButton>(dialog, "downloadButton");
    ASSERT_TRUE(heading && download);
    // The heading shows the checking text at once, before the feed answers.
    EXPECT_EQ(heading->text(), "«Checking for updates…»");
    EXPECT_FALSE(download->isVisible());
    settle(controller.check());

    EXPECT_EQ(dialog->windowTitle(), "«Software Update»");
    EXPECT_EQ(heading->text(), "«A new version of Tavrholm Velk is available.»");
    EXPECT_EQ(child<QLabel>(dialog, "detail")->text(), "«Version 1.10 is available; you have version 1.9.»");
    EXPECT_EQ(child<QPlainTextEdit>(dialog, "releaseNotes")->toPlainText(), "Notes for 1.10");
    EXPECT_TRUE(download->isVisible());
    EXPECT_EQ(download->text(), "«Download»");

    QTest::mouseClick(download, Qt::LeftButton);
    settle(controller.check());
    EXPECT_EQ(controller.check().state(), State::saved);
    EXPECT_FALSE(download->isVisible());
    // No earlier file sits in this test's Downloads, so the release keeps its plain name.
    EXPECT_EQ(downloaded(), QStringList{"velk-1.10.tar.gz"});

    // Asking again checks again in the same window.
    controller.checkForUpdates();
    EXPECT_EQ(controller.dialog(), dialog);
    settle(controller.check());
    EXPECT_EQ(controller.check().state(), State::updateAvailable);
    // One feed request for each checkForUpdates call, two in all.
    EXPECT_EQ(server.requests("/appcast.xml"), 2);
}

// Releases land in the desktop's own download folder, as user-dirs.dirs names it (often
// translated), not in a "Downloads" the desktop does not use.
TEST(FeedUpdaterControllerTest, SavesIntoTheDesktopsDownloadFolder)
{
    TempFolder home;
    const ScopedEnvironment homeVariable("HOME", home.path());
    const ScopedEnvironment config("XDG_CONFIG_HOME", home.file(".config"));
    // Writes a user-dirs.dirs naming a $HOME-relative download folder with accented letters.
    // systemOptions must expand $HOME from the environment and keep the name as written.
    home.write(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/T\u00e9l\u00e9chargements\"\n");
    EXPECT_EQ(FeedUpdaterController::systemOptions({}).downloadsFolder,
              home.file(QStringLiteral("T\u00e9l\u00e9chargements")));
}

} // namespace
