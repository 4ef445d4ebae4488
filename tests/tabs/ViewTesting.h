#pragma once

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>
#include <stdexcept>

// The member of `root` named `name`, of type T; the test stops with a clear message
// when there is none.
template <class T = QWidget>
T& child(const QObject& root, const QString& name)
{
    T* found = root.findChild<T*>(name);
    if (!found) {
        ADD_FAILURE() << "no " << T::staticMetaObject.className() << " named \"" << name.toStdString() << "\" under "
                      << root.metaObject()->className();
        throw std::runtime_error("missing view member");
    }
    return *found;
}

// Lets the views' coalesced refreshes and posted layout events run.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
