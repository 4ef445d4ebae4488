#include "VelkStore.h"

#include "MediaService.h"
#include "Published.h"

#include <QTimer>

VelkStore::VelkStore() : VelkStore(platform::systemServices()) {}

VelkStore::VelkStore(platform::Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), media_(std::make_unique<MediaService>(services_))
{
    initialise();
}

VelkStore::~VelkStore() = default;

void VelkStore::initialise() {}

void VelkStore::setExpanded(bool value) { publish(this, expanded_, std::move(value), &VelkStore::expandedChanged); }
void VelkStore::setPreview(bool value) { publish(this, preview_, std::move(value), &VelkStore::previewChanged); }
void VelkStore::setPinned(bool value) { publish(this, pinned_, std::move(value), &VelkStore::pinnedChanged); }
void VelkStore::setIsReceivingFiles(bool value) { publish(this, isReceivingFiles_, std::move(value), &VelkStore::isReceivingFilesChanged); }
void VelkStore::setSelectedTab(VelkTab value) { publish(this, selectedTab_, std::move(value), &VelkStore::selectedTabChanged); }
void VelkStore::setFiles(QList<VelkFile> value) { publish(this, files_, std::move(value), &VelkStore::filesChanged); }
void VelkStore::setNote(QString value) { publish(this, note_, std::move(value), &VelkStore::noteChanged); }
void VelkStore::setTasks(QList<VelkTask> value) { publish(this, tasks_, std::move(value), &VelkStore::tasksChanged); }
void VelkStore::setClipboardItems(QStringList value) { publish(this, clipboardItems_, std::move(value), &VelkStore::clipboardItemsChanged); }
void VelkStore::setDownloads(QList<VelkDownload> value) { publish(this, downloads_, std::move(value), &VelkStore::downloadsChanged); }
void VelkStore::setCalendarEvents(QList<VelkEvent> value) { publish(this, calendarEvents_, std::move(value), &VelkStore::calendarEventsChanged); }
void VelkStore::setCalendarPermission(bool value) { publish(this, calendarPermission_, std::move(value), &VelkStore::calendarPermissionChanged); }
void VelkStore::setCalendarMessage(QString value) { publish(this, calendarMessage_, std::move(value), &VelkStore::calendarMessageChanged); }
void VelkStore::setIsTimerRunning(bool value) { publish(this, isTimerRunning_, std::move(value), &VelkStore::isTimerRunningChanged); }
void VelkStore::setSecondsRemaining(int value) { publish(this, secondsRemaining_, std::move(value), &VelkStore::secondsRemainingChanged); }
void VelkStore::setSessionLength(int value) { publish(this, sessionLength_, std::move(value), &VelkStore::sessionLengthChanged); }
void VelkStore::setTimerFinished(bool value) { publish(this, timerFinished_, std::move(value), &VelkStore::timerFinishedChanged); }
void VelkStore::setUseSystemDoNotDisturb(bool value) { publish(this, useSystemDoNotDisturb_, std::move(value), &VelkStore::useSystemDoNotDisturbChanged); }
void VelkStore::setSystemFocusMessage(QString value) { publish(this, systemFocusMessage_, std::move(value), &VelkStore::systemFocusMessageChanged); }
void VelkStore::setSystemFocusIsConnected(bool value) { publish(this, systemFocusIsConnected_, std::move(value), &VelkStore::systemFocusIsConnectedChanged); }
void VelkStore::setSystemFocusCheckingSetup(bool value) { publish(this, systemFocusCheckingSetup_, std::move(value), &VelkStore::systemFocusCheckingSetupChanged); }
void VelkStore::setSystemFocusSetupChecked(bool value) { publish(this, systemFocusSetupChecked_, std::move(value), &VelkStore::systemFocusSetupCheckedChanged); }
void VelkStore::setSystemFocusOnAvailable(bool value) { publish(this, systemFocusOnAvailable_, std::move(value), &VelkStore::systemFocusOnAvailableChanged); }
void VelkStore::setSystemFocusOffAvailable(bool value) { publish(this, systemFocusOffAvailable_, std::move(value), &VelkStore::systemFocusOffAvailableChanged); }
void VelkStore::setSystemFocusSetupError(std::optional<QString> value) { publish(this, systemFocusSetupError_, std::move(value), &VelkStore::systemFocusSetupErrorChanged); }
void VelkStore::setClipboardEnabled(bool value) { publish(this, clipboardEnabled_, std::move(value), &VelkStore::clipboardEnabledChanged); }
void VelkStore::setOpenOnHover(bool value) { publish(this, openOnHover_, std::move(value), &VelkStore::openOnHoverChanged); }
void VelkStore::setShowNotchActivity(bool value) { publish(this, showNotchActivity_, std::move(value), &VelkStore::showNotchActivityChanged); }
void VelkStore::setAppearance(QString value) { publish(this, appearance_, std::move(value), &VelkStore::appearanceChanged); }
void VelkStore::setLanguageSelection(QString value) { publish(this, languageSelection_, std::move(value), &VelkStore::languageSelectionChanged); }
void VelkStore::setCompactWidth(int value) { publish(this, compactWidth_, std::move(value), &VelkStore::compactWidthChanged); }
void VelkStore::setNativeNotchSize(std::optional<QSizeF> value) { publish(this, nativeNotchSize_, std::move(value), &VelkStore::nativeNotchSizeChanged); }
void VelkStore::setStartAtLogin(bool value) { publish(this, startAtLogin_, std::move(value), &VelkStore::startAtLoginChanged); }
void VelkStore::setSecondsSinceHover(double value) { publish(this, secondsSinceHover_, std::move(value), &VelkStore::secondsSinceHoverChanged); }
