/*
 * Wraps the calendar store and the folders so that their background reads wait on the start gate
 * and run when it opens; every other call passes straight through.
 */
#include "platform/linux/GatedReads.h"

#include "platform/linux/StartGate.h"

#include <utility>

namespace platform::linux_ {

GatedCalendarStore::GatedCalendarStore(StartGate& gate, std::shared_ptr<CalendarStore> store)
    : gate_(gate), store_(std::move(store))
{
}

void GatedCalendarStore::readEvents(const QDateTime& start, const QDateTime& end, EventsCompletion completion)
{
    // The lambda holds its own shared_ptr to the store, so the deferred read still has it at the
    // opening.
    gate_.hold([store = store_, start, end, completion = std::move(completion)]() mutable {
        store->readEvents(start, end, std::move(completion));
    });
}

GatedFolders::GatedFolders(StartGate& gate, std::shared_ptr<Folders> folders)
    : gate_(gate), folders_(std::move(folders))
{
}

void GatedFolders::readRegularFiles(const QString& folder, FilesFilter keep, FilesCompletion completion) const
{
    gate_.hold([folders = folders_, folder, keep = std::move(keep), completion = std::move(completion)]() mutable {
        folders->readRegularFiles(folder, std::move(keep), std::move(completion));
    });
}

} // namespace platform::linux_
