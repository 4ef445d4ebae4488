/*
 * Holds the panel's state, loads it from the user defaults at construction, and writes each
 * setting back through the handler its setter passes to publishHandled. The focus, calendar,
 * downloads, media and appearance services report changes that feed four computed values, which
 * publishComputed compares with the last published ones and signals when they differ. A
 * ChangeBatch, given publishComputed as its callback, stops that recomputation while a hold is
 * open, so a run of setters is compared once. A single-shot precise timer wakes tick() only at the
 * nearest due moment. That moment is the earliest of local midnight, the clipboard poll when the
 * pasteboard gives no change signals, and each feature's next step.
 */
#include "store/VelkStore.h"

#include "platform/Appearance.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/LogCategories.h"
#include "platform/LoginItem.h"
#include "platform/MainQueue.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "store/CalendarFeed.h"
#include "store/ChangeBatch.h"
#include "store/ClipboardHistory.h"
#include "store/DownloadsListing.h"
#include "store/FocusSession.h"
#include "store/MediaService.h"
#include "store/Published.h"
#include "store/StoredNote.h"
#include "store/VelkLanguage.h"

#include <QFileInfo>
#include <QTimer>
#include <algorithm>

namespace {

// Keys of the stored values in the user defaults; the language choice uses
// VelkLanguage::defaultsKey instead.
const QString kFilesKey = QStringLiteral("velk.files");
const QString kTasksKey = QStringLiteral("velk.tasks");
const QString kNoteKey = QStringLiteral("velk.note");
const QString kClipboardKey = QStringLiteral("velk.clipboard");
const QString kHoverKey = QStringLiteral("velk.hover");
const QString kNotchActivityKey = QStringLiteral("velk.showNotchActivity");
const QString kAppearanceKey = QStringLiteral("velk.appearance");
const QString kCompactWidthKey = QStringLiteral("velk.compactWidth");

// Appearance choices as stored and compared; kAutomatic is also the language choice that follows
// the system.
const QString kAutomatic = QStringLiteral("Automatic");
const QString kLight = QStringLiteral("Light");
const QString kDark = QStringLiteral("Dark");

// The pace of the pasteboard look when the pasteboard cannot signal its changes.
constexpr int kTickMilliseconds = 750;

} // namespace

// Runs on the platform's system services; the other constructor takes injected ones.
VelkStore::VelkStore() : VelkStore(platform::systemServices()) {}

VelkStore::VelkStore(platform::Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)),
      batch_(std::make_unique<ChangeBatch>([this] { publishComputed(); })),
      media_(std::make_unique<MediaService>(services_)), focus_(std::make_unique<FocusSession>(services_, *batch_)),
      calendar_(std::make_unique<CalendarFeed>(services_, *batch_)),
      // Text already on the pasteboard at launch is never captured.
      downloads_(std::make_unique<DownloadsListing>(services_)),
      clipboardHistory_(std::make_unique<ClipboardHistory>(services_.pasteboard))
{
    note_ = std::make_unique<StoredNote>(*services_.defaults, kNoteKey, StoredNote::kQuiet, StoredNote::kLongest,
                                         services_.largeBuffers);
    // Runs after every feature object exists, since it connects their signals and refreshes
    // downloads and calendar.
    initialise();
}

VelkStore::~VelkStore() = default;

void VelkStore::initialise()
{
    // While this hold is open, each setter's publishComputed call returns at once, so loading many
    // values does not recompute and signal each time.
    const ChangeBatch::Hold hold(*batch_);
    const platform::UserDefaults& defaults = *services_.defaults;

    // The features' changes reach the computed values and the routine's next wake-up.
    connect(focus_.get(), &FocusSession::isTimerRunningChanged, this, &VelkStore::publishComputed);
    connect(focus_.get(), &FocusSession::nextStepChanged, this, &VelkStore::scheduleTick);
    connect(calendar_.get(), &CalendarFeed::calendarEventsChanged, this, &VelkStore::publishComputed);
    connect(calendar_.get(), &CalendarFeed::nextStepChanged, this, &VelkStore::scheduleTick);
    connect(downloads_.get(), &DownloadsListing::downloadsChanged, this, &VelkStore::publishComputed);
    connect(downloads_.get(), &DownloadsListing::nextStepChanged, this, &VelkStore::scheduleTick);

    // Undecodable lists stay empty and their stored data stays untouched until the
    // list changes.
    if (const auto data = defaults.data(kFilesKey)) {
        // Files whose path is empty or no longer exists on disk are dropped from the loaded list.
        // setFiles is given saveFiles as its handler, which writes the shortened list.
        if (auto stored = VelkFile::decodeList(*data)) {
            QList<VelkFile> present;
            present.reserve(stored->size());
            for (VelkFile& file : *stored) {
                if (!file.path.isEmpty() && QFileInfo::exists(file.path))
                    present.append(std::move(file));
            }
            setFiles(std::move(present));
        }
    }
    if (const auto data = defaults.data(kTasksKey)) {
        if (auto stored = VelkTask::decodeList(*data))
            setTasks(std::move(*stored));
    }

    // Missing keys fall back: an empty note, hover opening and notch activity on, and "Automatic"
    // appearance.
    setNote(defaults.string(kNoteKey).value_or(QString()));
    setClipboardEnabled(defaults.boolean(kClipboardKey));
    setOpenOnHover(defaults.objectAsBool(kHoverKey).value_or(true));
    setShowNotchActivity(defaults.objectAsBool(kNotchActivityKey).value_or(true));
    setAppearance(defaults.string(kAppearanceKey).value_or(kAutomatic));

    // A stored language that is neither "Automatic" nor one of VelkLanguage::codes() becomes
    // "Automatic". For example, a stored "xx" is replaced, and the handler then writes "Automatic"
    // back.
    QString language = defaults.string(VelkLanguage::defaultsKey).value_or(kAutomatic);
    if (language != kAutomatic && !VelkLanguage::codes().contains(language))
        language = kAutomatic;
    setLanguageSelection(std::move(language));

    // Without a stored width the compact width is 240.
    setCompactWidth(defaults.objectAsInteger(kCompactWidthKey).value_or(240));

    // Registers again when enabled and unregisters otherwise, at every launch.
    setStartAtLogin(services_.loginItem->status() == platform::LoginItem::Status::enabled);
    // Forces the scheme for appearance_ directly, not only through setAppearance's handler.
    applyAppearance();

    downloads_->refreshDownloads();
    calendar_->refreshCalendar();

    connect(media_.get(), &MediaService::hasTrackChanged, this, &VelkStore::publishComputed);
    services_.appearance->observeSchemeChanges(this, [this] { publishComputed(); });
    // The last seen save state, so settingsSaveChanged fires only when the observed state actually
    // differs from it.
    settingsSave_ = services_.defaults->saveState();
    services_.defaults->observeSaveState(this, [this] {
        const SettingsSave now = services_.defaults->saveState();
        if (now == settingsSave_)
            return;
        settingsSave_ = now;
        emit settingsSaveChanged();
    });
    // Copies are captured when the pasteboard says so, not looked for on a timer.
    clipboardSignals_ = services_.pasteboard->observeChanges(
        this, [this] { platform::postToMain(this, [this] { captureClipboard(); }); });

    // A child of the store: it dies with the store, and each firing is dropped when
    // the store is gone before the queued tick runs. Set to the next due moment only,
    // so that nothing wakes while nothing is due.
    routine_ = new QTimer(this);
    // Fires once per start; scheduleTick starts it again after every tick with a fresh delay.
    routine_->setSingleShot(true);
    // The default coarse timer may fire up to 5 % late; the countdown is meant to keep its pace.
    routine_->setTimerType(Qt::PreciseTimer);
    // The tick is posted with the store as context rather than run inside the timeout.
    connect(routine_, &QTimer::timeout, this, [this] { platform::postToMain(this, [this] { tick(); }); });
    // First wake-up; the connections made earlier in this method may already have called
    // scheduleTick, which returned because routine_ was still null.
    scheduleTick();
}

// All steps run under one hold, so their combined changes reach the computed values in a single
// comparison.
void VelkStore::tick()
{
    {
        // Also the time itself moves the computed values (an event comes within the hour).
        const ChangeBatch::Hold hold(*batch_);
        // The pasteboard is polled here only when it cannot signal its changes.
        if (!clipboardSignals_)
            captureClipboard();
        focus_->step();
        downloads_->step();
        calendar_->step();
    }
    // Rescheduled after the hold closes, from the features' next steps as they stand after
    // stepping.
    scheduleTick();
}

// The smallest delay among the due moments. For example, at 23:59:30 local time midnight is 30000
// ms away; with polling active the 750 ms poll wins, and a focus step due in 400 ms would beat
// both.
qint64 VelkStore::nextTickDelayMs() const
{
    const QDateTime now = services_.clock->now();
    // The next local midnight: the calendar's day changes.
    const QDateTime local = now.toLocalTime();
    // startOfDay of the next date, so a day lengthened or shortened by a clock shift still ends at
    // its real midnight.
    qint64 next = local.msecsTo(local.date().addDays(1).startOfDay());
    const auto due = [&next](qint64 ms) { next = std::min(next, ms); };
    if (!clipboardSignals_)
        due(kTickMilliseconds);
    if (const std::optional<qint64> step = focus_->msUntilNextStep(now))
        due(*step);
    if (const std::optional<qint64> step = downloads_->msUntilNextStep(now))
        due(*step);
    if (const std::optional<qint64> step = calendar_->msUntilNextStep(now))
        due(*step);
    // A step already due or overdue gives zero or less; the floor of 1 ms keeps the timer from
    // starting with a non-positive delay.
    return std::max<qint64>(next, 1);
}

// True while either the downloads listing or the calendar feed is reading.
bool VelkStore::isReading() const { return downloads_->isReading() || calendar_->isReading(); }

void VelkStore::scheduleTick()
{
    // Null until initialise creates the timer; feature signals arriving before then are ignored
    // here.
    if (!routine_)
        return;
    // QTimer takes an int, so a delay above the int range is clamped.
    routine_->start(int(std::min<qint64>(nextTickDelayMs(), std::numeric_limits<int>::max())));
}

void VelkStore::captureClipboard()
{
    // The history decides with the enabled flag and the current items; it returns nothing when the
    // list should stay as it is.
    if (std::optional<QStringList> items = clipboardHistory_->capture(clipboardEnabled_, clipboardItems_))
        setClipboardItems(std::move(*items));
}

// --- computed values ---

VelkStore::ComputedValues VelkStore::computedValues() const
{
    // The compact size is derived from the activities just computed, so they are computed first.
    ComputedValues values;
    values.notchActivities = notchActivities();
    values.compactSize = compactSizeFor(values.notchActivities);
    values.panelIsVisible = panelIsVisible();
    values.isLight = isLight();
    return values;
}

void VelkStore::publishComputed()
{
    // Skipped while a hold is open; the batch calls this method again when the hold ends.
    if (batch_->isOpen())
        return;
    ComputedValues now = computedValues();
    // After the swap, computed_ holds the new values and `now` the previous ones; only the values
    // that differ are signalled.
    std::swap(computed_, now);
    const ComputedValues& before = now;
    if (computed_.notchActivities != before.notchActivities)
        emit notchActivitiesChanged();
    if (computed_.compactSize != before.compactSize)
        emit compactSizeChanged();
    if (computed_.panelIsVisible != before.panelIsVisible)
        emit panelIsVisibleChanged();
    if (computed_.isLight != before.isLight)
        emit isLightChanged();
}

// An empty reason for a good save, otherwise an English description of the failure.
QString VelkStore::settingsSaveReason(SettingsSave state)
{
    switch (state) {
    case SettingsSave::ok: return {};
    case SettingsSave::diskFull: return QStringLiteral("Disk full");
    case SettingsSave::readOnly: return QStringLiteral("Folder is read-only");
    case SettingsSave::failed: return QStringLiteral("Settings file cannot be written");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

// --- change handlers ---

void VelkStore::saveFiles() { services_.defaults->setData(kFilesKey, VelkFile::encodeList(files_)); }

void VelkStore::saveTasks() { services_.defaults->setData(kTasksKey, VelkTask::encodeList(tasks_)); }

void VelkStore::applyAppearance()
{
    using Scheme = platform::Appearance::Scheme;
    // Any string other than "Light" or "Dark" clears the forced scheme and follows the desktop.
    if (appearance_ == kLight)
        services_.appearance->setForced(Scheme::light);
    else if (appearance_ == kDark)
        services_.appearance->setForced(Scheme::dark);
    else
        services_.appearance->setForced(std::nullopt);
}

bool VelkStore::isLight() const
{
    if (appearance_ == kLight)
        return true;
    if (appearance_ == kDark)
        return false;
    // With no forced choice the answer comes from the desktop's effective scheme.
    return services_.appearance->effective() == platform::Appearance::Scheme::light;
}

void VelkStore::changeLoginState()
{
    platform::LoginItem& item = *services_.loginItem;
    // An optional error text; a failure is only logged and startAtLogin_ keeps the requested
    // value.
    const auto error = startAtLogin_ ? item.registerItem() : item.unregisterItem();
    if (error)
        qCWarning(platform::settingsLog, "VELK: login item setting failed: %s", qUtf8Printable(*error));
}

// --- setters ---

void VelkStore::setExpanded(bool value)
{
    // Computed values are recompared after the field changes, for setters whose fields they may
    // depend on.
    publish(this, expanded_, std::move(value), &VelkStore::expandedChanged);
    publishComputed();
}
void VelkStore::setPreview(bool value)
{
    publish(this, preview_, std::move(value), &VelkStore::previewChanged);
    publishComputed();
}
void VelkStore::setPinned(bool value) { publish(this, pinned_, std::move(value), &VelkStore::pinnedChanged); }
void VelkStore::setIsReceivingFiles(bool value)
{
    publish(this, isReceivingFiles_, std::move(value), &VelkStore::isReceivingFilesChanged);
}
void VelkStore::setSelectedTab(VelkTab value)
{
    publish(this, selectedTab_, std::move(value), &VelkStore::selectedTabChanged);
}
void VelkStore::setFiles(QList<VelkFile> value)
{
    publishHandled(this, files_, std::move(value), &VelkStore::filesChanged, [this] { saveFiles(); });
    publishComputed();
}
void VelkStore::setNote(QString value)
{
    // noteChanged is emitted on every call, even when the text is unchanged.
    note_->set(std::move(value));
    emit noteChanged();
}
const QString& VelkStore::note() const { return note_->text(); }
void VelkStore::editNote(qsizetype from, qsizetype removed, QStringView added)
{
    // A ranged edit: `removed` characters at `from` are replaced by `added`, without resetting the
    // whole text.
    note_->edit(from, removed, added);
    emit noteChanged();
}
void VelkStore::setTasks(QList<VelkTask> value)
{
    publishHandled(this, tasks_, std::move(value), &VelkStore::tasksChanged, [this] { saveTasks(); });
    publishComputed();
}
void VelkStore::setClipboardItems(QStringList value)
{
    publish(this, clipboardItems_, std::move(value), &VelkStore::clipboardItemsChanged);
}
void VelkStore::setClipboardEnabled(bool value)
{
    // Switching the history off keeps what it holds.
    publishHandled(this, clipboardEnabled_, std::move(value), &VelkStore::clipboardEnabledChanged,
                   [this] { services_.defaults->setBool(kClipboardKey, clipboardEnabled_); });
}
void VelkStore::setOpenOnHover(bool value)
{
    publishHandled(this, openOnHover_, std::move(value), &VelkStore::openOnHoverChanged,
                   [this] { services_.defaults->setBool(kHoverKey, openOnHover_); });
}
void VelkStore::setShowNotchActivity(bool value)
{
    publishHandled(this, showNotchActivity_, std::move(value), &VelkStore::showNotchActivityChanged,
                   [this] { services_.defaults->setBool(kNotchActivityKey, showNotchActivity_); });
    publishComputed();
}
void VelkStore::setAppearance(QString value)
{
    // Kept as given: anything but "Light" or "Dark" follows the desktop.
    publishHandled(this, appearance_, std::move(value), &VelkStore::appearanceChanged, [this] {
        services_.defaults->setString(kAppearanceKey, appearance_);
        applyAppearance();
    });
    publishComputed();
}
void VelkStore::setLanguageSelection(QString value)
{
    // Stored before the callback runs: the callback's texts look the choice up in the defaults.
    publishHandled(this, languageSelection_, std::move(value), &VelkStore::languageSelectionChanged, [this] {
        services_.defaults->setString(VelkLanguage::defaultsKey, languageSelection_);
        emit languageChanged();
    });
}
void VelkStore::checkForUpdates()
{
    // Emits the request only when update checks are possible; otherwise the call does nothing.
    if (canCheckForUpdates_)
        emit updateCheckRequested();
}

// The injected clock's time, the same one the routine schedules against.
QDateTime VelkStore::now() const { return services_.clock->now(); }

void VelkStore::setCompactWidth(qint64 value)
{
    publishHandled(this, compactWidth_, std::move(value), &VelkStore::compactWidthChanged,
                   [this] { services_.defaults->setInteger(kCompactWidthKey, compactWidth_); });
    publishComputed();
}
void VelkStore::setNativeNotchSize(std::optional<QSizeF> value)
{
    publish(this, nativeNotchSize_, std::move(value), &VelkStore::nativeNotchSizeChanged);
    publishComputed();
}
void VelkStore::setStartAtLogin(bool value)
{
    // Each accepted change registers or unregisters the login item through changeLoginState.
    publishHandled(this, startAtLogin_, std::move(value), &VelkStore::startAtLoginChanged,
                   [this] { changeLoginState(); });
}
void VelkStore::setSecondsSinceHover(double value)
{
    publish(this, secondsSinceHover_, std::move(value), &VelkStore::secondsSinceHoverChanged);
}
