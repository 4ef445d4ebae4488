#pragma once

#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "store/VelkRecords.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class CalendarFeed;
class ChangeBatch;
class ClipboardHistory;
class DownloadsListing;
class FocusSession;
class MediaService;
class QTimer;
class StoredNote;

// The application's one observable model: presentation flags, each feature's data,
// the settings and the notch geometry. Main thread only. Every setter stores the
// value, runs the property's change handler and emits its signal, on every call.
// A facade: the self-contained rules live in small classes of their own
// (ClipboardHistory, StoredNote), and whole features in observable objects reached
// through it (focus(), calendar(), downloadsListing()), each in a header of its own, so that
// a change to one of them rebuilds the store and that feature's views, not every view.
class VelkStore : public QObject {
    Q_OBJECT
    // The published properties: every write notifies, also when the value is unchanged.
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(bool preview READ preview WRITE setPreview NOTIFY previewChanged)
    Q_PROPERTY(bool pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)
    Q_PROPERTY(bool isReceivingFiles READ isReceivingFiles WRITE setIsReceivingFiles NOTIFY isReceivingFilesChanged)
    Q_PROPERTY(VelkTab selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QList<VelkFile> files READ files WRITE setFiles NOTIFY filesChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(QList<VelkTask> tasks READ tasks WRITE setTasks NOTIFY tasksChanged)
    Q_PROPERTY(QStringList clipboardItems READ clipboardItems WRITE setClipboardItems NOTIFY clipboardItemsChanged)
    Q_PROPERTY(bool clipboardEnabled READ clipboardEnabled WRITE setClipboardEnabled NOTIFY clipboardEnabledChanged)
    Q_PROPERTY(bool openOnHover READ openOnHover WRITE setOpenOnHover NOTIFY openOnHoverChanged)
    Q_PROPERTY(bool showNotchActivity READ showNotchActivity WRITE setShowNotchActivity NOTIFY showNotchActivityChanged)
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(
        QString languageSelection READ languageSelection WRITE setLanguageSelection NOTIFY languageSelectionChanged)
    Q_PROPERTY(qint64 compactWidth READ compactWidth WRITE setCompactWidth NOTIFY compactWidthChanged)
    Q_PROPERTY(std::optional<QSizeF> nativeNotchSize READ nativeNotchSize WRITE setNativeNotchSize NOTIFY
                   nativeNotchSizeChanged)
    Q_PROPERTY(bool startAtLogin READ startAtLogin WRITE setStartAtLogin NOTIFY startAtLoginChanged)
    Q_PROPERTY(
        double secondsSinceHover READ secondsSinceHover WRITE setSecondsSinceHover NOTIFY secondsSinceHoverChanged)
    // Values computed from several properties: they notify only when they really change.
    Q_PROPERTY(QList<VelkStore::NotchActivity> notchActivities READ notchActivities NOTIFY notchActivitiesChanged)
    Q_PROPERTY(QSizeF compactSize READ compactSize NOTIFY compactSizeChanged)
    Q_PROPERTY(bool panelIsVisible READ panelIsVisible NOTIFY panelIsVisibleChanged)
    Q_PROPERTY(bool isLight READ isLight NOTIFY isLightChanged)
    // Whether the settings reach their file; notifies only when it really changes.
    Q_PROPERTY(SettingsSave settingsSave READ settingsSave NOTIFY settingsSaveChanged)

public:
    // An item shown in the wings beside the notch.
    struct NotchActivity {
        enum Kind { downloads, shelf, tasks, calendar, music, focus };
        Kind kind;
        int count = 0; // for downloads, shelf, tasks and calendar
        friend bool operator==(const NotchActivity&, const NotchActivity&) = default;
    };

    // Whether what the store has set in the user defaults reaches lasting storage:
    // `ok`, or why the last attempt failed (the values stay in memory and are retried).
    using SettingsSave = platform::UserDefaults::SaveState;
    // The English text key of the reason settings are not saved; empty when they are.
    static QString settingsSaveReason(SettingsSave state);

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

    // Updates can be checked when the application has an updater, which it says at start.
    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    void setCanCheckForUpdates(bool value) { canCheckForUpdates_ = value; }
    // Asks the application's updater to check now (updateCheckRequested); nothing without one.
    void checkForUpdates();

    // --- shelf, note, to-dos, clipboard ---
    const QList<VelkFile>& files() const { return files_; }
    void setFiles(QList<VelkFile> value);
    const QString& note() const;
    void setNote(QString value);
    // An edit typed into the note: `removed` characters at `from` replaced by `added`.
    // Notifies like setNote, without handing the store a copy of the whole note.
    void editNote(qsizetype from, qsizetype removed, QStringView added);
    const QList<VelkTask>& tasks() const { return tasks_; }
    void setTasks(QList<VelkTask> value);
    const QStringList& clipboardItems() const { return clipboardItems_; }
    void setClipboardItems(QStringList value);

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
    // The Focus tab's countdown and its Do Not Disturb request.
    FocusSession& focus() const { return *focus_; }
    // The Calendar tab's week of events, its access and its message.
    CalendarFeed& calendar() const { return *calendar_; }
    // The Downloads tab's newest files of the download folder.
    DownloadsListing& downloadsListing() const { return *downloads_; }
    // The desktop's open and reveal, for views that hand files to the file manager.
    platform::Workspace& workspace() const { return *services_.workspace; }
    const platform::DateFormatter* dateFormatter() const
    {
        return services_.dateFormatter.get();
    } // null: QLocale formats
    const platform::Services& services() const { return services_; }
    // The store's clock: the views' "now".
    QDateTime now() const;

    bool isLight() const;
    SettingsSave settingsSave() const { return settingsSave_; }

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

    // One step of the store's routine: whatever is due now (the focus countdown, a
    // rescan of a folder that cannot be watched, the calendar's day change and hour
    // count). Public so tests can drive it without waiting.
    void tick();
    // How long the routine sleeps until the next step is due, in ms (at the latest the
    // next local midnight). Asleep means no wake-up: its timer is set to that moment.
    qint64 nextTickDelayMs() const;
    // A Downloads listing or a calendar read is under way on a worker.
    bool isReading() const;

signals:
    void updateCheckRequested();
    // A new language choice is stored and applied, before languageSelectionChanged: texts
    // built outside the views (the tray menu) are built again on it.
    void languageChanged();

    void expandedChanged();
    void previewChanged();
    void pinnedChanged();
    void isReceivingFilesChanged();
    void selectedTabChanged();
    void filesChanged();
    void noteChanged();
    void tasksChanged();
    void clipboardItemsChanged();
    void clipboardEnabledChanged();
    void openOnHoverChanged();
    void showNotchActivityChanged();
    void appearanceChanged();
    void languageSelectionChanged();
    void compactWidthChanged();
    void nativeNotchSizeChanged();
    void startAtLoginChanged();
    void secondsSinceHoverChanged();

    // Computed values, emitted only when the value really changed (a store operation
    // that writes several properties emits each at most once, at its end).
    void notchActivitiesChanged();
    void compactSizeChanged();
    void panelIsVisibleChanged();
    // The effective light or dark appearance: the setting, or the desktop's scheme.
    void isLightChanged();
    void settingsSaveChanged();

private:
    void initialise();
    void scheduleTick();
    void captureClipboard();
    void saveFiles();
    void saveTasks();
    void applyAppearance();
    void changeLoginState();

    // Re-reads the computed values and emits the change signal of each that changed.
    // While an operation holds the batch open, this waits until the last hold goes.
    void publishComputed();
    struct ComputedValues {
        QList<NotchActivity> notchActivities;
        QSizeF compactSize;
        bool panelIsVisible = false;
        bool isLight = false;
    };
    ComputedValues computedValues() const;
    QSizeF compactSizeFor(const QList<NotchActivity>& activities) const;

    platform::Services services_;
    // Declared before the features that hold it open.
    std::unique_ptr<ChangeBatch> batch_;

    bool canCheckForUpdates_ = false;
    bool expanded_ = false;
    bool preview_ = false;
    bool pinned_ = false;
    bool isReceivingFiles_ = false;
    VelkTab selectedTab_ = VelkTab::media;
    QList<VelkFile> files_;
    std::unique_ptr<StoredNote> note_;
    QList<VelkTask> tasks_;
    QStringList clipboardItems_;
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
    std::unique_ptr<FocusSession> focus_;
    std::unique_ptr<CalendarFeed> calendar_;
    std::unique_ptr<DownloadsListing> downloads_;
    std::unique_ptr<ClipboardHistory> clipboardHistory_;
    bool clipboardSignals_ = false;
    ComputedValues computed_;
    SettingsSave settingsSave_ = SettingsSave::ok;
};
