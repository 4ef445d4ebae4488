#pragma once

#include "store/StoreFixture.h"
#include "tabs/TabTestHelpers.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

// A view under test on a store with fake services (HOME in a temporary folder).
// child() finds a member by object name and fails the test when it is not there.
class StoreViewFixture : public StoreFixture {
protected:
    void SetUp() override { store = makeStore(); }

    template <class T = QWidget>
    static T* child(const QObject& root, const QString& name)
    {
        return &::child<T>(root, name.toLatin1().constData());
    }

    // Lets the view take in what the store published (its refresh waits for the next
    // turn of the event loop), and lets what was let go go.
    static void settle()
    {
        settleEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
