/*
 * Tests JsonFileDefaults, a settings store kept in one JSON file. It covers typed values, and
 * pending changes written in one batch after a delay, on flush, on destruction or at the end of
 * the process. It also covers the ways a file or path can go wrong. Setters change memory at once
 * and reads see them before any write. A failed write keeps the values in memory, shows in
 * saveState() and is retried. Each problem is reported with one stderr line, and a problem file is
 * not written over: corrupt ones are copied aside first, unreadable or non-regular ones are left
 * alone.
 */
#include "platform/linux/JsonFileDefaults.h"
#include "support/BuildPaths.h"
#include "support/ScopedEnvironment.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::DefaultsValue;
using platform::linux_::JsonFileDefaults;
using namespace std::chrono_literals;

namespace {

// What the store prints on stderr while `work` runs.
template <class Work>
std::string stderrOf(Work&& work)
{
    // Uses gtest's internal capture hooks to collect stderr for as long as work runs.
    testing::internal::CaptureStderr();
    work();
    return testing::internal::GetCapturedStderr();
}

// Counts newline characters, so each message the store prints counts as one line.
int linesIn(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// Read, write and search for the owner, used to make a folder writable again after a test took its
// write bit away.
const QFileDevice::Permissions kOwnerAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

TEST(JsonFileDefaults, WritesTypedJsonWithOwnerOnlyModeAndReadsItBack)
{
    TempFolder tmp;
    const QString path = tmp.file("velk/defaults.json");
    // Quote, slash, backslash, newline, tab, a control character and non-ASCII text, so escaping
    // is exercised both ways.
    const QString note = QStringLiteral("a/b \"quoted\" back\\slash\nline\ttab\x01 é 東京 😀");
    {
        JsonFileDefaults d(path);
        d.setBool("velk.hover", true);
        d.setInteger("velk.compactWidth", 240);
        d.setString("velk.note", note);
        // In the file, bytes set with setData appear as an object whose data member holds them in
        // base64, as the check below reads.
        d.setData("velk.files", QByteArray("[]"));
        d.setValue("fraction", DefaultsValue(0.1));
        EXPECT_EQ(d.objectAsBool("velk.hover"), true); // visible to the next read
    }                                                  // destruction writes what is pending
    const QJsonObject o = QJsonDocument::fromJson(readFile(path)).object();
    EXPECT_EQ(o.value("velk.hover"), QJsonValue(true));
    EXPECT_EQ(o.value("velk.compactWidth"), QJsonValue(240));
    EXPECT_EQ(o.value("velk.note"), QJsonValue(note));
    EXPECT_EQ(o.value("velk.files").toObject().value("data"),
              QJsonValue(QString::fromLatin1(QByteArray("[]").toBase64())));

    // The file is created with mode 0600, readable and writable by the owner only.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    JsonFileDefaults again(path);
    EXPECT_EQ(again.objectAsInteger("velk.compactWidth"), 240);
    EXPECT_EQ(again.data("velk.files"), QByteArray("[]"));
    EXPECT_EQ(again.string("velk.note"), note);
    // A value of a kind without its own setter, here a fraction, reads back equal.
    EXPECT_TRUE(again.value("fraction") == DefaultsValue(0.1));
}

TEST(JsonFileDefaults, ReadsNumberKindsAndIgnoresOddShapesWithoutLosingThem)
{
    TempFolder tmp;
    // Only a plain integer reads as an integer; shapes the store does not understand read as
    // absent.
    const QString path = tmp.write("defaults.json",
                                   R"({"int": 240, "frac": 240.5, "list": [1, 2], "null": null,
                                       "badData": {"data": "***"}, "twoMembers": {"data": "", "x": 1}})");
    JsonFileDefaults d(path);
    EXPECT_EQ(d.objectAsInteger("int"), 240);
    EXPECT_EQ(d.objectAsInteger("frac"), std::nullopt);
    // An array, a null, a data object whose text is not base64 and a data object with an extra
    // member each read as absent.
    for (const char* key : {"list", "null", "badData", "twoMembers"})
        EXPECT_FALSE(d.value(key).has_value()) << key;

    // Writing an unrelated key rewrites the file; the checks below show that the members not
    // understood are written back unchanged.
    d.setBool("velk.hover", false);
    d.flush();
    const QJsonObject o = QJsonDocument::fromJson(readFile(path)).object();
    EXPECT_EQ(o.value("list"), QJsonValue(QJsonArray{1, 2}));
    EXPECT_TRUE(o.value("null").isNull());
    EXPECT_EQ(o.value("badData"), QJsonValue(QJsonObject{{"data", "***"}}));
    EXPECT_EQ(o.value("twoMembers").toObject().size(), 2);
    EXPECT_EQ(o.value("velk.hover"), QJsonValue(false));
}

TEST(JsonFileDefaults, ManyChangesMakeOneWriteBehindTheReads)
{
    TempFolder tmp;
    const QString path = tmp.file("velk/defaults.json");
    // A one-hour delay keeps the timer from writing during the test, so only flush writes.
    JsonFileDefaults d(path, 1h);
    // A start writes every setting back; none of that may reach the disk one by one.
    for (int width = 240; width < 248; ++width)
        d.setInteger("velk.compactWidth", width);
    d.setString("velk.note", "last");
    d.remove("velk.clipboard");
    EXPECT_EQ(d.objectAsInteger("velk.compactWidth"), 247);
    // Reads already see the last value, 247, yet nothing has reached the disk.
    EXPECT_FALSE(QFileInfo::exists(path));

    d.flush();
    EXPECT_EQ(JsonFileDefaults(path).objectAsInteger("velk.compactWidth"), 247);
    QFile::remove(path);
    d.flush(); // nothing new: nothing written
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(JsonFileDefaults, WritesByItselfOnceTheDelayHasPassed)
{
    TempFolder tmp;
    const QString path = tmp.file("velk/defaults.json");
    // With a zero delay the store writes by itself soon after a change. The loop only sleeps and
    // polls for up to ten seconds, calling neither flush nor the event loop.
    JsonFileDefaults d(path, 0ms);
    d.setString("velk.note", "unasked");
    const QDeadlineTimer patience(10s);
    while (!readFile(path).contains("unasked") && !patience.hasExpired())
        QThread::msleep(2);
    EXPECT_TRUE(readFile(path).contains("unasked"));
}

// Every end of the process but a crash writes what is pending, a note typed but not yet
// handed to the settings too: a signal in the event loop quits it normally; one before
// it (a start-up that is stuck) ends the process at once, after writing; so does exit()
// from inside the loop (Qt's own when the X connection is lost).
TEST(JsonFileDefaults, EveryEndOfTheProcessSavesWhatIsPending)
{
    // Each case starts the DEFAULTS_WRITER helper with the path and a note, waits for 'ready',
    // then signals it or lets it exit by its mode. The note must be in the file either way. Within
    // the loop a signal ends with code 0; before it, with 128 plus the signal number; exit mode
    // ends with 1.
    const struct {
        const char* mode;
        int signal;
        int exitCode;
    } cases[] = {
        {"", SIGTERM, 0},
        {"", SIGINT, 0},
        {"", SIGHUP, 0},
        {"before-loop", SIGTERM, 128 + SIGTERM},
        {"before-loop", SIGINT, 128 + SIGINT},
        {"exit", 0, 1},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.mode) + " " + std::to_string(c.signal);
        TempFolder tmp;
        const QString path = tmp.file("velk/defaults.json");
        QStringList arguments{path, QStringLiteral("written before the end")};
        // An empty mode means the signal arrives while the event loop runs.
        if (*c.mode)
            arguments << QString::fromLatin1(c.mode);
        QProcess child;
        child.start(QStringLiteral(DEFAULTS_WRITER), arguments);
        // Waiting for 'ready' makes the signal land only after the helper has set its note.
        ASSERT_TRUE(child.waitForReadyRead(10000)) << name;
        ASSERT_EQ(child.readAllStandardOutput().trimmed(), "ready");
        if (c.signal)
            ::kill(pid_t(child.processId()), c.signal);
        ASSERT_TRUE(child.waitForFinished(10000)) << name;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(child.exitCode(), c.exitCode) << name;
        EXPECT_EQ(JsonFileDefaults(path).string("velk.note"), QStringLiteral("written before the end")) << name;
    }
}

// Settings paths that are not a plain file: never blocked on, never read without bound,
// never written over. Velk runs on defaults in memory and says so once.
TEST(JsonFileDefaults, HostileSettingsPathsAreLeftInPlaceAndNeverHang)
{
    // Each case puts something other than a regular file at the path and names the phrase that the
    // single stderr line must contain.
    const struct {
        const char* name;
        std::function<void(const QString& path)> make;
        const char* said;
    } cases[] = {
        {"FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "a FIFO, not a regular file"},
        {"link to /dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); },
         "a character device, not a regular file"},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "a folder, not a regular file"},
        {"larger than the cap",
         [](const QString& p) {
             QFile f(p);
             // One byte past kMaxFileBytes is enough to trip the size cap.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(JsonFileDefaults::kMaxFileBytes + 1)); // sparse
         },
         "larger than 256 MB"},
    };
    for (const auto& c : cases) {
        TempFolder tmp;
        QDir().mkpath(tmp.file("velk"));
        const QString path = tmp.file("velk/defaults.json");
        c.make(path);
        const QFileInfo before(path);
        // Nothing is read, a value set lives in memory only, and flush reports failure with
        // saveState failed.
        const std::string said = stderrOf([&] {
            JsonFileDefaults d(path);
            EXPECT_FALSE(d.value("velk.note").has_value()) << c.name;
            d.setString("velk.note", "in memory");
            EXPECT_EQ(d.string("velk.note"), QStringLiteral("in memory")) << c.name;
            EXPECT_FALSE(d.flush()) << c.name;
            EXPECT_EQ(d.saveState(), JsonFileDefaults::SaveState::failed) << c.name;
        });
        EXPECT_EQ(linesIn(said), 1) << c.name << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.name << said;
        // Afterwards the path must be the same kind of thing with the same size, and nothing else
        // may sit beside it.
        const QFileInfo after(path);
        EXPECT_EQ(after.isSymLink(), before.isSymLink()) << c.name;
        EXPECT_EQ(after.isDir(), before.isDir()) << c.name;
        EXPECT_EQ(after.size(), before.size()) << c.name;
        EXPECT_EQ(
            QDir(tmp.file("velk")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"defaults.json"})
            << c.name;
    }
}

// A write that fails is kept in memory, not counted as saved, said in saveState() and
// tried again by itself until it succeeds; the file keeps what was saved before.
TEST(JsonFileDefaults, FailedWritesAreRetriedUntilTheDiskTakesThem)
{
    // The cases fill this disk or make it read-only to make writes fail.
    SmallTmpfs disk(64);
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QString path = disk.file("velk/defaults.json");
    const QByteArray saved = R"({"velk.note": "saved before"})";
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
        JsonFileDefaults::SaveState state;
    } cases[] = {
        {"disk full", [&] { disk.fill(); }, [&] { disk.unfill(); }, JsonFileDefaults::SaveState::diskFull},
        {"read-only", [&] { ASSERT_TRUE(disk.setReadOnly(true)); }, [&] { ASSERT_TRUE(disk.setReadOnly(false)); },
         JsonFileDefaults::SaveState::readOnly},
    };
    for (const auto& c : cases) {
        QDir().mkpath(disk.file("velk"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(saved) == saved.size());
        f.close();
        JsonFileDefaults d(path, 0ms);
        c.spoil();
        stderrOf([&] {
            // A failing write prints to stderr, captured here; flush must return false.
            d.setString("velk.note", QString(20000, QLatin1Char('t')));
            EXPECT_FALSE(d.flush()) << c.name;
        });
        EXPECT_EQ(d.saveState(), c.state) << c.name;
        // The old file is untouched and no temporary file lies beside it, so a failed write never
        // replaces what was saved.
        EXPECT_EQ(readFile(path), saved) << c.name;
        EXPECT_EQ(QDir(disk.file("velk")).entryList(QDir::Files | QDir::Hidden), QStringList{"defaults.json"});

        // Put right without any new change: the retry alone brings the note to the file.
        c.mend();
        const QDeadlineTimer patience(10s);
        // With no flush and no new change, the store's own retry must bring saveState back to ok
        // within ten seconds.
        while (d.saveState() != JsonFileDefaults::SaveState::ok && !patience.hasExpired())
            QThread::msleep(10);
        EXPECT_EQ(d.saveState(), JsonFileDefaults::SaveState::ok) << c.name;
        EXPECT_EQ(JsonFileDefaults(path).string("velk.note")->size(), 20000) << c.name;
    }
}

TEST(JsonFileDefaults, ObserversHearOfEachChangeOfTheSaveState)
{
    TempFolder tmp;
    const QString blocker = tmp.write("velk", "not a folder");
    // The path's parent is a plain file, so the first write fails.
    JsonFileDefaults d(blocker + "/defaults.json", 0ms);
    QObject context;
    QList<JsonFileDefaults::SaveState> heard;
    // The test lets the event loop run after each flush before looking at what the callback
    // recorded.
    d.observeSaveState(&context, [&] { heard << d.saveState(); });
    stderrOf([&] {
        d.setBool("velk.hover", true);
        d.flush();
    });
    QCoreApplication::processEvents();
    QFile::remove(blocker);
    d.flush();
    QCoreApplication::processEvents();
    // Exactly two notices, failed then ok once the blocker is gone: one per change of state.
    EXPECT_EQ(heard, (QList{JsonFileDefaults::SaveState::failed, JsonFileDefaults::SaveState::ok}));
}

TEST(JsonFileDefaults, EachCorruptFileIsKeptInACopyOfItsOwnAndStartsEmpty)
{
    TempFolder tmp;
    const QString path = tmp.file("defaults.json");
    // The same path is reused, so each corrupt content takes the next free copy name: .corrupt,
    // .corrupt.1, .corrupt.2, then .corrupt.3.
    const struct {
        QByteArray content;
        const char* copy;
        const char* problem;
    } cases[] = {
        {"{\"velk.hover\": tr", ".corrupt", "is not valid JSON"},
        {"not json", ".corrupt.1", "is not valid JSON"},
        {"[1,2]", ".corrupt.2", "is not a JSON object"},
        {"", ".corrupt.3", "is not valid JSON"},
    };
    for (const auto& c : cases) {
        tmp.write("defaults.json", c.content);
        // Loading prints one line naming the problem and the copy, then starts empty, and the new
        // value replaces the file.
        const std::string said = stderrOf([&] {
            JsonFileDefaults d(path);
            EXPECT_FALSE(d.value("velk.hover").has_value());
            d.setBool("velk.hover", true);
        });
        EXPECT_EQ(linesIn(said), 1) << said;
        EXPECT_NE(said.find(c.problem), std::string::npos) << said;
        EXPECT_NE(said.find(c.copy), std::string::npos) << said;
        EXPECT_EQ(JsonFileDefaults(path).objectAsBool("velk.hover"), true);
    }
    // Each copy holds exactly the bytes that were corrupt, the empty file included.
    for (const auto& c : cases)
        EXPECT_EQ(readFile(path + c.copy), c.content) << c.copy;
}

TEST(JsonFileDefaults, CorruptFileThatCannotBeKeptAsideIsNeverWrittenOver)
{
    const QByteArray bad = "{\"velk.note\": \"a long note\",";
    const struct {
        const char* name;
        bool copiesTaken;
        bool readOnlyFolder;
    } cases[] = {{"every copy taken", true, false}, {"folder not writable", false, true}};
    for (const auto& c : cases) {
        if (c.readOnlyFolder && ::geteuid() == 0)
            continue; // root writes into any folder
        TempFolder tmp;
        const QString path = tmp.write("velk/defaults.json", bad);
        if (c.copiesTaken) {
            // Every copy name up to kCorruptCopies is taken, named as in the test above: .corrupt,
            // then .corrupt.1 and on.
            for (int i = 0; i < JsonFileDefaults::kCorruptCopies; ++i)
                tmp.write(QStringLiteral("velk/defaults.json.corrupt%1")
                              .arg(i == 0 ? QString() : QStringLiteral(".%1").arg(i)),
                          "earlier");
        }
        const QString folder = QFileInfo(path).absolutePath();
        if (c.readOnlyFolder)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const std::string said = stderrOf([&] {
            JsonFileDefaults d(path);
            d.setString("velk.note", "in memory");
            EXPECT_EQ(d.string("velk.note"), QStringLiteral("in memory")) << c.name;
            d.flush();
            // Even with the folder writable again mid-run, the store must not write over the
            // corrupt file.
            QFile::setPermissions(folder, kOwnerAll); // writable again later in the run
            d.setBool("velk.hover", true);
        });
        EXPECT_EQ(linesIn(said), 1) << c.name << said;
        EXPECT_NE(said.find("cannot be kept aside"), std::string::npos) << said;
        EXPECT_EQ(readFile(path), bad) << c.name;
        // Only the original and any earlier copies remain: no new copy and no replacement.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), c.copiesTaken ? 1 + JsonFileDefaults::kCorruptCopies : 1);
        EXPECT_EQ(readFile(path + ".corrupt"), c.copiesTaken ? QByteArray("earlier") : QByteArray()) << c.name;
    }
}

TEST(JsonFileDefaults, UnreadableFileIsLeftAsItIsAndNeverWrittenOver)
{
    const QByteArray stored = R"({"velk.note": "a long note"})";
    // A folder at the path, or a file with no permissions; root reads the latter anyway, so that
    // case is skipped.
    for (const bool asFolder : {true, false}) {
        if (!asFolder && ::geteuid() == 0)
            continue; // root reads any file
        TempFolder tmp;
        const QString path =
            asFolder ? tmp.write("velk/defaults.json/inside", stored) : tmp.write("velk/defaults.json", stored);
        if (!asFolder)
            QFile::setPermissions(path, {});
        const std::string said = stderrOf([&] {
            JsonFileDefaults d(tmp.file("velk/defaults.json"));
            EXPECT_FALSE(d.value("velk.note").has_value());
            d.setBool("velk.hover", true);
            EXPECT_EQ(d.objectAsBool("velk.hover"), true);
        });
        EXPECT_EQ(linesIn(said), 1) << said;
        EXPECT_NE(said.find("cannot read settings file"), std::string::npos) << said;
        // Permissions are restored so the content can be read; in the folder case this is the file
        // inside.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(readFile(path), stored) << asFolder;
        // An unreadable file is not treated as corrupt, so no copy is made.
        EXPECT_FALSE(QFileInfo::exists(tmp.file("velk/defaults.json.corrupt"))) << asFolder;
        if (!asFolder) {
            EXPECT_EQ(JsonFileDefaults(path).string("velk.note"), QStringLiteral("a long note"));
        }
    }
}

TEST(JsonFileDefaults, UnwritableFolderKeepsValuesInMemoryAndPersistsLater)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    TempFolder tmp;
    const QString folder = tmp.file("ro");
    QDir().mkpath(folder);
    // Read and search only: the folder can be listed, but no file can be created in it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString path = folder + "/defaults.json";
    JsonFileDefaults d(path);
    d.setString("velk.note", "kept");
    d.flush();
    EXPECT_EQ(d.string("velk.note"), QStringLiteral("kept"));
    // The value stays readable in memory while no file appears.
    EXPECT_FALSE(QFileInfo::exists(path));

    QFile::setPermissions(folder, kOwnerAll);
    // The next change after the folder becomes writable writes everything, the earlier note too.
    d.setBool("velk.hover", true);
    d.flush();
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
    const std::string said = stderrOf([&] {
        d.setString("velk.note", "kept");
        d.flush();
        // The same value set and flushed again must not print a second line.
        d.setString("velk.note", "kept"); // a failure is said once
        d.flush();
    });
    EXPECT_EQ(d.string("velk.note"), QStringLiteral("kept"));
    EXPECT_EQ(linesIn(said), 1) << said;
    EXPECT_NE(said.find("cannot create the folder " + blocker.toStdString()), std::string::npos) << said;
    // The blocking file keeps its content.
    EXPECT_EQ(readFile(blocker), "not a folder");

    QFile::remove(blocker);
    d.setBool("velk.hover", true);
    d.flush();
    JsonFileDefaults reread(path);
    EXPECT_EQ(reread.string("velk.note"), QStringLiteral("kept"));
    EXPECT_EQ(reread.objectAsBool("velk.hover"), true);
}

TEST(JsonFileDefaults, StandardPathFollowsXdgConfigHomeElseTheHomeFolder)
{
    {
        // An absolute XDG_CONFIG_HOME is used as it is.
        ScopedEnvironment config("XDG_CONFIG_HOME", QByteArray("/tmp/xdg-test"));
        EXPECT_EQ(JsonFileDefaults::standardPath(), QStringLiteral("/tmp/xdg-test/velk/defaults.json"));
    }
    // A relative XDG_CONFIG_HOME is ignored, so the path falls back to .config under HOME.
    ScopedEnvironment config("XDG_CONFIG_HOME", QByteArray("relative/ignored"));
    {
        ScopedEnvironment home("HOME", QByteArray("/home/someone"));
        EXPECT_EQ(JsonFileDefaults::standardPath(), QStringLiteral("/home/someone/.config/velk/defaults.json"));
    }
    // Without HOME the password database knows the home folder.
    ScopedEnvironment home("HOME", QByteArray());
    // The expected folder comes from getpwuid for the current user, cleaned the same way.
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(JsonFileDefaults::standardPath(),
              QDir::cleanPath(QFile::decodeName(user->pw_dir)) + "/.config/velk/defaults.json");
}
