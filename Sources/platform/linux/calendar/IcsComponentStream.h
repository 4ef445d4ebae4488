#pragma once

#include "platform/linux/LinuxOnly.h"

#include <QByteArray>
#include <optional>
#include <sys/types.h>

namespace platform::linux_::calendar {

// Splits an iCalendar file into its top-level components (the events, zones and the
// like inside each VCALENDAR, or standing alone) while it reads, so that a file of any
// size is held one component at a time. Boundaries are found on unfolded lines, names
// in any case, the way libical's own parser finds them; what lies between components
// (the calendar's own properties) is passed over.
class IcsComponentStream {
public:
    struct Component {
        QByteArray name; // upper case: "VEVENT", "VTIMEZONE", ...
        QByteArray text; // the raw lines, BEGIN to END; to the file's end when it never ends
        // Which VCALENDAR of the file holds it, counted from 1; 0 outside any.
        int calendar = 0;
    };

    // Reads `fd` from its start, leaving its offset alone.
    explicit IcsComponentStream(int fd) : fd_(fd) {}

    // The next component in file order, or nothing at the file's end (or a read error).
    std::optional<Component> next();

private:
    bool readLine(QByteArray& line);
    // Acts on a complete logical line; true when it closed the component being taken.
    bool take(QByteArray raw, const QByteArray& head);

    int fd_;
    off_t offset_ = 0;
    QByteArray buffer_;
    qsizetype position_ = 0;
    bool atEnd_ = false;
    bool firstLine_ = true;

    // The logical line read last, not yet acted on: a following line may continue it.
    std::optional<QByteArray> pendingRaw_;
    QByteArray pendingHead_; // its unfolded start, enough to tell BEGIN and END lines

    int depth_ = 0;
    bool inCalendar_ = false;
    int calendars_ = 0;
    int takenDepth_ = -1; // the depth the component being taken began at; -1 for none
    Component taken_;
};

} // namespace platform::linux_::calendar
