#include "store/VelkStore.h"

#include "platform/Clock.h"
#include "store/MediaService.h"
#include "platform/Pasteboard.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

constexpr double kPillHeightWithoutNotch = 40;
constexpr qint64 kDownloadsRescanMilliseconds = 7'000;
constexpr qint64 kCalendarRescanMilliseconds = 60'000;
constexpr qint64 kUpcomingEventMilliseconds = 3'600'000;
constexpr int kClipboardLimit = 30;
constexpr qsizetype kLongestCapturedText = 19'999; // user-perceived characters

// Whether `text` has more than `limit` user-perceived characters. Stops counting at
// the limit, so a huge copy costs no more than the first `limit` characters.
bool longerThan(const QString& text, qsizetype limit)
{
    // No cluster is shorter than one UTF-16 unit.
    if (text.size() <= limit)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype clusters = 0;
    while (finder.toNextBoundary() != -1) {
        if (++clusters > limit)
            return true;
    }
    return false;
}

// Equal as Unicode text: canonically equivalent spellings are the same text.
bool sameText(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

void VelkStore::showPreview()
{
    if (expanded_)
        return;
    setPreview(true);
}

void VelkStore::showTab(VelkTab tab)
{
    setSelectedTab(tab);
    setPreview(false);
    setExpanded(true);
}

void VelkStore::dismissPanel()
{
    setPreview(false);
    setExpanded(false);
}

QList<VelkStore::NotchActivity> VelkStore::notchActivities() const
{
    QList<NotchActivity> result;
    if (!showNotchActivity_)
        return result;
    if (media_->hasTrack())
        result.append(NotchActivity{NotchActivity::music});
    if (isTimerRunning_)
        result.append(NotchActivity{NotchActivity::focus});

    const auto partial = std::count_if(downloads_.cbegin(), downloads_.cend(), [](const VelkDownload& d) { return d.isPartial; });
    if (partial > 0)
        result.append(NotchActivity{NotchActivity::downloads, int(partial)});
    if (!files_.isEmpty())
        result.append(NotchActivity{NotchActivity::shelf, int(files_.size())});
    const auto open = std::count_if(tasks_.cbegin(), tasks_.cend(), [](const VelkTask& t) { return !t.done; });
    if (open > 0)
        result.append(NotchActivity{NotchActivity::tasks, int(open)});

    const qint64 now = services_.clock->now().toMSecsSinceEpoch();
    const auto from = std::lower_bound(timedEventStarts_.cbegin(), timedEventStarts_.cend(), now);
    const auto to = std::lower_bound(from, timedEventStarts_.cend(), now + kUpcomingEventMilliseconds);
    const int upcoming = int(to - from);
    if (upcoming > 0)
        result.append(NotchActivity{NotchActivity::calendar, upcoming});
    return result;
}

QSizeF VelkStore::compactSize() const
{
    if (!nativeNotchSize_)
        return QSizeF(double(compactWidth_), kPillHeightWithoutNotch);
    const QSizeF notch = *nativeNotchSize_;
    const double wings = notchActivities().isEmpty() ? 0.0 : 2 * notchStatusWingWidth;
    return QSizeF(notch.width() + wings, notch.height());
}

void VelkStore::tick()
{
    clipboardStep();
    if (isTimerRunning_ && timerEnd_)
        focusCountdownStep();
    if (lastDownloadScan_.msecsTo(services_.clock->now()) > kDownloadsRescanMilliseconds)
        refreshDownloads();
    if (lastCalendarScan_.msecsTo(services_.clock->now()) > kCalendarRescanMilliseconds)
        refreshCalendar();
}

void VelkStore::clipboardStep()
{
    platform::Pasteboard& pasteboard = *services_.pasteboard;
    const qint64 count = pasteboard.changeCount();
    // While the history is off every copy is consumed unread, so switching it on
    // later never captures what was copied before.
    if (!clipboardEnabled_) {
        clipboardChangeCount_ = count;
        return;
    }
    if (count == clipboardChangeCount_)
        return;
    clipboardChangeCount_ = pasteboard.changeCount();

    const std::optional<QString> text = pasteboard.string();
    if (!text || text->isEmpty() || longerThan(*text, kLongestCapturedText))
        return;
    for (const QString& item : clipboardItems_) {
        if (sameText(item, *text))
            return;
    }
    QStringList items = clipboardItems_;
    items.prepend(*text);
    if (items.size() > kClipboardLimit)
        items.removeLast();
    setClipboardItems(std::move(items));
}
