/*
 * Checks that VelkMediaBridge loads a shared library and still answers when the library lacks
 * functions. It also checks that answers arrive after fetchNowPlaying returns and on the main
 * thread, that commands carry only their low 32 bits, and how the library is found beside the
 * program or in an install. FakeLibrary opens the same fake libraries as the bridge, and dlopen
 * hands back the already loaded copy. Switching the fake's mode therefore steers what the bridge
 * receives, and reading its last command shows what the bridge sent.
 */
#include "platform/linux/VelkMediaBridge.h"
#include "support/BuildPaths.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace {

struct FakeLibrary {
    // RTLD_LAZY | RTLD_LOCAL on a path the bridge also opened returns the loaded copy, so both
    // sides share the fake's global state.
    explicit FakeLibrary(const char* path) : handle(dlopen(path, RTLD_LAZY | RTLD_LOCAL))
    {
        setMode = reinterpret_cast<void (*)(int)>(dlsym(handle, "fake_np_set_answer_mode"));
        lastCommand = reinterpret_cast<long long (*)()>(dlsym(handle, "fake_np_last_command"));
    }
    void* handle;
    void (*setMode)(int) = nullptr;
    long long (*lastCommand)() = nullptr;
};

// returned is set only after fetchNowPlaying comes back, so answeredBeforeReturn catches a
// callback invoked inside the call itself.
struct Fetch {
    bool returned = false;
    bool answered = false;
    bool answeredBeforeReturn = false;
    bool onMainThread = false;
    std::optional<QVariantMap> info;
};

Fetch fetch(VelkMediaBridge& bridge)
{
    // The result is shared with the callback, so a late answer from another thread still writes
    // into live memory.
    auto result = std::make_shared<Fetch>();
    bridge.fetchNowPlaying([result](std::optional<QVariantMap> info) {
        result->answered = true;
        result->answeredBeforeReturn = !result->returned;
        result->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        result->info = std::move(info);
    });
    result->returned = true;
    // qWaitFor runs the event loop for up to 5 s, so answers queued to the main thread can be
    // delivered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->answered; }, 5000));
    return *result;
}

TEST(VelkMediaBridge, LoadsWhatTheLibraryExports)
{
    struct Case {
        const char* name;
        const char* path;
        bool available;
        bool commands;
    };
    const Case cases[] = {
        {"both functions", FAKE_NP_BOTH, true, true},
        {"query only", FAKE_NP_QUERY_ONLY, true, false},
        {"command only", FAKE_NP_COMMAND_ONLY, false, true},
        {"neither", FAKE_NP_NONE, false, false},
        {"missing file", "/nonexistent/libnothing.so", false, false},
        {"empty path", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VelkMediaBridge bridge{QString::fromUtf8(c.path)};
        EXPECT_EQ(bridge.isAvailable(), c.available);

        // Even a bridge without a library must answer: with no value, after the call returns, on
        // the main thread.
        const Fetch answer = fetch(bridge);
        EXPECT_FALSE(answer.answeredBeforeReturn);
        EXPECT_TRUE(answer.onMainThread);
        EXPECT_EQ(answer.info.has_value(), c.available);

        // Commands pass the low 32 bits to the bridge's own library, and go nowhere
        // without its command function.
        const long long command = 10 + (&c - cases);
        // The 7 in the high half must be dropped; only the low 32 bits should reach the library.
        bridge.sendMediaCommand((qint64(7) << 32) | command);
        for (const char* withCommands : {FAKE_NP_BOTH, FAKE_NP_COMMAND_ONLY}) {
            FakeLibrary fake(withCommands);
            ASSERT_TRUE(fake.lastCommand);
            // A match is expected only when this case loaded that very library and the library
            // exports a command function.
            EXPECT_EQ(fake.lastCommand() == command, c.commands && std::strcmp(c.path, withCommands) == 0)
                << withCommands;
        }
    }
}

TEST(VelkMediaBridge, HandsOverACopyOfTheDictionaryOnTheMainThread)
{
    FakeLibrary fake(FAKE_NP_BOTH);
    ASSERT_TRUE(fake.setMode);
    VelkMediaBridge bridge{QStringLiteral(FAKE_NP_BOTH)};
    // Mode 0 answers inside the call and mode 2 from another thread. Both must reach the callback
    // as the same three-entry map.
    for (int mode : {0, 2}) { // answered inside the call, and from another thread
        SCOPED_TRACE(mode);
        fake.setMode(mode);
        const Fetch answer = fetch(bridge);
        EXPECT_TRUE(answer.onMainThread);
        EXPECT_FALSE(answer.answeredBeforeReturn);
        ASSERT_TRUE(answer.info);
        const QVariantMap& info = *answer.info;
        EXPECT_EQ(info.size(), 3); // the entry without a key and the unknown kind are skipped
        EXPECT_EQ(info.value("kMRMediaRemoteNowPlayingInfoTitle"), QVariant(QString("Original")));
        EXPECT_EQ(info.value("kMRMediaRemoteNowPlayingInfoPlaybackRate"), QVariant(1.0));
        EXPECT_EQ(info.value("kMRMediaRemoteNowPlayingInfoArtworkData"), QVariant(QByteArray("\x89PNG")));
    }
    // Mode 1 must give an empty fetch. Mode 0 is restored because the loaded library keeps its
    // mode for later tests in this process.
    fake.setMode(1);
    EXPECT_FALSE(fetch(bridge).info);
    fake.setMode(0);
}

TEST(VelkMediaBridge, SharedIsOneInstanceBesideTheExecutable)
{
    std::vector<std::thread> threads;
    std::vector<VelkMediaBridge*> seen(8);
    // Eight threads call shared() at once, and a single distinct pointer among them shows one
    // instance was made.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = VelkMediaBridge::shared().get(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(std::set<VelkMediaBridge*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(VelkMediaBridge::shared().get(), seen[0]);
    EXPECT_EQ(QFileInfo(VelkMediaBridge::standardPath()).absolutePath(), QCoreApplication::applicationDirPath());
}

TEST(VelkMediaBridge, FindsTheLibraryOfAnInstallUnderAnyPrefix)
{
    TempFolder prefix;
    QProcess install;
    // Installs the build tree into a fresh temporary prefix, allowing 60 s, so the lookup is
    // tested on real installed layout.
    install.start(QStringLiteral(CMAKE_COMMAND), {"--install", BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60'000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString programFolder = prefix.file(INSTALL_BINDIR);
    ASSERT_TRUE(QFileInfo::exists(programFolder + "/velk"));
    const QString library = VelkMediaBridge::libraryPath(programFolder);
    // The library found from the installed bin folder must lie inside the prefix and must load.
    EXPECT_TRUE(library.startsWith(prefix.path() + "/")) << library.toStdString();
    EXPECT_TRUE(VelkMediaBridge(library).isAvailable()) << library.toStdString();

    // A copy beside the program wins, as in the build tree.
    ASSERT_TRUE(QFile::copy(library, programFolder + "/libvelk-nowplaying.so"));
    // Once a copy sits beside the program, libraryPath must prefer it over the installed location.
    EXPECT_EQ(VelkMediaBridge::libraryPath(programFolder), programFolder + "/libvelk-nowplaying.so");
}

} // namespace
