#pragma once

#include "platform/Services.h"
#include "store/VelkRecords.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MediaService;
class QTimer;

// The application's one observable model: presentation flags, each feature's data,
// the settings and the notch geometry. Main thread only. Every setter stores the
// value, runs the property's change handler and emits its signal, on every call.
class VelkStore : public QObject {
    Q_OBJECT

public:
    // An item shown in the wings beside the notch.
    struct NotchActivity {
        enum Kind { downloads, shelf, tasks, calendar, music, focus };
        Kind kind;
        int count = 0; // for downloads, shelf, tasks and calendar
        friend bool operator==(const NotchActivity&, const NotchActivity&) = default;
    };

    // The store on the system services.
    VelkStore();
    // The store on the given services (tests). VelkLanguage is left as it is: its
    // environment is process-wide, and whoever composes the services points it at the
    // same defaults (the system services do so by default).
    explicit VelkStore(platform::Services services, QObject* parent = nullptr);
    ~VelkStore() override;

    // --- presentation ---
    bool expanded() const { return expanded_; }
    void setExpanded(bool value);
    bool preview() const { return preview_; }
    void setPreview(bool value);
    bool pinned() const { return pinned_; }
    void setPinned(bool value);
    bool isReceivingFiles() const { return isReceivingFiles_; }
    void setIsReceivingFiles(bool value);
    VelkTab selectedTab() const { return selectedTab_; }
    void setSelectedTab(VelkTab value);

    std::function<void()> checkForUpdates;

    // --- shelf, note, to-dos, clipboard, downloads ---
    const QList<VelkFile>& files() const { return files_; }
    void setFiles(QList<VelkFile> value);
    const QString& note() const { return note_; }
    void setNote(QString value);
    const QList<VelkTask>& tasks() const { return tasks_; }
    void setTasks(QList<VelkTask> value);
    const QStringList& clipboardItems() const { return clipboardItems_; }
    void setClipboardItems(QStringList value);
    const QList<VelkDownload>& downloads() const { return downloads_; }
    void setDownloads(QList<VelkDownload> value);

    // --- calendar ---
    const QList<VelkEvent>& calendarEvents() const { return calendarEvents_; }
    void setCalendarEvents(QList<VelkEvent> value);
    const QDateTime& calendarVisibleStart() const { return calendarVisibleStart_; }
    bool calendarPermission() const { return calendarPermission_; }
    void setCalendarPermission(bool value);
    const QString& calendarMessage() const { return calendarMessage_; }
    void setCalendarMessage(QString value);

    // --- focus timer ---
    bool isTimerRunning() const { return isTimerRunning_; }
    void setIsTimerRunning(bool value);
    int secondsRemaining() const { return secondsRemaining_; }
    void setSecondsRemaining(int value);
    int sessionLength() const { return sessionLength_; }
    void setSessionLength(int value);
    bool timerFinished() const { return timerFinished_; }
    void setTimerFinished(bool value);
    bool useSystemDoNotDisturb() const { return useSystemDoNotDisturb_; }
    void setUseSystemDoNotDisturb(bool value);
    const QString& systemFocusMessage() const { return systemFocusMessage_; }
    void setSystemFocusMessage(QString value);
    bool systemFocusIsConnected() const { return systemFocusIsConnected_; }
    void setSystemFocusIsConnected(bool value);
    bool systemFocusCheckingSetup() const { return systemFocusCheckingSetup_; }
    void setSystemFocusCheckingSetup(bool value);
    bool systemFocusSetupChecked() const { return systemFocusSetupChecked_; }
    void setSystemFocusSetupChecked(bool value);
    bool systemFocusOnAvailable() const { return systemFocusOnAvailable_; }
    void setSystemFocusOnAvailable(bool value);
    bool systemFocusOffAvailable() const { return systemFocusOffAvailable_; }
    void setSystemFocusOffAvailable(bool value);
    const std::optional<QString>& systemFocusSetupError() const { return systemFocusSetupError_; }
    void setSystemFocusSetupError(std::optional<QString> value);

    // --- settings ---
    bool clipboardEnabled() const { return clipboardEnabled_; }
    void setClipboardEnabled(bool value);
    bool openOnHover() const { return openOnHover_; }
    void setOpenOnHover(bool value);
    bool showNotchActivity() const { return showNotchActivity_; }
    void setShowNotchActivity(bool value);
    const QString& appearance() const { return appearance_; }
    void setAppearance(QString value);
    const QString& languageSelection() const { return languageSelection_; }
    void setLanguageSelection(QString value);

    std::function<void()> onLanguageChanged;

    qint64 compactWidth() const { return compactWidth_; }
    void setCompactWidth(qint64 value);
    const std::optional<QSizeF>& nativeNotchSize() const { return nativeNotchSize_; }
    void setNativeNotchSize(std::optional<QSizeF> value);
    static constexpr double notchStatusWingWidth = 94;
    bool startAtLogin() const { return startAtLogin_; }
    void setStartAtLogin(bool value);
    double secondsSinceHover() const { return secondsSinceHover_; }
    void setSecondsSinceHover(double value);

    MediaService& media() const { return *media_; }
    platform::CalendarStore& eventStore() const { return *services_.calendarStore; }
    // The desktop's open and reveal, for views that hand files to the file manager.
    platform::Workspace& workspace() const { return *services_.workspace; }
    const platform::DateFormatter* dateFormatter() const { return services_.dateFormatter.get(); } // null: QLocale formats
    const platform::Services& services() const { return services_; }

    bool isLight() const;

    // --- presentation operations, notch activities ---
    void showPreview();
    void showTab(VelkTab tab);
    void dismissPanel();
    bool panelIsVisible() const { return preview_ || expanded_; }
    QList<NotchActivity> notchActivities() const;
    QSizeF compactSize() const;

    // --- shelf, note, to-dos, clipboard ---
    void addFiles(const QStringList& paths);
    void addFilesWithPicker();
    void removeFile(const VelkFile& file);
    void openFile(const VelkFile& file);
    void addTask(const QString& title);
    void toggleTask(const QUuid& id);
    void removeTask(const QUuid& id);
    void copyToClipboard(const QString& text);
    void resetClipboard();

    // --- downloads ---
    void refreshDownloads();
    void openDownloads();
    void openDownload(const VelkDownload& download);
    QString downloadsFolder() const;

    // --- focus timer ---
    void startPauseTimer();
    void resetTimer();
    void refreshSystemFocusSetup();
    void openSystemFocusSetup();

    // --- calendar ---
    void refreshCalendar();
    void requestCalendar();
    void showCalendarPermissions();
    void setCalendarVisibleStart(const QDateTime& date);
    bool createCalendarEvent(const QString& title, const QDateTime& date, qint64 durationMinutes = 60);

    // One step of the 0.75 s timer; public so tests can drive it without waiting.
    void tick();

signals:
    void expandedChanged();
    void previewChanged();
    void pinnedChanged();
    void isReceivingFilesChanged();
    void selectedTabChanged();
    void filesChanged();
    void noteChanged();
    void tasksChanged();
    void clipboardItemsChanged();
    void downloadsChanged();
    void calendarEventsChanged();
    void calendarVisibleStartChanged();
    void calendarPermissionChanged();
    void calendarMessageChanged();
    void isTimerRunningChanged();
    void secondsRemainingChanged();
    void sessionLengthChanged();
    void timerFinishedChanged();
    void useSystemDoNotDisturbChanged();
    void systemFocusMessageChanged();
    void systemFocusIsConnectedChanged();
    void systemFocusCheckingSetupChanged();
    void systemFocusSetupCheckedChanged();
    void systemFocusOnAvailableChanged();
    void systemFocusOffAvailableChanged();
    void systemFocusSetupErrorChanged();
    void clipboardEnabledChanged();
    void openOnHoverChanged();
    void showNotchActivityChanged();
    void appearanceChanged();
    void languageSelectionChanged();
    void compactWidthChanged();
    void nativeNotchSizeChanged();
    void startAtLoginChanged();
    void secondsSinceHoverChanged();

private:
    static QDateTime distantPast();
    void initialise();
    void saveFiles();
    void saveTasks();
    void applyAppearance();
    void changeLoginState();
    void clipboardStep();

    // focus timer (private operations)
    void focusCountdownStep();
    void enableSystemFocusForRemainingTime();
    void disableSystemFocus();

    platform::Services services_;

    bool expanded_ = false;
    bool preview_ = false;
    bool pinned_ = false;
    bool isReceivingFiles_ = false;
    VelkTab selectedTab_ = VelkTab::media;
    QList<VelkFile> files_;
    QString note_;
    QList<VelkTask> tasks_;
    QStringList clipboardItems_;
    QList<VelkDownload> downloads_;
    QList<VelkEvent> calendarEvents_;
    QDateTime calendarVisibleStart_;
    bool calendarPermission_ = false;
    QString calendarMessage_ = QStringLiteral("Allow calendar access to see your upcoming events.");
    bool isTimerRunning_ = false;
    int secondsRemaining_ = 1500;
    int sessionLength_ = 25;
    bool timerFinished_ = false;
    bool useSystemDoNotDisturb_ = true;
    QString systemFocusMessage_ = QStringLiteral("Check Apple Shortcuts setup to enable macOS Do Not Disturb.");
    bool systemFocusIsConnected_ = false;
    bool systemFocusCheckingSetup_ = false;
    bool systemFocusSetupChecked_ = false;
    bool systemFocusOnAvailable_ = false;
    bool systemFocusOffAvailable_ = false;
    std::optional<QString> systemFocusSetupError_;
    qint64 systemFocusGeneration_ = 0;
    bool clipboardEnabled_ = false;
    bool openOnHover_ = true;
    bool showNotchActivity_ = true;
    QString appearance_ = QStringLiteral("Automatic");
    QString languageSelection_ = QStringLiteral("Automatic");
    qint64 compactWidth_ = 240;
    std::optional<QSizeF> nativeNotchSize_;
    bool startAtLogin_ = false;
    double secondsSinceHover_ = 0.42;
    std::unique_ptr<MediaService> media_;
    QTimer* routine_ = nullptr;
    std::optional<QDateTime> timerEnd_;
    qint64 clipboardChangeCount_ = 0;
    QDateTime lastDownloadScan_;
    QDateTime lastCalendarScan_;
    // Start times (ms since the epoch, ascending) of the timed events in calendarEvents_,
    // kept by setCalendarEvents: converting local dates on every poll is too slow.
    std::vector<qint64> timedEventStarts_;

    // The Focus shortcuts runner, built on first use from the services.
    std::shared_ptr<class VelkFocusShortcuts> focusShortcuts_;
    VelkFocusShortcuts& focusShortcuts();
};
