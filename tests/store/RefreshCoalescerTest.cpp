/*
 * Tests that RefreshCoalescer turns any number of watched signals or markDirty calls within one
 * turn of the Qt event loop into a single call of its refresh function, made when the loop next
 * runs. A markDirty made from inside the refresh asks for exactly one more turn. A coalescer whose
 * parent is deleted before its turn never calls back.
 */
#include "store/RefreshCoalescer.h"
#include "store/StoreFixture.h"

#include <QCoreApplication>

using StoreRefresh = StoreFixture;

TEST_F(StoreRefresh, AViewWatchingTheStoreRefreshesOncePerTurnOfTheEventLoop)
{
    const auto store = makeStore();
    int refreshes = 0;
    QStringList seen;
    RefreshCoalescer coalescer([&] {
        ++refreshes;
        // The refresh reads the store when it runs, so it sees only the last of the fifty lists,
        // which holds 50 items.
        seen = store->clipboardItems();
    });
    coalescer.watch(store.get(), &VelkStore::clipboardItemsChanged);
    coalescer.watch(store.get(), &VelkStore::noteChanged);

    for (int i = 0; i < 50; ++i)
        store->setClipboardItems(QStringList(i + 1, QStringLiteral("text")));
    store->setNote(QStringLiteral("typed"));
    EXPECT_EQ(refreshes, 0); // never while the changes are being made
    EXPECT_TRUE(coalescer.isDirty());
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(seen.size(), 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 1);
}

TEST(RefreshCoalescer, AChangeDuringTheRefreshAsksForTheNextTurnAndAGoneViewGetsNothing)
{
    int refreshes = 0;
    RefreshCoalescer* self = nullptr;
    RefreshCoalescer coalescer([&] {
        if (++refreshes == 1)
            self->markDirty();
    });
    // The lambda holds `self` by reference, so it must be set before the first turn runs the
    // refresh.
    self = &coalescer;
    coalescer.markDirty();
    coalescer.markDirty();
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 2);

    int goneRefreshes = 0;
    auto* view = new QObject;
    auto* owned = new RefreshCoalescer([&] { ++goneRefreshes; }, view);
    owned->markDirty();
    delete view;
    QCoreApplication::processEvents();
    EXPECT_EQ(goneRefreshes, 0);
}
