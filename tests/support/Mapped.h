#pragma once

#include <QList>
#include <QStringList>
#include <functional>

// One text per element, in list order: `mapped(files, &VelkFile::path)` or with a lambda.
template <class T, class Projection>
QStringList mapped(const QList<T>& list, Projection projection)
{
    QStringList out;
    out.reserve(list.size());
    for (const T& element : list)
        out.append(std::invoke(projection, element));
    return out;
}
