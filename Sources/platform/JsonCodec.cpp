#include "platform/JsonCodec.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace platform::json {

// --- reading ---

const char* Reader::stringEnd(const char* from) const
{
    const char* const content = from + 1;
    for (const char* q = content; q < end_;) {
        const auto* quote = static_cast<const char*>(std::memchr(q, '"', size_t(end_ - q)));
        if (!quote)
            return nullptr;
        // Escaped when an odd number of backslashes stands before it.
        const char* b = quote;
        while (b > content && b[-1] == '\\')
            --b;
        if ((quote - b) % 2 == 0)
            return quote + 1;
        q = quote + 1;
    }
    return nullptr;
}

namespace {

// The code unit of the four hexadecimal digits at q, or -1.
int codeUnit(const char* q)
{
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

bool Reader::readString(QString& out, OpeningMark mark)
{
    if (!at('"'))
        return false;
    const char* const close = stringEnd(p_);
    if (!close)
        return false;
    const char* const stop = close - 1;
    const char* run = p_ + 1;
    if (mark == OpeningMark::dropAsQt && stop - run >= 3 && std::memcmp(run, "\xEF\xBB\xBF", 3) == 0 &&
        !std::memchr(run, '\\', size_t(stop - run)))
        run += 3;

    // Never more code units than bytes: every escape and UTF-8 sequence is at least as
    // long as what it stands for. A string kept from an earlier read keeps its buffer.
    out.resize(stop - run);
    preferHugePages(out.data(), out.size() * qsizetype(sizeof(QChar)));
    QChar* const first = out.data();
    QChar* d = first;
    // Plain ASCII is copied as it is; a run with other bytes goes to Qt's UTF-8 decoder,
    // which refuses what is not well-formed.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const auto flush = [&](const char* to, bool ascii) {
        if (ascii) {
            for (const char* q = run; q != to; ++q)
                *d++ = QLatin1Char(*q);
        } else {
            d = decoder.appendToBuffer(d, QByteArrayView(run, to - run));
        }
    };
    bool ascii = true;
    for (const char* q = run; q < stop; ++q) {
        const auto c = static_cast<unsigned char>(*q);
        if (c >= 0x20 && c != '\\') {
            ascii = ascii && c < 0x80;
            continue;
        }
        if (c < 0x20)
            return false; // a raw control character is not JSON
        flush(q, ascii);
        ascii = true;
        switch (q[1]) {
        case '"': *d++ = u'"'; break;
        case '\\': *d++ = u'\\'; break;
        case '/': *d++ = u'/'; break;
        case 'b': *d++ = u'\b'; break;
        case 'f': *d++ = u'\f'; break;
        case 'n': *d++ = u'\n'; break;
        case 'r': *d++ = u'\r'; break;
        case 't': *d++ = u'\t'; break;
        case 'u': {
            const int unit = stop - q >= 6 ? codeUnit(q + 2) : -1;
            if (unit < 0)
                return false;
            *d++ = QChar(char16_t(unit));
            q += 4;
            break;
        }
        default: return false;
        }
        ++q;
        run = q + 1;
    }
    flush(stop, ascii);
    if (decoder.hasError())
        return false; // not UTF-8
    out.truncate(d - first);
    p_ = close;
    return true;
}

std::optional<QByteArrayView> Reader::readPlainString()
{
    if (!at('"'))
        return std::nullopt;
    const char* const close = stringEnd(p_);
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
    if (q == digits || (*digits == '0' && q - digits > 1))
        return std::nullopt;
    if (q != end_ && (*q == '.' || *q == 'e' || *q == 'E'))
        return std::nullopt;
    bool ok = false;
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
            if (depth == 0)
                return q;
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0)
                return q;
            if (--depth == 0)
                return q + 1;
        } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            return q;
        }
        ++q;
    }
    return depth == 0 ? q : nullptr;
}

// --- writing ---

namespace {

// A surrogate without its partner; `i` indexes a surrogate in `text`.
bool isLone(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return QChar::isHighSurrogate(c) ? i + 1 == text.size() || !text[i + 1].isLowSurrogate()
                                     : i == 0 || !text[i - 1].isHighSurrogate();
}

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

void Writer::put(std::string_view bytes)
{
    std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
}

void Writer::putHex(quint64 value, int digits, LetterCase letters)
{
    const char* const alphabet = letters == LetterCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        *at_++ = alphabet[(value >> shift) & 0xF];
}

void Writer::putString(QStringView text, TextEscapes escapes)
{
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
            if (c == 0xFEFF && escapes.byteOrderMark) {
                hexEscape(c);
            } else {
                *w++ = char(0xE0 | (c >> 12));
                *w++ = char(0x80 | ((c >> 6) & 0x3F));
                *w++ = char(0x80 | (c & 0x3F));
            }
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && units[i + 1].isLowSurrogate()) {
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
    at_ = w;
}

} // namespace platform::json
