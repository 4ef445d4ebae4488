#pragma once

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

// The child named `name`, of type T; a missing one fails the test at once, naming it.
template <class T>
T& child(const QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        ADD_FAILURE() << "no child \"" << name << "\" of the expected type";
        throw std::runtime_error(std::string("missing child ") + name);
    }
    return *found;
}

// Runs what the event loop has queued now: coalesced refreshes, queued answers.
inline void settleEvents()
{
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}
