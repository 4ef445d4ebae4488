/*
 * Reads JSON bytes through a cursor that decodes escapes and UTF-8 straight into a QString's
 * buffer, reads plain integers and skips whole values unchecked; every read that refuses leaves
 * the position where it was. Writing runs the same put calls twice: SizeCounter::putString adds
 * the exact byte count that Writer::putString then writes into a buffer of that size, so the two
 * must choose the same form for every code unit.
 */
#include "platform/JsonCodec.h"

#include <algorithm>
#include <cstring>

namespace platform::json {

// --- reading ---

const char* Reader::stringEnd(const char* from) const
{
    // Scanning starts after the opening quote; each quote found is checked for escaping.
    const char* const content = from + 1;
    for (const char* q = content; q < end_;) {
        const auto* quote = static_cast<const char*>(std::memchr(q, '"', size_t(end_ - q)));
        if (!quote)
            return nullptr;
        // Escaped when an odd number of backslashes stands before it.
        const char* b = quote;
        // Counts the backslashes right before the quote, stopping at the content's start.
        while (b > content && b[-1] == '\\')
            --b;
        // An even count means the backslashes escape each other: in "a\\" the quote ends the
        // string, in "a\"" it does not and the scan goes on after it.
        if ((quote - b) % 2 == 0)
            return quote + 1;
        q = quote + 1;
    }
    // The text ends with no closing quote.
    return nullptr;
}

namespace {

// The code unit of the four hexadecimal digits at q, or -1.
int codeUnit(const char* q)
{
    // Four digits build the unit most significant first: "00e9" gives 0xE9. The caller checks that
    // four bytes remain.
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigitValue(static_cast<unsigned char>(q[i]));
        if (digit < 0)
            return -1;
        unit = unit << 4 | digit;
    }
    return unit;
}

} // namespace

namespace {

// The escape after a backslash.
bool readEscape(const unsigned char*& s, const unsigned char* end, char16_t*& d)
{
    if (s == end)
        return false;
    switch (const unsigned char c = *s++) {
    case '"':
    case '\\':
    // The character after the backslash stands for itself.
    case '/': *d++ = c; return true;
    case 'b': *d++ = u'\b'; return true;
    case 'f': *d++ = u'\f'; return true;
    case 'n': *d++ = u'\n'; return true;
    case 'r': *d++ = u'\r'; return true;
    case 't': *d++ = u'\t'; return true;
    case 'u': {
        if (end - s < 4)
            return false;
        const int unit = codeUnit(reinterpret_cast<const char*>(s));
        if (unit < 0)
            return false;
        *d++ = char16_t(unit); // a surrogate as it is, paired or not, as Qt reads it
        s += 4;
        return true;
    }
    // Any other escape letter is refused.
    default: return false;
    }
}

// A well-formed sequence after its lead byte: shortest form, no surrogate, at most U+10FFFF.
bool readUtf8(unsigned char lead, const unsigned char*& s, const unsigned char* end, char16_t*& d)
{
    int more;
    char32_t u;
    char32_t least;
    // Lead bytes 110xxxxx, 1110xxxx and 11110xxx start two-, three- and four-byte sequences; a
    // continuation byte or 0xF8 and above as lead is refused.
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        u = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        u = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        u = lead & 0x07;
        least = 0x10000;
    } else {
        return false;
    }
    for (; more > 0; --more, ++s) {
        if (s == end || (*s & 0xC0) != 0x80)
            return false;
        u = u << 6 | (*s & 0x3F);
    }
    // Overlong forms fail the least check (C0 80 gives 0, under 0x80), ED A0 80 gives the
    // surrogate U+D800, and F4 90 80 80 gives 0x110000, above the limit.
    if (u < least || u > 0x10FFFF || QChar::isSurrogate(u))
        return false;
    // Code points above U+FFFF become a high and low surrogate pair.
    if (QChar::requiresSurrogates(u)) {
        *d++ = QChar::highSurrogate(u);
        *d++ = QChar::lowSurrogate(u);
    } else {
        *d++ = char16_t(u);
    }
    return true;
}

} // namespace

bool Reader::readString(QString& out, OpeningMark mark)
{
    if (!at('"'))
        return false;
    const char* const close = stringEnd(p_);
    if (!close)
        return false;
    const char* const stop = close - 1;
    const char* run = p_ + 1;
    // The mark is dropped only when the string holds no backslash at all, matching Qt's parser.
    if (mark == OpeningMark::dropAsQt && stop - run >= 3 && std::memcmp(run, "\xEF\xBB\xBF", 3) == 0 &&
        !std::memchr(run, '\\', size_t(stop - run)))
        run += 3;

    // Never more code units than bytes: every escape and UTF-8 sequence is at least as
    // long as what it stands for. A string kept from an earlier read keeps its buffer.
    out.resize(stop - run);
    // The advice is handed the buffer's address and its size in bytes.
    if (advice_)
        advice_(out.data(), out.size() * qsizetype(sizeof(QChar)));
    char16_t* const first = reinterpret_cast<char16_t*>(out.data());
    char16_t* d = first;
    const auto* s = reinterpret_cast<const unsigned char*>(run);
    const auto* const end = reinterpret_cast<const unsigned char*>(stop);
    while (s != end) {
        const unsigned char c = *s++;
        // Printable ASCII other than the backslash is copied as one unit.
        if (c >= 0x20 && c < 0x80 && c != '\\')
            *d++ = c;
        else if (c < 0x20) // a raw control character is not JSON
            return false;
        else if (!(c == '\\' ? readEscape(s, end, d) : readUtf8(c, s, end, d)))
            return false;
    }
    // Shrinks to what was decoded: "é" in two bytes leaves one unit. On a refusal `out` holds a
    // partial decoding, but the position has not moved.
    out.truncate(d - first);
    p_ = close;
    return true;
}

std::optional<QByteArrayView> Reader::readPlainString()
{
    if (!at('"'))
        return std::nullopt;
    const char* const close = stringEnd(p_);
    // The view covers the bytes between the quotes and points into the reader's input.
    if (!close || std::find(p_ + 1, close - 1, '\\') != close - 1)
        return std::nullopt;
    const QByteArrayView bytes(p_ + 1, close - 1);
    p_ = close;
    return bytes;
}

std::optional<qint64> Reader::readInteger()
{
    const char* q = p_;
    if (q != end_ && *q == '-')
        ++q;
    const char* const digits = q;
    while (q != end_ && *q >= '0' && *q <= '9')
        ++q;
    // No digits, or a leading zero before more digits ("01"), is refused; "0" and "-0" are read.
    if (q == digits || (*digits == '0' && q - digits > 1))
        return std::nullopt;
    // A fraction or exponent is refused rather than cut short, so "1.5" never reads as 1.
    if (q != end_ && (*q == '.' || *q == 'e' || *q == 'E'))
        return std::nullopt;
    bool ok = false;
    // toLongLong fails on overflow, e.g. 9223372036854775808, which is refused.
    const qint64 n = QByteArrayView(p_, q - p_).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    p_ = q;
    return n;
}

const char* Reader::valueEnd() const
{
    int depth = 0;
    const char* q = p_;
    while (q < end_) {
        const char c = *q;
        if (c == '"') {
            q = stringEnd(q);
            if (!q)
                return nullptr;
            // A string at the top level is the whole value.
            if (depth == 0)
                return q;
            // stringEnd already moved past the nested string, so brackets inside it are never
            // counted.
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            // A closing bracket at depth zero ends a scalar before it: in "5]" the end is the
            // bracket.
            if (depth == 0)
                return q;
            // The bracket that closes the outermost array or object ends the value just past it.
            if (--depth == 0)
                return q + 1;
        } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            return q;
        }
        ++q;
    }
    // A scalar may run to the end of the text; an unclosed array or object cannot.
    return depth == 0 ? q : nullptr;
}

// --- writing ---

namespace {

// A surrogate without its partner; `i` indexes a surrogate in `text`.
bool isLone(QStringView text, qsizetype i)
{
    // A high surrogate is lone when last or not followed by a low one; a low surrogate when first
    // or not preceded by a high one.
    const char16_t c = text[i].unicode();
    return QChar::isHighSurrogate(c) ? i + 1 == text.size() || !text[i + 1].isLowSurrogate()
                                     : i == 0 || !text[i - 1].isHighSurrogate();
}

// The letter after the backslash of a two-byte escape, or 0 when the character has none; the slash
// has one only when `escapes.slash` asks.
char shortEscape(char16_t c, TextEscapes escapes)
{
    switch (c) {
    case u'"': return '"';
    case u'\\': return '\\';
    case u'/': return escapes.slash ? '/' : 0;
    case u'\b': return 'b';
    case u'\f': return 'f';
    case u'\n': return 'n';
    case u'\r': return 'r';
    case u'\t': return 't';
    default: return 0;
    }
}

} // namespace

void SizeCounter::putString(QStringView text, TextEscapes escapes)
{
    // Starts at 2 for the quotes; each case below must match the bytes Writer::putString emits for
    // the same unit.
    qsizetype bytes = 2;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x80)
            bytes += (c == u'"' || c == u'\\' || (c == u'/' && escapes.slash)) ? 2 : 1;
        else if (c < 0x20)
            bytes += shortEscape(c, escapes) ? 2 : 6;
        else if (c < 0x800)
            bytes += 2;
        else if (!QChar::isSurrogate(c))
            bytes += c == 0xFEFF && escapes.byteOrderMark ? 6 : 3;
        else if (!isLone(text, i))
            bytes += QChar::isHighSurrogate(c) ? 4 : 0; // the pair counted at its first half
        else
            bytes += 6;
    }
    size_ += bytes;
}

void Writer::putString(QStringView text, TextEscapes escapes)
{
    // Writes through a local pointer with no bounds check: the buffer must already hold the size
    // SizeCounter counted.
    char* w = at_;
    *w++ = '"';
    const auto hexEscape = [&](char16_t c) {
        static constexpr char kHex[] = "0123456789abcdef";
        *w++ = '\\';
        *w++ = 'u';
        *w++ = kHex[c >> 12];
        *w++ = kHex[(c >> 8) & 0xF];
        *w++ = kHex[(c >> 4) & 0xF];
        *w++ = kHex[c & 0xF];
    };
    const qsizetype size = text.size();
    const QChar* const units = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i].unicode();
        // Printable ASCII other than quote, backslash and slash is copied as one byte.
        if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\' && c != u'/') {
            *w++ = char(c);
        } else if (c < 0x80) {
            if (const char escaped = shortEscape(c, escapes)) {
                *w++ = '\\';
                *w++ = escaped;
            } else if (c < 0x20) {
                hexEscape(c);
            } else {
                *w++ = char(c); // a slash left as it is
            }
        } else if (c < 0x800) {
            *w++ = char(0xC0 | (c >> 6));
            *w++ = char(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            // U+FEFF is escaped only when asked, so a string opening with it survives Qt's parser.
            if (c == 0xFEFF && escapes.byteOrderMark) {
                hexEscape(c);
            } else {
                *w++ = char(0xE0 | (c >> 12));
                *w++ = char(0x80 | ((c >> 6) & 0x3F));
                *w++ = char(0x80 | (c & 0x3F));
            }
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && units[i + 1].isLowSurrogate()) {
            // The pair is combined and written as four UTF-8 bytes, and the low half is skipped:
            // U+1F600 becomes F0 9F 98 80.
            const char32_t u = QChar::surrogateToUcs4(c, units[++i].unicode());
            *w++ = char(0xF0 | (u >> 18));
            *w++ = char(0x80 | ((u >> 12) & 0x3F));
            *w++ = char(0x80 | ((u >> 6) & 0x3F));
            *w++ = char(0x80 | (u & 0x3F));
        } else {
            hexEscape(c); // no UTF-8 form: written as is it would come back as U+FFFD
        }
    }
    *w++ = '"';
    // The cursor is stored once, after the closing quote.
    at_ = w;
}

} // namespace platform::json
