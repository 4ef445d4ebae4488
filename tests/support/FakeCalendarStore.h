#pragma once

#include "platform/CalendarStore.h"

#include <QObject>
#include <thread>
#include <vector>

// A calendar database the test steers: the status, how the access request answers,
// the events the query finds, the default calendar and whether saving works.
class FakeCalendarStore final : public platform::CalendarStore {
public:
    platform::CalendarAuthorization authorizationStatus() override { return status; }

    void requestFullAccess(AccessCompletion completion) override
    {
        ++accessRequests;
        if (statusAfterRequest)
            status = *statusAfterRequest;
        const bool granted = grantAccess;
        const std::optional<QString> error = accessError;
        // The real databases answer from a thread of their own.
        std::thread([completion = std::move(completion), granted, error] { completion(granted, error); }).join();
    }

    // The stored events that overlap the window, in stored order.
    QList<platform::CalendarEvent> events(const QDateTime& start, const QDateTime& end) override
    {
        queries.append({start, end});
        QList<platform::CalendarEvent> found;
        for (const platform::CalendarEvent& e : stored)
            if (e.start < end && (e.end > start || e.start >= start))
                found.append(e);
        return found;
    }

    // At once, unless `deferReads`: then each read waits in `deferredReads` until the
    // test runs it, as a read on a worker finishes when it finishes.
    void readEvents(const QDateTime& start, const QDateTime& end, EventsCompletion completion) override
    {
        if (!deferReads) {
            completion(events(start, end));
            return;
        }
        deferredReads.push_back(
            [this, start, end, completion = std::move(completion)] { completion(events(start, end)); });
    }

    // With `watchable`, the store's change callback is kept in `announceChange`.
    QObject* observeChanges(QObject* context, std::function<void()> changed) override
    {
        if (!watchable)
            return nullptr;
        announceChange = std::move(changed);
        return new QObject(context);
    }

    std::optional<QString> defaultCalendarForNewEvents() override { return defaultCalendar; }

    std::optional<QString> save(const platform::NewCalendarEvent& event) override
    {
        saved.append(event);
        if (saveError)
            return saveError;
        stored.append(
            {QStringLiteral("saved-%1").arg(saved.size()), event.title, event.start, event.end, false, std::nullopt});
        return std::nullopt;
    }

    QUrl accessSettingsUrl() override { return settingsUrl; }

    platform::CalendarAuthorization status = platform::CalendarAuthorization::fullAccess;
    std::optional<platform::CalendarAuthorization> statusAfterRequest;
    bool grantAccess = true;
    std::optional<QString> accessError;
    QList<platform::CalendarEvent> stored;
    std::optional<QString> defaultCalendar = QStringLiteral("default");
    std::optional<QString> saveError;
    QUrl settingsUrl = QUrl::fromLocalFile(QStringLiteral("/calendars"));

    bool deferReads = false;
    std::vector<std::function<void()>> deferredReads;
    bool watchable = false;
    std::function<void()> announceChange;

    int accessRequests = 0;
    QList<std::pair<QDateTime, QDateTime>> queries;
    QList<platform::NewCalendarEvent> saved;
};
