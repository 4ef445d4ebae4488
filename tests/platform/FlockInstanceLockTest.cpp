/*
 * Tests where FlockInstanceLock puts its lock file and that only one object at a time holds it.
 * standardPath uses XDG_RUNTIME_DIR when it names an existing absolute folder, else velk/velk.lock
 * under XDG_CONFIG_HOME. tryLock answers acquired, heldElsewhere or unavailable.
 */
#include "platform/linux/FlockInstanceLock.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using platform::InstanceLock;
using platform::linux_::FlockInstanceLock;

namespace {

TEST(FlockInstanceLock, LivesInTheSessionFolderElseTheConfigFolder)
{
    TempFolder home;
    const QString runtime = home.file("run");
    QDir().mkpath(runtime);
    ScopedEnvironment homeVar("HOME", home.path());
    ScopedEnvironment config("XDG_CONFIG_HOME", home.file("config"));
    {
        ScopedEnvironment session("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(FlockInstanceLock::standardPath(), runtime + "/velk.lock");
    }
    // An empty value, a relative path and a folder that does not exist each count as unusable and
    // fall back to the config folder.
    for (const QByteArray& unusable : {QByteArray(), QByteArray("run"), home.file("missing").toUtf8()}) {
        ScopedEnvironment session("XDG_RUNTIME_DIR", unusable);
        EXPECT_EQ(FlockInstanceLock::standardPath(), home.file("config/velk/velk.lock")) << unusable.constData();
    }
}

TEST(FlockInstanceLock, OneHolderAtATimeAndFreeOnceItIsGone)
{
    TempFolder folder;
    const QString path = folder.file("config/velk/velk.lock"); // made on demand
    auto first = std::make_unique<FlockInstanceLock>(path);
    FlockInstanceLock second(path);
    EXPECT_EQ(first->tryLock(), InstanceLock::Result::acquired);
    // Asking again while already holding the lock still answers acquired.
    EXPECT_EQ(first->tryLock(), InstanceLock::Result::acquired);
    EXPECT_EQ(second.tryLock(), InstanceLock::Result::heldElsewhere);
    // Destroying the holder frees the lock for the second object on the same path.
    first.reset();
    EXPECT_EQ(second.tryLock(), InstanceLock::Result::acquired);

    // A lock that cannot be made does not claim another instance runs.
    folder.write("file", "x");
    // Here 'file' is a regular file, so no lock file can be created beneath it.
    EXPECT_EQ(FlockInstanceLock(folder.file("file/velk.lock")).tryLock(), InstanceLock::Result::unavailable);
}

} // namespace
