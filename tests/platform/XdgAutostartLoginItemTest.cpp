/*
 * Tests XdgAutostartLoginItem, which writes, reads and removes a desktop entry as an autostart
 * login item. The tests cover where the entry lives under XDG_CONFIG_HOME or HOME, how the program
 * path is quoted and escaped into Exec, and which keys make the status enabled or not registered.
 * They also check that register and unregister report failures as text and return nothing on
 * success.
 */
#include "platform/linux/XdgAutostartLoginItem.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using platform::linux_::XdgAutostartLoginItem;
using Status = platform::LoginItem::Status;

namespace {

} // namespace

TEST(XdgAutostartLoginItem, LivesUnderTheXdgConfigFolder)
{
    TempFolder home;
    ScopedEnvironment h("HOME", home.path());
    {
        // This inner scope checks the fallback to HOME/.config before XDG_CONFIG_HOME is given a
        // value below.
        ScopedEnvironment unset("XDG_CONFIG_HOME", QByteArray());
        EXPECT_EQ(XdgAutostartLoginItem::standardPath(), home.path() + "/.config/autostart/velk.desktop");
    }
    ScopedEnvironment config("XDG_CONFIG_HOME", QByteArray("/elsewhere/config"));
    EXPECT_EQ(XdgAutostartLoginItem::standardPath(), QStringLiteral("/elsewhere/config/autostart/velk.desktop"));
}

TEST(XdgAutostartLoginItem, RegisterWritesAValidEntryAndUnregisterRemovesIt)
{
    TempFolder config;
    const QString path = config.file("autostart/velk.desktop");
    // The path mixes a space, a percent sign, quotes and $ so that every escaping rule shows up in
    // the written Exec line.
    XdgAutostartLoginItem item(path, QStringLiteral("/opt/Velk app/100% \"real\" $HOME/velk"), QStringLiteral("Velk"));
    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_EQ(item.unregisterItem(), std::nullopt); // nothing registered: nothing to undo

    ASSERT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), Status::enabled);
    const QString content = QString::fromUtf8(readFile(path));
    EXPECT_TRUE(content.startsWith("[Desktop Entry]\n"));
    // In the file, % is doubled and ", ` and $ carry a backslash that is itself doubled, so \"
    // appears as \\".
    EXPECT_TRUE(content.contains(R"(Exec="/opt/Velk app/100%% \\"real\\" \\$HOME/velk")")) << content.toStdString();

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // The external validator runs only where it is installed; otherwise only the content checks
    // above apply.
    if (!validator.isEmpty()) {
        QProcess p;
        p.start(validator, {path});
        ASSERT_TRUE(p.waitForFinished(10'000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }

    ASSERT_EQ(item.unregisterItem(), std::nullopt);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(item.status(), Status::notRegistered);
}

TEST(XdgAutostartLoginItem, HiddenOrSwitchedOffEntriesAreNotEnabled)
{
    TempFolder config;
    const struct {
        QByteArray content;
        Status status;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=velk\n", Status::enabled},
        {"[Desktop Entry]\nType=Application\nExec=velk\nHidden=true\n", Status::notRegistered},
        {"[Desktop Entry]\nHidden = true\n", Status::notRegistered},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", Status::notRegistered},
        {"[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", Status::enabled},
        {"[Other Group]\nHidden=true\n[Desktop Entry]\nExec=velk\n", Status::enabled},
    };
    for (const auto& c : cases) {
        const QString path = config.write("velk.desktop", c.content);
        XdgAutostartLoginItem item(path, "/usr/bin/velk", "Velk");
        EXPECT_EQ(item.status(), c.status) << c.content.toStdString();
    }
}

TEST(XdgAutostartLoginItem, ExecArgumentIsQuotedAndEscaped)
{
    const struct {
        QString argument;
        QString written;
    } cases[] = {
        {"/usr/bin/velk", R"("/usr/bin/velk")"}, {"/a b/velk", R"("/a b/velk")"}, {R"(/a"b)", R"("/a\\"b")"},
        {"/a`b$c", R"("/a\\`b\\$c")"},           {R"(/a\b)", R"("/a\\\\b")"},     {"/100%", R"("/100%%")"},
        {"/line\nbreak", R"("/line\nbreak")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XdgAutostartLoginItem::execArgument(c.argument), c.written) << c.argument.toStdString();
}

TEST(XdgAutostartLoginItem, FailuresComeBackAsDescriptions)
{
    TempFolder config;
    // A plain file named autostart blocks creating the folder, so registerItem must fail with a
    // non-empty description and leave nothing registered.
    config.write("autostart", "a file where the folder should be");
    XdgAutostartLoginItem item(config.file("autostart/velk.desktop"), "/usr/bin/velk", "Velk");
    const auto error = item.registerItem();
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(item.status(), Status::notRegistered);
}
