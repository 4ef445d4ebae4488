#pragma once

#include "store/StoreFixture.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <stdexcept>

// A view under test on a store with fake services (HOME in a temporary folder).
// child() finds a member by object name and fails the test when it is not there.
class StoreViewFixture : public StoreFixture {
protected:
    void SetUp() override { store = makeStore(); }

    template <class T = QWidget>
    static T* child(const QObject& root, const QString& name)
    {
        T* found = root.findChild<T*>(name);
        if (!found) {
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " named \"" << name.toStdString() << "\" in "
                          << root.metaObject()->className();
            throw std::runtime_error("missing child");
        }
        return found;
    }

    // Lets the view take in what the store published: its refresh waits for the next
    // turn of the event loop, and layouts are posted too.
    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Shows `view` as the tab area of the panel, 640 × 263.
    static void showAsTab(QWidget& view)
    {
        view.resize(640, 263);
        view.show();
        settle();
    }

    void chooseLanguage(const QString& code) { fakes.defaults->setString(QStringLiteral("velk.language"), code); }

    std::unique_ptr<VelkStore> store;
};
