/*
 * Tests the network URL loader against a loopback HTTP server. A body comes back whatever the HTTP
 * status. Non-HTTP schemes, a host-less URL, a refused connection, a body over the size cap, an
 * idle transfer and one still running at its deadline all give an empty optional. Every test goes
 * through the load helper, which waits for the callback and checks that it did not fire before
 * load returned.
 */
#include "platform/linux/NetworkUrlLoader.h"
#include "support/LoopbackHttpServer.h"

#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

using platform::linux_::NetworkUrlLoader;

namespace {

// Shared between the helper and the callback. returned is set just after loader.load returns, so
// beforeReturn records whether the callback ran synchronously inside that call.
struct Result {
    bool done = false;
    bool returned = false;
    bool beforeReturn = false;
    std::optional<QByteArray> body;
};

Result load(NetworkUrlLoader& loader, const QUrl& url, int timeoutMs = 5000)
{
    // Held by shared_ptr so the callback's copy stays valid even if the loader fires it after this
    // helper has returned, as when the wait below times out.
    auto r = std::make_shared<Result>();
    loader.load(url, timeoutMs, [r](std::optional<QByteArray> body) {
        r->beforeReturn = !r->returned;
        r->done = true;
        r->body = std::move(body);
    });
    r->returned = true;
    // Spins the Qt event loop for up to 10 s so queued network replies can be delivered; this
    // bound is separate from the loader's own timeoutMs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return r->done; }, 10000));
    EXPECT_FALSE(r->beforeReturn);
    return *r;
}

TEST(NetworkUrlLoader, LoadsBodiesOverHttpWhateverTheStatus)
{
    LoopbackHttpServer server;
    server.route("/ok", "body");
    server.route("/missing", "gone", 404);
    NetworkUrlLoader loader;
    EXPECT_EQ(load(loader, server.url("/ok")).body, QByteArray("body"));
    EXPECT_EQ(load(loader, server.url("/missing")).body, QByteArray("gone"));
}

TEST(NetworkUrlLoader, FailsOutsideHttpAndOnNetworkErrors)
{
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the server right after leaves a local port
    // that refuses connections.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    NetworkUrlLoader loader;
    for (const QString& address :
         {QString("file:///etc/hostname"), QString("ftp://127.0.0.1/x"), QString("data:image/png;base64,AAAA"),
          QString("http:///nohost"), QString("http://127.0.0.1:%1/refused").arg(port)}) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_FALSE(load(loader, QUrl(address)).body);
    }
}

TEST(NetworkUrlLoader, StopsAtTheSizeLimitAndOnIdleTransfers)
{
    LoopbackHttpServer server;
    server.route("/big", QByteArray(4097, 'x'));
    server.route("/fits", QByteArray(4096, 'x'));
    server.hold("/idle");
    // The cap is 4096 bytes, so the 4097-byte body is rejected and the 4096-byte one passes: the
    // bound is inclusive.
    NetworkUrlLoader loader(4096);
    EXPECT_FALSE(load(loader, server.url("/big")).body);
    EXPECT_EQ(load(loader, server.url("/fits")).body->size(), 4096);
    // The held route never sends anything, so only the 200 ms limit ends this load, with no body.
    EXPECT_FALSE(load(loader, server.url("/idle"), 200).body);
}

TEST(NetworkUrlLoader, AbandonsATransferStillRunningAtItsLimitThoughBytesKeepComing)
{
    LoopbackHttpServer server;
    // A byte every 50 ms: never idle for long, complete after a second.
    server.route("/drip", QByteArray(20, 'x'));
    server.drip("/drip", 50);
    NetworkUrlLoader loader;
    // At one byte per 50 ms, the 20 bytes need about a second, so a 300 ms limit ends the transfer
    // while bytes are still arriving. The 5000 ms load shows the route itself completes.
    EXPECT_FALSE(load(loader, server.url("/drip"), 300).body);
    EXPECT_EQ(load(loader, server.url("/drip"), 5000).body, QByteArray(20, 'x'));
}

} // namespace
