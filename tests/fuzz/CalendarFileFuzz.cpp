// Calendar files come from sync tools and other clients; one bad file must cost a bounded
// read and nothing else.
#include "platform/linux/VdirCalendarStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    static const bool made = QDir(root.path()).mkpath(QStringLiteral("default"));
    if (!made)
        std::abort();
    QFile file(root.filePath(QStringLiteral("default/event.ics")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();

    // A fresh store each time: its cache must not answer for the last input.
    platform::linux_::VdirCalendarStore store(root.path());
    const QDateTime weekStart(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC);
    for (const auto& [start, end] :
         {std::pair{weekStart, weekStart.addDays(7)}, std::pair{QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC),
                                                                QDateTime(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC)}}) {
        for (const auto& event : store.events(start, end))
            if (!event.start.isValid() || !event.end.isValid())
                std::abort();
    }
    return 0;
}
