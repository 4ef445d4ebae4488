/*
 * Turns store state into what the notch panel shows. showPreview, showTab and dismissPanel move
 * the panel between collapsed, preview and expanded; the two that set several values do so under
 * one ChangeBatch hold. notchActivities gathers the activities running now, and compactSize uses
 * whether that list is empty to decide if the notch gets status wings.
 */
#include "store/VelkStore.h"

#include "platform/Clock.h"
#include "store/CalendarFeed.h"
#include "store/ChangeBatch.h"
#include "store/DownloadsListing.h"
#include "store/FocusSession.h"
#include "store/MediaService.h"

#include <algorithm>

namespace {
constexpr double kPillHeightWithoutNotch = 40;
} // namespace

void VelkStore::showPreview()
{
    // A preview appears only over a collapsed panel; an expanded panel is left as it is.
    if (expanded_)
        return;
    setPreview(true);
}

void VelkStore::showTab(VelkTab tab)
{
    // The hold covers all three setters, so they run as one batch.
    const ChangeBatch::Hold hold(*batch_);
    setSelectedTab(tab);
    setPreview(false);
    setExpanded(true);
}

void VelkStore::dismissPanel()
{
    const ChangeBatch::Hold hold(*batch_);
    setPreview(false);
    setExpanded(false);
}

QList<VelkStore::NotchActivity> VelkStore::notchActivities() const
{
    QList<NotchActivity> result;
    // With notch activity turned off the list is empty, so compactSizeFor adds no wings.
    if (!showNotchActivity_)
        return result;
    if (media_->hasTrack())
        result.append(NotchActivity{NotchActivity::music});
    if (focus_->isTimerRunning())
        result.append(NotchActivity{NotchActivity::focus});

    const QList<VelkDownload>& downloads = downloads_->downloads();
    // Only partial downloads count: three downloads with two still partial give a downloads entry
    // with the count 2.
    const auto partial =
        std::count_if(downloads.cbegin(), downloads.cend(), [](const VelkDownload& d) { return d.isPartial; });
    if (partial > 0)
        result.append(NotchActivity{NotchActivity::downloads, int(partial)});
    if (!files_.isEmpty())
        result.append(NotchActivity{NotchActivity::shelf, int(files_.size())});
    const auto open = std::count_if(tasks_.cbegin(), tasks_.cend(), [](const VelkTask& t) { return !t.done; });
    if (open > 0)
        result.append(NotchActivity{NotchActivity::tasks, int(open)});
    // Counts events that start within the hour of the clock's current time; zero adds no entry.
    if (const int upcoming = calendar_->startingWithinTheHour(services_.clock->now()); upcoming > 0)
        result.append(NotchActivity{NotchActivity::calendar, upcoming});
    return result;
}

QSizeF VelkStore::compactSize() const
{
    // Without a notch the activities do not matter: no need to count them.
    return nativeNotchSize_ ? compactSizeFor(notchActivities()) : compactSizeFor({});
}

QSizeF VelkStore::compactSizeFor(const QList<NotchActivity>& activities) const
{
    // Without a notch the result is a pill of the configured compact width and a fixed height of
    // 40.
    if (!nativeNotchSize_)
        return QSizeF(double(compactWidth_), kPillHeightWithoutNotch);
    const QSizeF notch = *nativeNotchSize_;
    // Any activity at all adds one wing on each side; the number and kind of activities do not
    // change the width. A 200-wide notch with a wing width of 30 would give 260.
    const double wings = activities.isEmpty() ? 0.0 : 2 * notchStatusWingWidth;
    return QSizeF(notch.width() + wings, notch.height());
}
