#pragma once

#include <QDir>

// Threads of this process now, as the kernel lists them.
inline qsizetype runningThreadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}
