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
    if (digits > i && digits < format.size() && format[digits] == u'$') {
        bool ok = false;
        const qsizetype n = format.mid(i, digits - i).toLongLong(&ok);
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
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    QString out;
    out.reserve(format.size() + 16);
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size();) {
        if (format[i] != u'%') {
            out += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        const Placeholder p = placeholderAt(format, i);
        const qsizetype index = p.position >= 0 ? p.position : next;
        const QVariant argument = p.length > 0 && index < arguments.size() ? arguments[index] : QVariant();
        const bool fits = p.kind == Kind::number ? isInteger(argument) : argument.typeId() == QMetaType::QString;
        if (!fits) {
            out += format[i++]; // not a placeholder this fills: kept as written
            continue;
        }
        if (p.kind == Kind::number)
            out += argument.typeId() == QMetaType::ULongLong || argument.typeId() == QMetaType::ULong
                       ? numbers.toString(argument.toULongLong())
                       : numbers.toString(argument.toLongLong());
        else
            out += argument.toString();
        if (p.position < 0)
            ++next;
        i += p.length;
    }
    return out;
}
