/*
 * Builds the Downloads list from a folder listing. newest() picks the most recently modified
 * files, and select() turns them into records with a full path, a date and a partial mark. scan()
 * does both synchronously through the folders service, while DownloadsListing passes newest() to
 * its worker and applies select() to the result.
 */
#include "store/DownloadsScan.h"

#include "platform/Folders.h"

#include <QStringView>
#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

DownloadsScan::DownloadsScan(std::shared_ptr<const platform::Folders> folders) : folders_(std::move(folders)) {}

// Without a folders service there is no folder, which shows as an empty path.
QString DownloadsScan::folder() const { return folders_ ? folders_->downloads() : QString(); }

bool DownloadsScan::isPartial(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at 0 means the name starts with its only dot, as in ".part", and a trailing dot leaves
    // an empty extension. "a.tar.PART" counts as partial, because only the text after the last dot
    // is compared.
    if (dot <= 0 || dot + 1 == name.size())
        return false;
    const QStringView extension = QStringView(name).mid(dot + 1);
    static const QLatin1String partial[] = {QLatin1String("download"), QLatin1String("crdownload"),
                                            QLatin1String("part"), QLatin1String("partial")};
    return std::any_of(std::begin(partial), std::end(partial),
                       [&](QLatin1String p) { return extension.compare(p, Qt::CaseInsensitive) == 0; });
}

QDateTime DownloadsScan::modificationDate(qint64 seconds, qint32 nanoseconds)
{
    // Qt counts milliseconds since 1970 in 64 bits: a time beyond that clamps to the
    // latest (or earliest) date it holds.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    // Sub-millisecond parts are truncated, so 1,999,999 ns adds 1 ms.
    const qint64 milliseconds = nanoseconds / 1'000'000;
    qint64 since1970 = 0;
    // Checked before multiplying, so seconds * 1000 + milliseconds cannot overflow; a value that
    // would overflow pins to the extreme instead.
    if (seconds > (most - milliseconds) / 1000)
        since1970 = most;
    else if (seconds < least / 1000)
        since1970 = least;
    else
        since1970 = seconds * 1000 + milliseconds;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(since1970);
    // At the very ends a zone's offset leaves no local time: the same moment in UTC.
    return local.isValid() ? local : QDateTime::fromMSecsSinceEpoch(since1970, Qt::UTC);
}

std::optional<QList<VelkDownload>> DownloadsScan::scan() const
{
    if (!folders_)
        return std::nullopt;
    const QString path = folder();
    const std::optional<QList<platform::Folders::File>> files = folders_->regularFiles(path);
    if (!files)
        return std::nullopt;
    return select(path, *files);
}

QList<VelkDownload> DownloadsScan::select(const QString& path, const QList<platform::Folders::File>& listing)
{
    const QList<platform::Folders::File> files = newest(listing);
    QList<VelkDownload> result;
    result.reserve(files.size());
    // Each record's path is the folder, a slash and the file name.
    const QString prefix = path + QLatin1Char('/');
    for (const platform::Folders::File& file : files)
        result.append(VelkDownload{prefix + file.name, file.name,
                                   modificationDate(file.modifiedSeconds, file.modifiedNanoseconds),
                                   isPartial(file.name)});
    return result;
}

QList<platform::Folders::File> DownloadsScan::newest(QList<platform::Folders::File> listing)
{
    const QList<platform::Folders::File>* const files = &listing;

    // Newest first, equal dates in listing order: with the listing position as the
    // last key the order is total, so only the kept entries need sorting.
    std::vector<qsizetype> order(std::size_t(files->size()));
    std::iota(order.begin(), order.end(), 0);
    // The listing position breaks ties, so two files with the same time at positions 2 and 5 come
    // out as 2 then 5, and no stable sort is needed.
    const auto newer = [&](qsizetype a, qsizetype b) {
        const platform::Folders::File& x = files->at(a);
        const platform::Folders::File& y = files->at(b);
        if (x.modifiedSeconds != y.modifiedSeconds)
            return x.modifiedSeconds > y.modifiedSeconds;
        if (x.modifiedNanoseconds != y.modifiedNanoseconds)
            return x.modifiedNanoseconds > y.modifiedNanoseconds;
        return a < b;
    };
    // Of 20 files, 16 are ordered and kept; of 3 files, all 3 are kept; an empty listing gives an
    // empty list.
    const auto kept = std::min<std::size_t>(order.size(), limit);
    std::partial_sort(order.begin(), order.begin() + kept, order.end(), newer);

    QList<platform::Folders::File> result;
    result.reserve(qsizetype(kept));
    for (std::size_t i = 0; i < kept; ++i)
        result.append(files->at(order[i]));
    return result;
}
