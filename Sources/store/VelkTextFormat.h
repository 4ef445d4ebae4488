#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

// Fills the placeholders of a text as the translation tables write them: "%lld", "%ld"
// and "%d" take the next number among the arguments, "%@" the next text, "%<n>$lld" and
// "%<n>$@" the n-th argument, so a translation may reorder them; "%%" is a percent sign. Numbers
// are written in `locale`'s own digits (Arabic-Indic in Arabic, Bengali in Bengali),
// without group separators. A placeholder whose argument is missing or of the other
// kind, or that is not one of these, stays as written; an argument's text is never
// expanded again.
QString velkFormat(const QString& format, const QList<QVariant>& arguments, const QLocale& locale);
