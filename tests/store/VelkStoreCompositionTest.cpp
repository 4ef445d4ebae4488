#include "store/CalendarFeed.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

// This test's executable links the store and the fakes and never the Linux library:
// the store builds and links on the platform interfaces alone.

namespace {

FakeServices& installed()
{
    static FakeServices* const fakes = new FakeServices; // lives as long as the installed services
    return *fakes;
}

} // namespace

TEST(StoreComposition, TheArgumentLessStoreAndTheLanguageRunOnTheInstalledServices)
{
    installed().defaults->setString(QStringLiteral("velk.note"), QStringLiteral("kept by the installed defaults"));
    installed().defaults->setString(VelkLanguage::defaultsKey, QStringLiteral("fr"));
    platform::installSystemServices([] { return installed().services(); });

    VelkStore store;
    EXPECT_EQ(store.note(), QStringLiteral("kept by the installed defaults"));
    EXPECT_EQ(&store.calendar().eventStore(), installed().calendarStore.get());
    EXPECT_EQ(store.services().clock, installed().services().clock);
    EXPECT_EQ(VelkLanguage::currentCode(), QStringLiteral("fr"));
}
