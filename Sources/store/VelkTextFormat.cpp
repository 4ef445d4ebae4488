/*
 * Fills printf-style placeholders from a list of variant arguments in one pass over the text. At
 * each "%", placeholderAt reports the placeholder's length, its explicit position and its kind.
 * The formatter then takes the argument at that position, or the next unused argument of the same
 * kind. Number and text placeholders keep separate cursors, and an argument fits only when its
 * type matches the kind. A "%" that does not parse or has no fitting argument is copied as an
 * ordinary character.
 */
#include "store/VelkTextFormat.h"

namespace {

enum class Kind { number, text };

struct Placeholder {
    qsizetype length = 0;    // from the "%" on; 0 when none starts here
    qsizetype position = -1; // the "<n>$" argument, from 0; -1 takes the next one
    Kind kind = Kind::number;
};

// The placeholder that starts at format[at], which is a "%".
Placeholder placeholderAt(QStringView format, qsizetype at)
{
    qsizetype i = at + 1;
    qsizetype position = -1;
    qsizetype digits = i;
    while (digits < format.size() && format[digits].isDigit())
        ++digits;
    // The positional form needs at least one digit and then "$". "%2$@" gives position 1; "%2d"
    // has no "$", so the conversion check sees "2d" and finds no placeholder.
    if (digits > i && digits < format.size() && format[digits] == u'$') {
        bool ok = false;
        const qsizetype n = format.mid(i, digits - i).toLongLong(&ok);
        // A position of zero, or one too large for toLongLong, means this is not a placeholder.
        if (!ok || n < 1)
            return {};
        position = n - 1;
        i = digits + 1;
    }
    static const struct {
        QStringView spelling;
        Kind kind;
    } conversions[] = {{u"lld", Kind::number}, {u"ld", Kind::number}, {u"d", Kind::number}, {u"@", Kind::text}};
    for (const auto& c : conversions)
        if (format.mid(i).startsWith(c.spelling))
            return {i + c.spelling.size() - at, position, c.kind};
    return {};
}

// Only these integer types count as numbers; doubles, bools and strings do not.
bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

} // namespace

QString velkFormat(const QString& format, const QList<QVariant>& arguments, const QLocale& locale)
{
    QLocale numbers = locale;
    // With no group separators, 12345 is written as plain digits while still using the locale's
    // own digits.
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto fits = [&](Kind kind, qsizetype index) {
        if (index < 0 || index >= arguments.size())
            return false;
        return kind == Kind::number ? isInteger(arguments[index]) : arguments[index].typeId() == QMetaType::QString;
    };
    // Placeholders without a position take the next argument of their kind, so "%lld %@"
    // and "%@ %lld" both read a count and a word.
    qsizetype next[2] = {0, 0};
    QString out;
    out.reserve(format.size() + 16);
    for (qsizetype i = 0; i < format.size();) {
        if (format[i] != u'%') {
            out += format[i++];
            continue;
        }
        // "%%" writes one percent sign and skips both characters.
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        const Placeholder p = placeholderAt(format, i);
        qsizetype index = p.position;
        if (p.length > 0 && index < 0) {
            qsizetype& from = next[int(p.kind)];
            // Skips arguments of the other kind. With arguments ("a", 3) and "%lld %@", the number
            // cursor passes index 0 and takes 3 at index 1, and the text cursor takes "a" at 0. If
            // nothing fits, index ends past the list and fits rejects it.
            while (from < arguments.size() && !fits(p.kind, from))
                ++from;
            index = from++;
        }
        // Only the "%" is written here. The rest of a failed placeholder is copied character by
        // character on later turns, so "%q" or a "%lld" with no number left stays as written.
        if (p.length == 0 || !fits(p.kind, index)) {
            out += format[i++]; // not a placeholder this fills: kept as written
            continue;
        }
        const QVariant& argument = arguments[index];
        if (p.kind == Kind::text)
            out += argument.toString();
        else if (argument.typeId() == QMetaType::ULongLong || argument.typeId() == QMetaType::ULong)
            out += numbers.toString(argument.toULongLong());
        else
            out += numbers.toString(argument.toLongLong());
        // Skips the whole placeholder, for example 6 characters for "%2$lld".
        i += p.length;
    }
    return out;
}
