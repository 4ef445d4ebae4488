/*
 * Checks how DesktopWorkspace::revealFiles shows files on a private session bus. FakeFileManager,
 * exported on a connection of its own, records each ShowItems call, and FolderOpener, installed as
 * the QDesktopServices handler for "file" URLs, records every folder opened as the fallback. SetUp
 * must run before any test body, because it opens the client connection the workspace is built on
 * and installs the handler. TearDown removes the handler again. Each test then waits with qWaitFor
 * for whichever list should fill.
 */
#include "platform/linux/DesktopWorkspace.h"
#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QTest>
#include <gtest/gtest.h>

using platform::linux_::DesktopWorkspace;

namespace {

// The file manager's FileManager1 service: remembers what it was asked to show, or
// takes the call and never answers.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    bool hangs = false;
    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId, const QDBusMessage& message)
    {
        Q_UNUSED(startupId);
        if (hangs) {
            // With a delayed reply and no reply ever sent, the caller waits until its own timeout,
            // and nothing is recorded.
            message.setDelayedReply(true);
            return;
        }
        shown.append(uris);
    }
};

// Stands in for the desktop's "open this folder".
class FolderOpener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class DesktopWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning())
            GTEST_SKIP() << "dbus-daemon did not start";
        client = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("client")));
        // Sends every file URL opened through QDesktopServices to opener.open, so a fallback is
        // recorded and nothing is launched.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void serveFileManager()
    {
        // A connection of its own gives the service a bus name apart from the client's.
        service = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("file-manager")));
        ASSERT_TRUE(service->registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service->registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    static QList<QUrl> files(std::initializer_list<const char*> paths)
    {
        QList<QUrl> urls;
        for (const char* p : paths)
            urls << QUrl::fromLocalFile(QString::fromUtf8(p));
        return urls;
    }

    PrivateBus bus;
    FakeFileManager fileManager;
    FolderOpener opener;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<QDBusConnection> service;
};

} // namespace

TEST_F(DesktopWorkspaceTest, AsksTheFileManagerToShowEveryItemInOrder)
{
    serveFileManager();
    DesktopWorkspace workspace(*client);

    // An empty list asks nothing: had it been sent, it would have arrived first.
    workspace.revealFiles({});
    workspace.revealFiles(files({"/home/u/b.pdf", "/home/u/Music/a line\nbreak.txt", "/srv/c#1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty(); }, 5000));
    ASSERT_EQ(fileManager.shown.size(), 1);
    // Items arrive in input order as percent-encoded file URLs: the space becomes %20, the newline
    // %0A and the '#' %23.
    EXPECT_EQ(fileManager.shown[0], (QStringList{QStringLiteral("file:///home/u/b.pdf"),
                                                 QStringLiteral("file:///home/u/Music/a%20line%0Abreak.txt"),
                                                 QStringLiteral("file:///srv/c%231")}));
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(DesktopWorkspaceTest, WithoutAFileManagerOpensEachFolderOnce)
{
    DesktopWorkspace workspace(*client);

    // A folder's own parent is opened for it, as for a file.
    workspace.revealFiles(files({"/home/u/b.pdf", "/srv/x", "/home/u/a.txt", "/home/u/Projects/", "/opt/tools/"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened.size() >= 3; }, 5000));
    // Traced: b.pdf and a.txt share /home/u, which opens once; /srv/x gives /srv;
    // /home/u/Projects/ gives /home/u again; /opt/tools/ gives /opt. First appearance sets the
    // order.
    EXPECT_EQ(opener.opened, files({"/home/u", "/srv", "/opt"}));
}

TEST_F(DesktopWorkspaceTest, AFileManagerThatNeverAnswersCountsAsAbsent)
{
    fileManager.hangs = true;
    serveFileManager();
    DesktopWorkspace workspace(*client, 200);

    workspace.revealFiles(files({"/home/u/b.pdf"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, 5000));
    EXPECT_EQ(opener.opened, files({"/home/u"}));
}

#include "DesktopWorkspaceTest.moc"
