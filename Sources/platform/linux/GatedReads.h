#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/CalendarStore.h"
#include "platform/Folders.h"

#include <memory>

namespace platform::linux_ {

class StartGate;

// The calendar database whose background reads begin once the start gate opens: the
// first week's read, which grows with the user's calendars, then no longer takes a
// processor from the pill. A read asked for earlier is passed on at the opening;
// everything else goes straight through. Main thread only, as the database's reads.
class GatedCalendarStore final : public CalendarStore {
public:
    GatedCalendarStore(StartGate& gate, std::shared_ptr<CalendarStore> store);

    CalendarAuthorization authorizationStatus() override { return store_->authorizationStatus(); }
    void requestFullAccess(AccessCompletion completion) override { store_->requestFullAccess(std::move(completion)); }
    QList<CalendarEvent> events(const QDateTime& start, const QDateTime& end) override
    {
        return store_->events(start, end);
    }
    void readEvents(const QDateTime& start, const QDateTime& end, EventsCompletion completion) override;
    QObject* observeChanges(QObject* context, std::function<void()> changed) override
    {
        return store_->observeChanges(context, std::move(changed));
    }
    std::optional<QString> defaultCalendarForNewEvents() override { return store_->defaultCalendarForNewEvents(); }
    std::optional<QString> save(const NewCalendarEvent& event) override { return store_->save(event); }
    QUrl accessSettingsUrl() override { return store_->accessSettingsUrl(); }

private:
    StartGate& gate_;
    std::shared_ptr<CalendarStore> store_;
};

// The user's folders, whose background listings (the Downloads folder's) begin once
// the start gate opens, as for the calendar.
class GatedFolders final : public Folders {
public:
    GatedFolders(StartGate& gate, std::shared_ptr<Folders> folders);

    QString home() const override { return folders_->home(); }
    QString downloads() const override { return folders_->downloads(); }
    std::optional<QList<File>> regularFiles(const QString& folder) const override
    {
        return folders_->regularFiles(folder);
    }
    void readRegularFiles(const QString& folder, FilesFilter keep, FilesCompletion completion) const override;
    QObject* observeFolder(const QString& folder, QObject* context, std::function<void()> changed) override
    {
        return folders_->observeFolder(folder, context, std::move(changed));
    }

private:
    StartGate& gate_;
    std::shared_ptr<Folders> folders_;
};

} // namespace platform::linux_
