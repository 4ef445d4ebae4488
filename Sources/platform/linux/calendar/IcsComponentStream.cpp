/*
 * Reads the file with pread in chunks, at an offset of its own, and cuts it into physical lines.
 * Folded lines are joined into logical lines, and each finished logical line goes to take().
 * take() follows BEGIN and END nesting and gathers the text of one top-level component at a time.
 * A logical line waits in pendingRaw_ until the next physical line shows it is not continued. Only
 * then is it acted on, so a BEGIN or END split over several lines is still seen whole. When take()
 * reports a closed component, next() hands out taken_ and empties it.
 */
#include "platform/linux/calendar/IcsComponentStream.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace platform::linux_::calendar {
namespace {

constexpr qsizetype kChunkBytes = 64 * 1024;
// "BEGIN:" or "END:" and a component's name, with room to spare.
constexpr qsizetype kHeadBytes = 96;

// Loops so that any run of trailing CR and LF goes, e.g. "END:VEVENT\r\n" becomes "END:VEVENT".
QByteArray withoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

// Yields one physical line with its '\n'. The file's last line may have no '\n'; it is returned
// once atEnd_ is set. The result is false only when the end is reached and nothing is left unread.
// `searched` starts after the bytes already scanned, so a long line is not rescanned on each
// chunk.
bool IcsComponentStream::readLine(QByteArray& line)
{
    qsizetype searched = position_;
    for (;;) {
        const qsizetype end = buffer_.indexOf('\n', searched);
        if (end >= 0 || atEnd_) {
            if (position_ >= buffer_.size())
                return false;
            const qsizetype stop = end >= 0 ? end + 1 : buffer_.size();
            line = buffer_.mid(position_, stop - position_);
            position_ = stop;
            return true;
        }
        // Keep the unread rest, then read on: a line longer than a chunk grows the
        // buffer, and only the new bytes are searched.
        buffer_.remove(0, position_);
        position_ = 0;
        const qsizetype kept = buffer_.size();
        searched = kept;
        // Room for a full chunk; the next resize shrinks the buffer to what pread actually gave.
        buffer_.resize(kept + kChunkBytes);
        ssize_t n = 0;
        do
            n = ::pread(fd_, buffer_.data() + kept, size_t(kChunkBytes), offset_);
        while (n < 0 && errno == EINTR);
        buffer_.resize(kept + std::max<ssize_t>(n, 0));
        // A read error, like end of file, sets atEnd_, so the stream ends quietly after the bytes
        // it already holds.
        if (n <= 0)
            atEnd_ = true;
        else
            offset_ += n;
    }
}

std::optional<IcsComponentStream::Component> IcsComponentStream::next()
{
    QByteArray line;
    while (readLine(line)) {
        if (firstLine_) {
            firstLine_ = false;
            // Only the file's very first line is checked, and these three leading bytes are
            // dropped from it.
            if (line.startsWith("\xEF\xBB\xBF"))
                line.remove(0, 3);
        }
        // A line starting with a space or tab continues the pending line. Its raw bytes are kept
        // whole, while the head gets the unfolded text without the leading whitespace until
        // kHeadBytes is reached. With nothing pending, such a line simply starts a new logical
        // line.
        if (pendingRaw_ && (line.startsWith(' ') || line.startsWith('\t'))) {
            if (pendingHead_.size() < kHeadBytes)
                pendingHead_ += withoutLineEnd(line.mid(1)).left(kHeadBytes);
            *pendingRaw_ += line;
            continue;
        }
        // The new physical line becomes pending, and the logical line it ended is acted on,
        // together with the head gathered for it.
        std::optional<QByteArray> raw = std::exchange(pendingRaw_, std::move(line));
        const QByteArray head = std::exchange(pendingHead_, withoutLineEnd(pendingRaw_->left(kHeadBytes)));
        if (raw && take(std::move(*raw), head))
            return std::exchange(taken_, {});
    }
    // At the file's end the last logical line has no follower, so it is acted on here.
    if (pendingRaw_) {
        std::optional<QByteArray> raw = std::exchange(pendingRaw_, std::nullopt);
        if (take(std::move(*raw), pendingHead_))
            return std::exchange(taken_, {});
    }
    // A component the file never closes ends with the file.
    if (takenDepth_ >= 0) {
        takenDepth_ = -1;
        return std::exchange(taken_, {});
    }
    return std::nullopt;
}

// Example inside a calendar at depth 1: BEGIN:VEVENT sets takenDepth_ to 1 and depth_ to 2.
// BEGIN:VALARM takes depth_ to 3 and END:VALARM back to 2. END:VEVENT brings depth_ to 1, which
// equals takenDepth_, so it returns true.
bool IcsComponentStream::take(QByteArray raw, const QByteArray& head)
{
    const bool taking = takenDepth_ >= 0;
    // Most lines are properties; only those that may be BEGIN or END are looked at closely.
    const char first = head.isEmpty() ? '\0' : head.front();
    const QByteArray upper =
        first == 'B' || first == 'b' || first == 'E' || first == 'e' || first == ' ' || first == '\t'
            ? head.trimmed().toUpper()
            : QByteArray();
    const bool begins = upper.startsWith("BEGIN:");
    const bool ends = upper.startsWith("END:");
    // While a component is taken, every logical line is appended, including nested BEGIN and END
    // lines and its own closing END.
    if (taking)
        taken_.text += raw;
    if (begins) {
        const QByteArray name = upper.mid(6).trimmed();
        if (taking) {
            ++depth_;
        } else if (depth_ == 0 && name == "VCALENDAR") {
            depth_ = 1;
            inCalendar_ = true;
            ++calendars_;
        } else {
            // A component of the calendar, or one standing alone outside any.
            takenDepth_ = depth_;
            // The BEGIN line itself starts the text; it was not appended above because nothing was
            // being taken yet.
            taken_ = {name, std::move(raw), inCalendar_ ? calendars_ : 0};
            ++depth_;
        }
        return false;
    }
    // An END at depth 0 is ignored, so a stray END cannot drive the depth negative.
    if (ends && depth_ > 0) {
        --depth_;
        if (taking && depth_ == takenDepth_) {
            takenDepth_ = -1;
            return true;
        }
        if (depth_ == 0)
            inCalendar_ = false;
    }
    return false;
}

} // namespace platform::linux_::calendar
