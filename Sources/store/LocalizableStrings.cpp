/*
 * Turns the bytes of a strings table into a key-to-value hash. parse() decodes strict UTF-8, drops
 * one leading byte-order mark and hands the text to a one-pass Parser; load() reads a whole file
 * and passes it to parse(). The Parser walks the text by index and counts newlines so a failure
 * can name its line. It keeps only the first failure message, and any failure makes run() return
 * nothing rather than a partial table.
 */
#include "store/LocalizableStrings.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Keeps a reference to the text, so the text must outlive the parser. Position and line only move
// forward, so each instance is run once.
class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    std::optional<LocalizableStrings::Table> run(QString* error)
    {
        LocalizableStrings::Table table;
        // Each round reads one entry. The loop ends cleanly only when skipSpaceAndComments()
        // reaches the end, so trailing spaces and comments are accepted, and an empty text gives
        // an empty table.
        while (skipSpaceAndComments()) {
            QString key, value;
            // Short-circuits: the first failing piece records its message and the rest are not
            // tried.
            if (!quoted(key) || !expect(u'=') || !quoted(value) || !expect(u';'))
                break;
            // insert() replaces an existing key, so the later of two equal keys wins.
            table.insert(key, value);
        }
        // The recorded failure decides the result, not how the loop ended, so an unclosed comment
        // found between entries also rejects the table.
        if (!failure_.isEmpty()) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(line_).arg(failure_);
            return std::nullopt;
        }
        return table;
    }

private:
    bool atEnd() const { return pos_ >= s_.size(); }
    // Looking past the end yields a null QChar, which matches none of the characters tested, so
    // peek(1) at the last character is harmless.
    QChar peek(qsizetype ahead = 0) const { return pos_ + ahead < s_.size() ? s_.at(pos_ + ahead) : QChar(); }
    // The caller must have checked atEnd(). Each newline passed is counted, so line_ is always the
    // line of the current position.
    QChar next()
    {
        const QChar c = s_.at(pos_++);
        if (c == u'\n')
            ++line_;
        return c;
    }
    bool fail(const QString& why)
    {
        // The first message wins. For example, an unclosed comment before '=' is reported as such,
        // not as the "expected '='" that expect() adds afterwards.
        if (failure_.isEmpty())
            failure_ = why;
        return false;
    }

    // Moves past white space and comments; false at the end of the text or on an
    // unterminated comment.
    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            if (peek().isSpace()) {
                next();
            } else if (peek() == u'/' && peek(1) == u'/') {
                while (!atEnd() && peek() != u'\n')
                    next();
            } else if (peek() == u'/' && peek(1) == u'*') {
                // Remembered so an unclosed comment is reported at the line where it opened, not
                // at the end of the text.
                const int opened = line_;
                next();
                next();
                while (!atEnd() && !(peek() == u'*' && peek(1) == u'/'))
                    next();
                if (atEnd()) {
                    line_ = opened;
                    return fail(QStringLiteral("comment is not closed"));
                }
                next();
                next();
            } else {
                return true;
            }
        }
        return false;
    }

    bool expect(char16_t c)
    {
        if (!skipSpaceAndComments() || peek() != c)
            return fail(QStringLiteral("expected '%1'").arg(QChar(c)));
        next();
        return true;
    }

    bool quoted(QString& out)
    {
        if (!skipSpaceAndComments() || peek() != u'"')
            return fail(QStringLiteral("expected a quoted text"));
        next();
        while (!atEnd()) {
            const QChar c = next();
            if (c == u'"')
                return checkSurrogates(out);
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            // A backslash as the very last character leaves the loop and is reported as an
            // unclosed quoted text.
            if (atEnd())
                break;
            const QChar e = next();
            switch (e.unicode()) {
            case u'"': out.append(u'"'); break;
            case u'\\': out.append(u'\\'); break;
            case u'n': out.append(u'\n'); break;
            case u't': out.append(u'\t'); break;
            case u'r': out.append(u'\r'); break;
            case u'U': {
                // Exactly four characters must still remain. For example, \U0041 appends the
                // single code unit 0x0041, and a character outside the basic plane needs two \U
                // escapes.
                if (pos_ + 4 > s_.size())
                    return fail(QStringLiteral("\\U needs four hex digits"));
                bool ok = false;
                const ushort unit = QStringView(s_).mid(pos_, 4).toUShort(&ok, 16);
                // toUShort would also take a sign or spaces; only four digits count.
                for (qsizetype i = 0; i < 4; ++i)
                    ok = ok && isHexDigit(s_.at(pos_ + i));
                if (!ok)
                    return fail(QStringLiteral("\\U needs four hex digits"));
                pos_ += 4;
                out.append(QChar(unit));
                break;
            }
            default: return fail(QStringLiteral("unknown escape \\%1").arg(e));
            }
        }
        return fail(QStringLiteral("quoted text is not closed"));
    }

    static bool isHexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    }

    // \U escapes can spell a lone half of a surrogate pair, which is no text at all.
    bool checkSurrogates(const QString& text)
    {
        // A high surrogate directly followed by a low one is skipped as a pair. Any other
        // surrogate, such as a lone low one or a high one at the end, fails the whole entry.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                return fail(QStringLiteral("unpaired surrogate"));
        }
        return true;
    }

    const QString& s_;
    qsizetype pos_ = 0;
    int line_ = 1;
    QString failure_;
};

} // namespace

std::optional<LocalizableStrings::Table> LocalizableStrings::parse(const QByteArray& utf8, QString* error)
{
    // The whole array is decoded in one call, so hasError() reports an invalid sequence anywhere,
    // and the file is refused instead of being kept with replacement characters.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(utf8);
    if (decode.hasError()) {
        if (error)
            *error = QStringLiteral("not UTF-8 text");
        return std::nullopt;
    }
    // Only the first character is checked for the byte-order mark.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return Parser(text).run(error);
}

std::optional<LocalizableStrings::Table> LocalizableStrings::load(const QString& path, QString* error)
{
    QFile file(path);
    // An unreadable file gets QFile's own error text. A file that opens but holds bad text gets
    // parse()'s line-numbered message instead.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return parse(file.readAll(), error);
}
