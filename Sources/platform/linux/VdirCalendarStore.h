#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/CalendarStore.h"

#include <QThreadPool>
#include <memory>
#include <mutex>

namespace platform::linux_ {

namespace calendar {
class CalendarFileCache;
}

// The calendar database as a vdir folder: `root/<calendar>/<uid>.ics`, one folder
// per calendar and one iCalendar file per event, the layout sync tools already keep.
// Files are parsed with libical and their events kept until the file changes on
// disk, so a re-read only stats the folder and expands what falls into the window.
// An event's identifier is its calendar folder, "/", and its UID (the file name
// when it has none): unique per calendar and the same at every read.
// Memory stays bounded by what a read needs: files are parsed an event at a time, and
// a file larger than kKeptFileBytes (a whole calendar exported into one file) is read
// for each read, keeps only the window's single events (and its series), and is let
// go after it.
// readEvents() reads on a worker of the store's own; reads never overlap.
class VdirCalendarStore final : public CalendarStore {
public:
    // The most work one read does over all files, however many or hostile they are:
    // candidate occurrences of repeating events looked at, and occurrences returned.
    // Every repeating event gets at least an even share of what is left when its turn
    // comes, so a file of endless rules cannot crowd out the ordinary events.
    static constexpr qsizetype kReadSteps = 200000;
    static constexpr qsizetype kReadOccurrences = 10000;
    static constexpr qint64 kKeptFileBytes = 1024 * 1024;

    explicit VdirCalendarStore(QString root);
    ~VdirCalendarStore() override;
    VdirCalendarStore(const VdirCalendarStore&) = delete;
    VdirCalendarStore& operator=(const VdirCalendarStore&) = delete;

    // $XDG_DATA_HOME/velk/calendars
    static QString standardRoot();
    const QString& root() const { return root_; }

    CalendarAuthorization authorizationStatus() override;
    void requestFullAccess(AccessCompletion completion) override;
    QList<CalendarEvent> events(const QDateTime& start, const QDateTime& end) override;
    void readEvents(const QDateTime& start, const QDateTime& end, EventsCompletion completion) override;
    // Watches the root and every calendar folder in it (inotify).
    QObject* observeChanges(QObject* context, std::function<void()> changed) override;
    std::optional<QString> defaultCalendarForNewEvents() override;
    std::optional<QString> save(const NewCalendarEvent& event) override;
    QUrl accessSettingsUrl() override;

private:
    QString root_;
    std::mutex readMutex_; // guards files_: reads run on the worker, tests call events() directly
    QThreadPool reader_;
    std::unique_ptr<calendar::CalendarFileCache> files_;
};

} // namespace platform::linux_
