#pragma once

#include "platform/BufferAdvice.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <string_view>

// JSON read and written straight from and into bytes, for the files whose shape the
// caller knows (the settings file, the stored lists). Building a QJsonDocument copies
// every value twice more, which for a long note or list costs more than the work.
namespace platform::json {

// The value of a hexadecimal digit in either letter case, or -1.
constexpr int hexDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

// A cursor over JSON text. Every read either takes what it names and moves past it, or
// refuses and stays where it was: the caller then gives up on the fast road and hands
// the bytes to Qt's parser, so nothing it refuses is ever lost.
class Reader {
public:
    explicit Reader(QByteArrayView bytes, BufferAdvice advice = nullptr)
        : p_(bytes.data()), end_(p_ + bytes.size()), advice_(advice)
    {
    }

    bool atEnd() const { return p_ == end_; }
    const char* position() const { return p_; }
    void moveTo(const char* at) { p_ = at; }

    // JSON's white space: space, tab, line feed, carriage return; nothing else.
    void skipSpace()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }
    // The next byte, white space not skipped.
    bool at(char c) const { return p_ != end_ && *p_ == c; }
    // The next byte after any white space.
    bool take(char c)
    {
        skipSpace();
        if (!at(c))
            return false;
        ++p_;
        return true;
    }
    // Exactly these bytes next, as "true" or "\"data\"".
    bool takeWord(std::string_view word)
    {
        if (size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    // Qt's parser drops a byte order mark that opens a string written without escapes
    // (and only there); a reader that must agree with it drops it too.
    enum class OpeningMark { keep, dropAsQt };

    // The string whose opening quote is next, decoded into `out`: the standard escapes,
    // escaped surrogates as they are (paired or not, as Qt reads them) and well-formed
    // UTF-8. Refuses a raw control character, an escape JSON does not know, malformed
    // UTF-8 and a string that does not end.
    bool readString(QString& out, OpeningMark mark = OpeningMark::keep);

    // The bytes of the string whose opening quote is next, when it holds no escape.
    std::optional<QByteArrayView> readPlainString();

    // A number without fraction or exponent that fits in 64 bits; anything else about a
    // number is refused.
    std::optional<qint64> readInteger();

    // Just past the value that starts here, found without checking it: a string, an
    // array or object with everything in it, or a run of other bytes up to a comma,
    // closing bracket or white space. Nothing when the text ends inside it.
    const char* valueEnd() const;

private:
    // Just past the closing quote of the string opening at `from`, or nullptr.
    const char* stringEnd(const char* from) const;

    const char* p_;
    const char* const end_;
    const BufferAdvice advice_;
};

// How texts are escaped, beyond what JSON requires (quote, backslash, control
// characters, and a surrogate without its partner, which has no UTF-8 form).
struct TextEscapes {
    bool slash = false;         // "\/" for every slash
    bool byteOrderMark = false; // "\ufeff", which Qt's parser would drop where it opens a string
};

enum class LetterCase { lower, upper };

// Output is written twice by the same code: once into a SizeCounter to learn its exact
// size, then through a Writer into a buffer of that size, so it is neither grown nor
// copied. Both offer the same calls.
class SizeCounter {
public:
    qsizetype size() const { return size_; }

    void put(char) { ++size_; }
    void put(std::string_view bytes) { size_ += qsizetype(bytes.size()); }
    void putString(QStringView text, TextEscapes escapes);
    void putHex(quint64, int digits, LetterCase) { size_ += digits; }
    // Room for `n` bytes the caller fills itself; the counter has no buffer to give.
    char* claim(qsizetype n)
    {
        size_ += n;
        return nullptr;
    }

private:
    qsizetype size_ = 0;
};

class Writer {
public:
    explicit Writer(char* at) : at_(at) {}
    char* position() const { return at_; }

    void put(char c) { *at_++ = c; }
    void put(std::string_view bytes)
    {
        for (const char c : bytes)
            *at_++ = c;
    }
    // The text quoted, escaped as JSON and `escapes` ask, lower-case hexadecimal in
    // "\u00XX" escapes, everything else as UTF-8.
    void putString(QStringView text, TextEscapes escapes);
    void putHex(quint64 value, int digits, LetterCase letters)
    {
        const char* const alphabet = letters == LetterCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            *at_++ = alphabet[(value >> shift) & 0xF];
    }
    char* claim(qsizetype n)
    {
        char* const at = at_;
        at_ += n;
        return at;
    }

private:
    char* at_;
};

// The bytes `putAll(out)` puts, in a buffer of exactly their size; `putAll` takes
// either kind of output (a generic lambda).
template <class PutAll>
QByteArray written(PutAll&& putAll, BufferAdvice advice = nullptr)
{
    SizeCounter counter;
    putAll(counter);
    QByteArray bytes(counter.size(), Qt::Uninitialized);
    if (advice)
        advice(bytes.data(), bytes.size());
    Writer writer(bytes.data());
    putAll(writer);
    Q_ASSERT(writer.position() == bytes.constData() + bytes.size());
    return bytes;
}

} // namespace platform::json
