/*
 * Checks that the store and its feature objects publish their properties through Qt's meta-object
 * system, and that derived values announce a change only when they really change. The name tables
 * list each owner's own properties in declaration order. names() flattens those tables so the
 * first test can compare them, element by element, with what the meta-object declares.
 * ComputedSpies keeps one QSignalSpy per derived signal, and take() returns and clears their
 * counts, so each step of a scenario is measured on its own. Every test builds its store with the
 * fixture's makeStore() and drives it only through the fixture's fakes.
 */
#include "store/CalendarFeed.h"
#include "store/DownloadsListing.h"
#include "store/FocusSession.h"
#include "store/MediaService.h"
#include "store/StoreFixture.h"

#include <QImage>
#include <QMetaProperty>
#include <QSignalSpy>
#include <functional>
#include <span>

using Scheme = platform::Appearance::Scheme;

namespace {

// Published properties of the store, in the order its meta-object must declare them. The first
// test requires each one to be writable and to notify through a signal named after it plus
// "Changed".
const char* const kPublished[] = {"expanded",       "preview",
                                  "pinned",         "isReceivingFiles",
                                  "selectedTab",    "files",
                                  "note",           "tasks",
                                  "clipboardItems", "clipboardEnabled",
                                  "openOnHover",    "showNotchActivity",
                                  "appearance",     "languageSelection",
                                  "compactWidth",   "nativeNotchSize",
                                  "startAtLogin",   "secondsSinceHover"};
// Read-only derived properties of the store. They must be declared after the published ones and
// must have a notify signal, but no setter.
const char* const kComputed[] = {"notchActivities", "compactSize", "panelIsVisible", "isLight", "settingsSave"};
// Published properties of the focus object, checked the same way as the store's.
const char* const kFocusPublished[] = {"isTimerRunning",         "secondsRemaining",         "sessionLength",
                                       "timerFinished",          "useSystemDoNotDisturb",    "systemFocusMessage",
                                       "systemFocusIsConnected", "systemFocusCheckingSetup", "systemFocusSetupChecked",
                                       "systemFocusOnAvailable", "systemFocusOffAvailable",  "systemFocusSetupError"};
const char* const kDownloadsPublished[] = {"downloads"};
const char* const kCalendarPublished[] = {"calendarEvents", "calendarVisibleStart", "calendarPermission",
                                          "calendarMessage"};

// Concatenates the tables in the order given. Order matters because the result is compared element
// by element with the declared properties.
QStringList names(std::initializer_list<std::span<const char* const>> lists)
{
    QStringList all;
    for (const auto& list : lists)
        for (const char* name : list)
            all.append(QString::fromLatin1(name));
    return all;
}

// How often each computed value announced a change.
class ComputedSpies {
public:
    explicit ComputedSpies(VelkStore& store)
        : activities(&store, &VelkStore::notchActivitiesChanged), size(&store, &VelkStore::compactSizeChanged),
          visible(&store, &VelkStore::panelIsVisibleChanged), light(&store, &VelkStore::isLightChanged)
    {
    }
    // Counts come back in the fixed order activities, compact size, panel visible, light. Every
    // spy is then cleared, so the next call sees only what happened since this one.
    std::array<int, 4> take()
    {
        // QSignalSpy::count() returns a qsizetype, so each count is narrowed to int to fit the
        // array.
        const std::array<int, 4> counts{int(activities.count()), int(size.count()), int(visible.count()),
                                        int(light.count())};
        for (QSignalSpy* spy : {&activities, &size, &visible, &light})
            spy->clear();
        return counts;
    }

private:
    // Members are initialized in this declaration order, which the constructor's initializer list
    // follows.
    QSignalSpy activities, size, visible, light;
};

} // namespace

using StoreObservation = StoreFixture;

TEST_F(StoreObservation, EveryPublishedPropertyNotifiesOnEveryWriteThroughTheMetaObject)
{
    const auto store = makeStore();
    // The store and the feature objects it holds: what each declares, and which of it is published.
    const struct {
        QObject* object;
        QStringList published;
        QStringList computed;
    } owners[] = {
        {store.get(), names({kPublished}), names({kComputed})},
        {&store->focus(), names({kFocusPublished}), {}},
        {&store->calendar(), names({kCalendarPublished}), {}},
        {&store->downloadsListing(), names({kDownloadsPublished}), {}},
    };
    for (const auto& owner : owners) {
        const QMetaObject& meta = *owner.object->metaObject();
        SCOPED_TRACE(meta.className());
        QStringList declared;
        // Starting at propertyOffset() skips properties inherited from base classes such as
        // QObject's objectName, so only the class's own declarations are compared.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            declared.append(QString::fromLatin1(meta.property(i).name()));
        // Published names come first, then computed ones. A property that is missing, extra or
        // declared out of order fails here.
        EXPECT_EQ(declared, owner.published + owner.computed);

        for (const QString& name : owner.published) {
            SCOPED_TRACE(name.toStdString());
            const QMetaProperty property = meta.property(meta.indexOfProperty(name.toLatin1()));
            ASSERT_TRUE(property.hasNotifySignal());
            EXPECT_EQ(property.notifySignal().name(), name.toLatin1() + "Changed");
            ASSERT_TRUE(property.isWritable());
            QSignalSpy spy(owner.object, property.notifySignal());
            // Writing back the value just read changes nothing, yet exactly one notification is
            // expected. Setters must therefore signal on every write, not only on a change.
            ASSERT_TRUE(property.write(owner.object, property.read(owner.object))); // the same value again
            EXPECT_EQ(spy.count(), 1);
        }
        for (const QString& name : owner.computed) {
            SCOPED_TRACE(name.toStdString());
            const QMetaProperty property = meta.property(meta.indexOfProperty(name.toLatin1()));
            // Derived values must stay read-only while still naming a Changed signal, so observers
            // can bind to them.
            EXPECT_FALSE(property.isWritable());
            EXPECT_EQ(property.notifySignal().name(), name.toLatin1() + "Changed");
        }
    }
}

TEST_F(StoreObservation, ComputedValuesAnnounceOnlyRealChangesOncePerOperation)
{
    const auto store = makeStore();
    ComputedSpies spies(*store);
    const QList<VelkTask> oneOpen{{QUuid::createUuid(), QStringLiteral("open"), false}};
    // Paths of three files written under the fixture's home directory, used as one drop.
    const QStringList drop{home.write("a", "x"), home.write("b", "x"), home.write("c", "x")};

    using Counts = std::array<int, 4>; // activities, compact size, panel visible, light
    // The steps share one store and run in order, so each expectation depends on the state left by
    // the steps before it. "and is reset" counts once only because a session was running. The
    // second reset, on a stopped session, counts nothing. "forced light on a light desktop" and
    // "following the dark desktop" leave isLight where it already stood.
    const struct {
        const char* name;
        std::function<void()> act;
        Counts expected;
    } steps[] = {
        {"an open to-do", [&] { store->setTasks(oneOpen); }, {1, 0, 0, 0}},
        {"the same list again", [&] { store->setTasks(oneOpen); }, {0, 0, 0, 0}},
        {"a notch", [&] { store->setNativeNotchSize(QSizeF(185, 32)); }, {0, 1, 0, 0}},
        {"a drop of three files", [&] { store->addFiles(drop); }, {1, 0, 0, 0}},
        {"a note, which no computed value reads", [&] { store->setNote(QStringLiteral("n")); }, {0, 0, 0, 0}},
        {"a track starts",
         [&] {
             // The fake answers the media service's pending query with a titled track and artwork.
             // The music activity appears, so only the activities count moves.
             fakes.nowPlaying->answer(
                 QVariantMap{{QStringLiteral("NowPlayingInfoTitle"), QStringLiteral("Song")},
                             {QStringLiteral("NowPlayingInfoArtwork"), QImage(2, 2, QImage::Format_RGB32)}});
         },
         {1, 0, 0, 0}},
        {"a focus session starts", [&] { store->focus().startPauseTimer(); }, {1, 0, 0, 0}},
        {"and is reset", [&] { store->focus().resetTimer(); }, {1, 0, 0, 0}},
        {"a reset of a stopped session", [&] { store->focus().resetTimer(); }, {0, 0, 0, 0}},
        {"the preview", [&] { store->showPreview(); }, {0, 0, 1, 0}},
        {"the preview becomes the panel", [&] { store->showTab(VelkTab::shelf); }, {0, 0, 0, 0}},
        {"dismissed", [&] { store->dismissPanel(); }, {0, 0, 1, 0}},
        {"activities hidden", [&] { store->setShowNotchActivity(false); }, {1, 1, 0, 0}},
        {"forced light on a light desktop", [&] { store->setAppearance(QStringLiteral("Light")); }, {0, 0, 0, 0}},
        {"forced dark", [&] { store->setAppearance(QStringLiteral("Dark")); }, {0, 0, 0, 1}},
        {"the desktop turns dark while forced", [&] { fakes.appearance->announce(Scheme::dark); }, {0, 0, 0, 0}},
        {"following the dark desktop", [&] { store->setAppearance(QStringLiteral("Automatic")); }, {0, 0, 0, 0}},
        {"the desktop turns light", [&] { fakes.appearance->announce(Scheme::light); }, {0, 0, 0, 1}},
    };
    for (const auto& step : steps) {
        step.act();
        // take() clears the spies after each step, so every row counts only its own action; the
        // step name labels any failure.
        EXPECT_EQ(spies.take(), step.expected) << step.name;
    }
    // Confirms that the track step took effect, and that Automatic ends on the light desktop
    // announced last.
    EXPECT_TRUE(store->media().hasTrack());
    EXPECT_TRUE(store->isLight());
}

TEST_F(StoreObservation, ATickWithNothingChangedAnnouncesNothingButTheHourComingRoundDoes)
{
    // A file in Downloads gives each rescan an entry to list.
    home.write("Downloads/movie.part", "x");
    // Two hours ahead puts the meeting outside the one-hour window, so it adds no activity during
    // the first 75 s.
    const QDateTime meeting = fakes.clock->now().addSecs(2 * 3600);
    fakes.calendarStore->stored = {
        {QStringLiteral("m"), QStringLiteral("Meeting"), meeting, meeting.addSecs(1800), false, {}}};
    const auto store = makeStore();
    store->setNativeNotchSize(QSizeF(185, 32));
    ComputedSpies spies(*store);
    QSignalSpy downloads(&store->downloadsListing(), &DownloadsListing::downloadsChanged);
    QSignalSpy events(&store->calendar(), &CalendarFeed::calendarEventsChanged);

    // 100 ticks of 0.75 s move the fake clock 75 s. Rescans more than 7 s apart give more than
    // five downloads notifications, and the calendar list is announced once.
    for (int i = 0; i < 100; ++i) { // 75 s: rescans of the folder and one of the calendar
        fakes.clock->advance(0.75);
        store->tick();
    }
    EXPECT_GT(downloads.count(), 5);
    EXPECT_EQ(events.count(), 1);
    // The lists were re-announced, but no derived value changed, so none of them announced.
    EXPECT_EQ(spies.take(), (std::array<int, 4>{0, 0, 0, 0}));

    // 3599 s before the start is inside the hour, so this tick adds the calendar activity and
    // announces activities exactly once.
    fakes.clock->set(meeting.addSecs(-3599));
    store->tick();
    EXPECT_EQ(spies.take(), (std::array<int, 4>{1, 0, 0, 0}));
}

TEST_F(StoreObservation, TheSettingsSaveStateFollowsTheDefaultsAndAnnouncesOnlyChanges)
{
    using Save = VelkStore::SettingsSave;
    // The state is set before the store exists, so the store must read it at start, not only
    // follow later changes.
    fakes.defaults->setSaveState(Save::readOnly); // already failing when the store starts
    const auto store = makeStore();
    EXPECT_EQ(store->settingsSave(), Save::readOnly);
    QSignalSpy spy(store.get(), &VelkStore::settingsSaveChanged);
    // Starting from readOnly, the sequence readOnly, diskFull, diskFull, ok, ok changes only at
    // diskFull and at the first ok. That gives the two notifications expected below.
    for (const Save state : {Save::readOnly, Save::diskFull, Save::diskFull, Save::ok, Save::ok}) {
        fakes.defaults->setSaveState(state);
        EXPECT_EQ(store->settingsSave(), state);
    }
    EXPECT_EQ(spy.count(), 2);
}
