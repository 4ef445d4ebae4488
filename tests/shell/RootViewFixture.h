/*
 * Fixture that builds a root view over a store from the shared store fixture, resized to 900 by
 * 480 and shown. Tests call showRoot first, and after each change to the store they call settle,
 * so that queued refreshes run and surface fades jump to their end before anything is checked.
 * Descendants are looked up by slash-separated object-name paths, and a failed lookup stops the
 * test. addFiles, startDownload, playTrack and useNotch put the store into the states that give
 * the compact pill its activities or a notch.
 */
#pragma once

#include "controls/VelkOneLineText.h"
#include "shell/VelkCompactSurface.h"
#include "shell/VelkRootView.h"
#include "store/DownloadsListing.h"
#include "store/MediaService.h"
#include "store/StoreFixture.h"

#include <QCoreApplication>
#include <QPropertyAnimation>
#include <QStringList>
#include <stdexcept>

// A root view on a store with fake services, shown offscreen in a panel-sized parent.
class RootViewFixture : public StoreFixture {
protected:
    // Only the store is made here. The view waits for showRoot, so a test can set the store up
    // first and the view is built on that state.
    void SetUp() override { store = makeStore(); }

    VelkRootView& showRoot()
    {
        root = std::make_unique<VelkRootView>(*store);
        root->resize(900, 480);
        root->show();
        settle();
        return *root;
    }

    // Runs the coalesced refreshes, then plays every surface fade to its end.
    void settle()
    {
        // Events run before the fades are finished, so refreshes that start fades have already
        // happened.
        QCoreApplication::processEvents();
        for (QPropertyAnimation* fade : root->findChildren<QPropertyAnimation*>(QStringLiteral("surfaceFade")))
            fade->setCurrentTime(fade->totalDuration());
        // The second pass delivers what the finished fades queued. DeferredDelete events are sent
        // explicitly so that objects scheduled with deleteLater are gone before the test looks.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    VelkCompactSurface& pill() { return *root->compactSurface(); }
    MediaService& media() { return store->media(); }

    // The descendant at `path` ("compactActivityWingLeft/label"), each step an object
    // name; a missing step fails the test.
    template <class T = QWidget>
    T& find(const QString& path)
    {
        // The walk starts at the root. findChild searches recursively by default, so each step may
        // name any descendant of the widget found so far, not only a direct child.
        QWidget* at = root.get();
        for (const QString& name : path.split(QLatin1Char('/'))) {
            at = at ? at->findChild<QWidget*>(name) : nullptr;
            if (!at) {
                ADD_FAILURE() << "no child " << name.toStdString() << " on the way to " << path.toStdString();
                // Throwing stops the test at the failed lookup, because callers receive a
                // reference and there is nothing to return.
                throw std::runtime_error("missing child");
            }
        }
        // A widget that is found but is of another class is reported with its class name.
        T* typed = qobject_cast<T*>(at);
        if (!typed) {
            ADD_FAILURE() << path.toStdString() << " is a " << at->metaObject()->className();
            throw std::runtime_error("wrong type");
        }
        return *typed;
    }

    // isVisibleTo counts a widget as shown when neither it nor any ancestor up to the root is
    // hidden.
    bool shown(const QString& path) { return find(path).isVisibleTo(root.get()); }

    // Whatever `path` shows as text ("" when hidden).
    QString text(const QString& path)
    {
        auto& label = find<VelkOneLineText>(path);
        // A hidden label yields an empty string, so tests can assert "" whether the label is
        // hidden or empty.
        return label.isVisibleTo(root.get()) ? label.text() : QString();
    }
    QString symbol(const QString& path)
    {
        QWidget& icon = find(path);
        // The symbol name is read from the icon's "symbol" property. A hidden icon reports
        // "(hidden)", which tells it apart from a shown icon with an empty symbol.
        return icon.isVisibleTo(root.get()) ? icon.property("symbol").toString() : QStringLiteral("(hidden)");
    }

    void addFiles(int n)
    {
        QList<VelkFile> files;
        for (int i = 0; i < n; ++i)
            files.append(VelkFile(QUuid::createUuid(), QStringLiteral("/tmp/f%1").arg(i)));
        store->setFiles(files);
    }
    void startDownload()
    {
        store->downloadsListing().setDownloads({VelkDownload{QStringLiteral("/tmp/a.part"), QStringLiteral("a.part"),
                                                             QDateTime::currentDateTime(), true}});
    }
    void playTrack(const QString& title, bool playing = true)
    {
        media().setTitle(title);
        media().setIsPlaying(playing);
        media().setHasTrack(true);
    }
    // A 186 by 38 notch, the size the compact tests expect the pill to take when there are no
    // activities.
    void useNotch() { store->setNativeNotchSize(QSizeF(186, 38)); }

    std::unique_ptr<VelkStore> store;
    std::unique_ptr<VelkRootView> root;
};
