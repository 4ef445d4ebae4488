#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/linux/calendar/CachedEvent.h"

#include <QString>
#include <libical/ical.h>
#include <memory>
#include <optional>
#include <vector>

namespace platform::linux_::calendar {

// The events of one calendar file, in the file's order.
struct ParsedCalendarFile {
    // The file's zones and its series, kept only while a series needs them for
    // expansion; single events keep what they need.
    icalcomponent* tree = nullptr;
    std::vector<CachedEvent> events;

    ParsedCalendarFile() = default;
    ParsedCalendarFile(const ParsedCalendarFile&) = delete;
    ParsedCalendarFile& operator=(const ParsedCalendarFile&) = delete;
    ~ParsedCalendarFile();
};

// Reads and parses an open regular file, one component at a time: each event is
// parsed on its own and let go once its values are taken, so memory follows what is
// kept, not the file's size. Series keep their component (and the file's zones) for
// expansion. With `keepOnly`, single events outside that window are not kept at all.
// `calendar` and `fileName` make the identifiers of its events.
std::unique_ptr<ParsedCalendarFile> parseCalendarFile(int fd, const QString& calendar, const QString& fileName,
                                                      std::optional<SecondsWindow> keepOnly = std::nullopt);

} // namespace platform::linux_::calendar
