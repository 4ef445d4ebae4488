/*
 * Tests how the store loads, checks and writes its settings in the defaults, and how it registers
 * the login item. It also covers notifications on every write, the language callback, forced
 * appearances and how the focus countdown follows the session length. dataMember() wraps bytes in
 * a base64 "data" member, the form that data() reads back. rawMember() reads a member straight
 * from the file to show it was left as it was. LogCapture collects log messages. Most tests start
 * the store from a file given to useDefaultsFile() and read the outcome back with
 * reopenDefaults().
 */
#include "store/CalendarFeed.h"
#include "store/FocusSession.h"
#include "store/StoreFixture.h"

#include "store/VelkLanguage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <functional>

using platform::DefaultsValue;
using Status = platform::LoginItem::Status;
using Scheme = platform::Appearance::Scheme;

namespace {

// The bytes are base64-encoded inside {"data": ...}, the shape used by the lists' stored values in
// these tests.
QByteArray dataMember(const QByteArray& bytes) { return "{\"data\":\"" + bytes.toBase64() + "\"}"; }

// The raw JSON member as the file holds it, to show that a value was left untouched.
QJsonValue rawMember(const QString& path, const QString& key)
{
    QFile file(path);
    // A missing or unreadable file yields an undefined QJsonValue, which differs from any member
    // that was read.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(key);
}

// Captures warnings so a test can read the log lines a call printed.
class LogCapture {
public:
    // The previous handler is saved and restored in the destructor. lines() is a function-local
    // static shared by every instance, so tests clear it before use.
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    // Every message is appended whatever its type, not only warnings.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }
    QtMessageHandler previous_;
};

} // namespace

using StoreSettings = StoreFixture;

TEST_F(StoreSettings, FirstLaunchWritesEverySettingButTheLists)
{
    useDefaultsFile();
    const auto store = makeStore();

    // Every setting below must be present after the first launch, even though none was stored
    // before.
    const auto stored = reopenDefaults();
    const std::pair<const char*, DefaultsValue> expected[] = {
        {"velk.note", QString()},
        {"velk.clipboard", false},
        {"velk.useSystemDoNotDisturb", true},
        {"velk.hover", true},
        {"velk.showNotchActivity", true},
        {"velk.appearance", QStringLiteral("Automatic")},
        {"velk.language", QStringLiteral("Automatic")},
        {"velk.compactWidth", qint64(240)},
    };
    for (const auto& [key, value] : expected) {
        const auto actual = stored.value(QString::fromLatin1(key));
        ASSERT_TRUE(actual.has_value()) << key;
        EXPECT_TRUE(*actual == value) << key;
    }
    // The shelf and task lists are not written on a first launch.
    EXPECT_FALSE(stored.value(QStringLiteral("velk.files")).has_value());
    EXPECT_FALSE(stored.value(QStringLiteral("velk.tasks")).has_value());

    EXPECT_FALSE(store->expanded());
    EXPECT_EQ(store->selectedTab(), VelkTab::media);
    // A 25-minute session starts with 25 × 60 = 1500 seconds on the countdown.
    EXPECT_EQ(store->focus().secondsRemaining(), 1500);
    EXPECT_EQ(store->focus().sessionLength(), 25);
    EXPECT_DOUBLE_EQ(store->secondsSinceHover(), 0.42);
    // The calendar starts at the beginning of today in local time.
    EXPECT_EQ(store->calendar().calendarVisibleStart(), fakes.clock->now().toLocalTime().date().startOfDay());
    EXPECT_FALSE(store->startAtLogin());
}

TEST_F(StoreSettings, StoredValuesOfTheWrongKindReadAsTheirDefaultsAndAreOverwritten)
{
    using Read = std::function<DefaultsValue(const VelkStore&)>;
    const Read hover = [](const VelkStore& s) { return DefaultsValue(s.openOnHover()); };
    const Read dnd = [](const VelkStore& s) { return DefaultsValue(s.focus().useSystemDoNotDisturb()); };
    const Read activity = [](const VelkStore& s) { return DefaultsValue(s.showNotchActivity()); };
    const Read clipboard = [](const VelkStore& s) { return DefaultsValue(s.clipboardEnabled()); };
    const Read width = [](const VelkStore& s) { return DefaultsValue(s.compactWidth()); };
    const Read note = [](const VelkStore& s) { return DefaultsValue(s.note()); };
    const Read appearance = [](const VelkStore& s) { return DefaultsValue(s.appearance()); };

    const struct {
        const char* key;
        QByteArray json;
        Read read;
        DefaultsValue expected; // in the store and, written back, in the file
    } cases[] = {
        {"velk.hover", "\"no\"", hover, true},
        {"velk.hover", "false", hover, false},
        {"velk.hover", "0", hover, true},
        {"velk.useSystemDoNotDisturb", "0", dnd, true},
        {"velk.useSystemDoNotDisturb", "false", dnd, false},
        {"velk.showNotchActivity", "\"false\"", activity, true},
        {"velk.showNotchActivity", dataMember("false"), activity, true},
        {"velk.showNotchActivity", "null", activity, true},
        {"velk.clipboard", "\"YES\"", clipboard, true},
        {"velk.clipboard", "1", clipboard, true},
        {"velk.clipboard", "\"maybe\"", clipboard, false},
        {"velk.compactWidth", "1000", width, qint64(1000)},
        {"velk.compactWidth", "-7", width, qint64(-7)},
        {"velk.compactWidth", "12.5", width, qint64(240)},
        {"velk.compactWidth", "\"300\"", width, qint64(240)},
        {"velk.compactWidth", "true", width, qint64(240)},
        {"velk.compactWidth", "[300]", width, qint64(240)},
        {"velk.note", "42", note, QStringLiteral("42")},
        {"velk.note", dataMember("text"), note, QString()},
        {"velk.appearance", "\"Sepia\"", appearance, QStringLiteral("Sepia")},
        {"velk.appearance", "{}", appearance, QStringLiteral("Automatic")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.json.toStdString());
        // A defaults file holding only the key under test, so every case starts from the store's
        // own defaults for everything else.
        useDefaultsFile("{\"" + QByteArray(c.key) + "\":" + c.json + "}");
        const auto store = makeStore();
        EXPECT_TRUE(c.read(*store) == c.expected);
        const auto written = reopenDefaults().value(QString::fromLatin1(c.key));
        ASSERT_TRUE(written.has_value());
        EXPECT_TRUE(*written == c.expected);
    }
}

TEST_F(StoreSettings, LanguageIsAutomaticOrExactlyOneOfTheCodes)
{
    const struct {
        QByteArray json;
        QString expected;
    } cases[] = {
        {"\"zh-Hans\"", "zh-Hans"},
        {"\"ur\"", "ur"},
        {"\"Automatic\"", "Automatic"},
        {"\"de\"", "Automatic"},
        {"\"zh-hans\"", "Automatic"},
        {"\"en \"", "Automatic"},
        {"\"\"", "Automatic"},
        {"\"automatic\"", "Automatic"},
        {"5", "Automatic"},
        {"true", "Automatic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        useDefaultsFile("{\"velk.language\":" + c.json + "}");
        const auto store = makeStore();
        EXPECT_EQ(store->languageSelection(), c.expected);
        EXPECT_TRUE(reopenDefaults().value(VelkLanguage::defaultsKey) == DefaultsValue(c.expected));
    }
}

TEST_F(StoreSettings, ShelfKeepsOnlyEntriesThatStillExistAndWritesThemBack)
{
    const QString a = home.write("a.txt", "a");
    const QString folder = home.file("folder");
    QDir().mkpath(folder);
    const QList<VelkFile> stored{VelkFile(QUuid::createUuid(), a), VelkFile(QUuid::createUuid(), home.file("gone.txt")),
                                 VelkFile(QUuid::createUuid(), folder)};
    useDefaultsFile("{\"velk.files\":" + dataMember(VelkFile::encodeList(stored)) + "}");

    const auto store = makeStore();
    const QList<VelkFile> expected{stored[0], stored[2]};
    // The missing file is dropped and the folder is kept, order preserved. The same list is
    // written back to the defaults.
    EXPECT_EQ(store->files(), expected);
    EXPECT_EQ(VelkFile::decodeList(reopenDefaults().data("velk.files").value()), expected);
}

TEST_F(StoreSettings, UndecodableListsStartEmptyAndStayUntouchedUntilChanged)
{
    const QByteArray tasksAsText = "\"not a list\"";
    // Valid JSON inside a base64 data member, but with an id that is not a UUID, so the list does
    // not decode.
    const QByteArray corruptFiles = dataMember(R"([{"id":"nope","path":"/tmp"}])");
    useDefaultsFile("{\"velk.files\":" + corruptFiles + ",\"velk.tasks\":" + tasksAsText + "}");
    const QJsonValue filesBefore = rawMember(defaultsFile->path(), "velk.files");
    const QJsonValue tasksBefore = rawMember(defaultsFile->path(), "velk.tasks");

    const auto store = makeStore();
    EXPECT_TRUE(store->files().isEmpty());
    EXPECT_TRUE(store->tasks().isEmpty());
    defaultsFile->flush();
    // Loading leaves both undecodable values exactly as they were stored.
    EXPECT_EQ(rawMember(defaultsFile->path(), "velk.files"), filesBefore);
    EXPECT_EQ(rawMember(defaultsFile->path(), "velk.tasks"), tasksBefore);

    // Changing the tasks writes only the tasks. The files member keeps its raw undecodable value.
    store->addTask(QStringLiteral("Only this"));
    const auto tasks = VelkTask::decodeList(reopenDefaults().data("velk.tasks").value());
    ASSERT_TRUE(tasks.has_value());
    ASSERT_EQ(tasks->size(), 1);
    EXPECT_EQ(tasks->at(0).title, QStringLiteral("Only this"));
    EXPECT_EQ(rawMember(defaultsFile->path(), "velk.files"), filesBefore);
}

TEST_F(StoreSettings, LoginItemIsRegisteredAgainOnlyWhenEnabled)
{
    useDefaultsFile();
    const struct {
        Status status;
        bool startAtLogin;
        const char* call;
    } cases[] = {
        {Status::enabled, true, "register"},
        {Status::notRegistered, false, "unregister"},
        {Status::requiresApproval, false, "unregister"},
        {Status::notFound, false, "unregister"},
    };
    for (const auto& c : cases) {
        fakes.loginItem->current = c.status;
        fakes.loginItem->calls.clear();
        const auto store = makeStore();
        EXPECT_EQ(store->startAtLogin(), c.startAtLogin) << c.call;
        EXPECT_EQ(fakes.loginItem->calls, QStringList{QString::fromLatin1(c.call)});
    }
    // The login flag is read from the login item, never stored in the defaults.
    EXPECT_FALSE(reopenDefaults().value("velk.startAtLogin").has_value());
}

TEST_F(StoreSettings, LoginItemFailureLogsOneLineAndKeepsTheFlag)
{
    const auto store = makeStore();
    // The failure is set after the store is built, so only the setter below meets it.
    fakes.loginItem->failure = QStringLiteral("permission denied");
    LogCapture log;
    LogCapture::lines().clear();
    store->setStartAtLogin(true);
    EXPECT_TRUE(store->startAtLogin());
    // One line, prefixed with "VELK: ", names the failure, and the flag keeps the requested value.
    EXPECT_EQ(LogCapture::lines(), QStringList{QStringLiteral("VELK: login item setting failed: permission denied")});
}

namespace {

// A signal and the object that sends it, for tables that mix the store and its features.
struct Announced {
    const QObject* sender;
    QMetaMethod signal;
};
// Turns a member-function signal into a QMetaMethod, so one table can hold signals of the store
// and of its focus object.
template <class Owner>
Announced announced(const Owner* owner, void (Owner::*signal)())
{
    return {owner, QMetaMethod::fromSignal(signal)};
}

} // namespace

TEST_F(StoreSettings, EveryWriteNotifiesAndStoresAgainEvenWhenUnchanged)
{
    const auto store = makeStore();
    auto& writes = fakes.defaults->writes;
    const struct {
        const char* key;
        std::function<void()> write;
        Announced signal;
    } cases[] = {
        {"velk.note", [&] { store->setNote(store->note()); }, announced(store.get(), &VelkStore::noteChanged)},
        {"velk.clipboard", [&] { store->setClipboardEnabled(false); },
         announced(store.get(), &VelkStore::clipboardEnabledChanged)},
        {"velk.hover", [&] { store->setOpenOnHover(true); }, announced(store.get(), &VelkStore::openOnHoverChanged)},
        {"velk.showNotchActivity", [&] { store->setShowNotchActivity(true); },
         announced(store.get(), &VelkStore::showNotchActivityChanged)},
        {"velk.useSystemDoNotDisturb", [&] { store->focus().setUseSystemDoNotDisturb(true); },
         announced(&store->focus(), &FocusSession::useSystemDoNotDisturbChanged)},
        {"velk.appearance", [&] { store->setAppearance("Automatic"); },
         announced(store.get(), &VelkStore::appearanceChanged)},
        {"velk.language", [&] { store->setLanguageSelection("Automatic"); },
         announced(store.get(), &VelkStore::languageSelectionChanged)},
        {"velk.compactWidth", [&] { store->setCompactWidth(240); },
         announced(store.get(), &VelkStore::compactWidthChanged)},
        {"velk.files", [&] { store->setFiles({}); }, announced(store.get(), &VelkStore::filesChanged)},
        {"velk.tasks", [&] { store->setTasks({}); }, announced(store.get(), &VelkStore::tasksChanged)},
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        const int before = writes.value(key);
        QSignalSpy spy(c.signal.sender, c.signal.signal);
        c.write();
        EXPECT_EQ(spy.count(), 1) << c.key;
        EXPECT_EQ(writes.value(key), before + 1) << c.key;
    }

    QSignalSpy expanded(store.get(), &VelkStore::expandedChanged);
    store->setExpanded(false);
    // expanded is not stored, but it too notifies on every write, unchanged or not.
    store->setExpanded(false);
    EXPECT_EQ(expanded.count(), 2);
}

TEST_F(StoreSettings, LanguageCallbackRunsAfterTheChoiceIsStored)
{
    const auto store = makeStore();
    fakes.locale->languages = {QStringLiteral("es-MX")};
    QStringList stored, codes, texts;
    QObject::connect(store.get(), &VelkStore::languageChanged, [&] {
        // What the rebuilt status menu sees: the choice as VelkLanguage reads it.
        stored.append(fakes.defaults->string(VelkLanguage::defaultsKey).value_or(QString()));
        codes.append(VelkLanguage::currentCode());
        texts.append(VelkLanguage::text(QStringLiteral("Open VELK")));
    });
    store->setLanguageSelection(QStringLiteral("fr"));
    store->setLanguageSelection(QStringLiteral("not validated here"));
    EXPECT_EQ(stored, (QStringList{"fr", "not validated here"}));
    // "fr" is used as chosen. The unvalidated choice falls back to the system language list, where
    // es-MX gives "es".
    EXPECT_EQ(codes, (QStringList{"fr", "es"})); // an unknown choice follows the system
    EXPECT_EQ(texts, (QStringList{"Ouvrir VELK", "Abrir VELK"}));
}

TEST_F(StoreSettings, AppearanceForcesLightOrDarkAndOtherwiseFollowsTheDesktop)
{
    const auto store = makeStore();
    const struct {
        QString appearance;
        std::optional<Scheme> desktop;
        std::optional<Scheme> forced;
        bool isLight;
    } cases[] = {
        {"Light", Scheme::dark, Scheme::light, true},     {"Dark", Scheme::light, Scheme::dark, false},
        {"Automatic", Scheme::dark, std::nullopt, false}, {"Automatic", Scheme::light, std::nullopt, true},
        {"Sepia", Scheme::light, std::nullopt, true},     {"light", Scheme::dark, std::nullopt, false},
        {"Automatic", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appearance.toStdString());
        fakes.appearance->desktop = c.desktop;
        store->setAppearance(c.appearance);
        EXPECT_EQ(fakes.appearance->forced, c.forced);
        EXPECT_EQ(store->isLight(), c.isLight);
        // The choice is stored exactly as given, even when it forces nothing.
        EXPECT_TRUE(fakes.defaults->value("velk.appearance") == DefaultsValue(c.appearance));
    }
}

TEST_F(StoreSettings, ALaunchAppliesTheStoredAppearance)
{
    fakes.defaults->setString(QStringLiteral("velk.appearance"), QStringLiteral("Dark"));
    fakes.appearance->desktop = Scheme::light;
    const auto store = makeStore();
    // The stored Dark is forced at launch over a light desktop.
    EXPECT_EQ(fakes.appearance->forced, Scheme::dark);
    EXPECT_FALSE(store->isLight());
}

TEST_F(StoreSettings, SessionLengthResetsTheCountdownOnlyWhileStopped)
{
    const auto store = makeStore();
    store->focus().setSessionLength(50);
    // While stopped, 50 minutes reset the countdown to 3000 seconds.
    EXPECT_EQ(store->focus().secondsRemaining(), 3000);

    store->focus().setIsTimerRunning(true);
    store->focus().setSecondsRemaining(100);
    store->focus().setSessionLength(10);
    // While running, the new length is kept but the countdown goes on from 100.
    EXPECT_EQ(store->focus().secondsRemaining(), 100);
    EXPECT_EQ(store->focus().sessionLength(), 10);
}
