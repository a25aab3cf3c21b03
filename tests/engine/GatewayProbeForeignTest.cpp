// Servers that are not the gateway, on the gateway's port: whatever they answer (ready, a
// redirect to a ready answer, a body that never ends, 50 MB, a byte at a time, a header cut off),
// the probe never reads "ready", reads a bounded answer, and leaves no request behind.
#include "engine/BlockingHttpClient.h"
#include "engine/GatewayProbe.h"
#include "engine/GatewayStatusService.h"

#include "support/FakeGatewayProbe.h"
#include "support/TemporaryHome.h"

#include "platform/PortListeners.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace gateway_probe_foreign_test {

using namespace std::chrono_literals;
using State = GatewayProbe::State;

// A loopback server of this test process (so never the gateway's) that answers each connection
// as its behaviour says, on a thread of its own, counting what it managed to send.
class HostileServer
{
public:
    // Ready, Redirect and ClosedMidHeader send a short text and are done. The other three go on
    // far longer than a client with a limit will wait, so with them it is the client that has to
    // hang up.
    enum class Behaviour { Ready, Redirect, Endless, Huge, ByteByByte, ClosedMidHeader };

    // The socket is listening before the constructor returns, so a client can connect at once. Its
    // connection waits in the backlog until the thread accepts it.
    HostileServer(Behaviour behaviour, int redirectPort = 0)
        : m_behaviour(behaviour)
        , m_redirectPort(redirectPort)
    {
        // SOCK_CLOEXEC keeps the listener out of programs the test process starts. An inherited
        // copy would keep the port open and would show up as a second holder of it.
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zero-initialised, so the port is 0 and the kernel picks a free one. getsockname() reads
        // the chosen port back below.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, and in the body rather than the initialiser list: serve() uses the
        // listener and the atomics declared after m_thread, which are all set by now.
        m_thread = std::thread([this] { serve(); });
    }

    ~HostileServer()
    {
        // The order matters: the thread still polls the listener until it has been joined, so the
        // descriptor is closed only after that. The loops look at the flag between short waits,
        // though a client that sends nothing can hold the join up for as long as 5 seconds.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    int port() const { return m_port; }
    // Counts what the kernel accepted, including bytes still in socket buffers that the client may
    // not have read.
    qint64 bytesSent() const { return m_sent; }
    // Connections whose client went away (closed or aborted) before the server was done.
    int abandoned() const { return m_abandoned; }

private:
    // True also when the peer has closed, since a closed connection polls as readable. A timeout
    // and a failed poll both give false.
    bool waitReadable(int fd, int milliseconds)
    {
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, milliseconds) > 0;
    }

    // Sends `bytes`; false once the client has gone.
    bool send(int fd, const QByteArray &bytes)
    {
        qsizetype at = 0;
        while (at < bytes.size() && !m_stop) {
            // Waits in slices of 50 ms, so that a client that has stopped reading cannot keep the
            // thread from seeing m_stop.
            pollfd entry{fd, POLLOUT, 0};
            if (::poll(&entry, 1, 50) <= 0)
                continue;
            // MSG_NOSIGNAL turns a write to a closed connection into an error return. Without it
            // SIGPIPE would end the whole test process. A partial write is normal, and the loop
            // goes on from where it stopped.
            const ssize_t written = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            at += written;
            m_sent += written;
        }
        // Stopping the server in the middle of an answer gives false too, and serve() then counts
        // that client as abandoned. The count is therefore to be read while the server is still
        // running.
        return !m_stop;
    }

    // Serves one connection at a time: the next client waits until answer() has returned and the
    // current connection is closed.
    void serve()
    {
        while (!m_stop) {
            if (!waitReadable(m_listener, 50))
                continue;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // The request head; its contents do not matter.
            char head[4096];
            // The request is read before the answer because closing a socket with unread input can
            // reset the connection, and the client might then lose an answer already sent.
            if (waitReadable(client, 5000))
                (void)::recv(client, head, sizeof head, 0);
            if (!answer(client))
                ++m_abandoned;
            ::close(client);
        }
    }

    // Returns true when everything was sent and false when the client left first, which serve()
    // counts.
    bool answer(int client)
    {
        const QByteArray ready = R"({"ready":true,"failing":[],"uptimeMs":1200})";
        const QByteArray readyReply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                      + QByteArray::number(ready.size()) + "\r\nConnection: close\r\n\r\n" + ready;
        switch (m_behaviour) {
        case Behaviour::Ready: return send(client, readyReply);
        case Behaviour::Redirect:
            return send(client, "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + QByteArray::number(m_redirectPort)
                                    + "/readyz\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        case Behaviour::Endless: {
            // With no Content-Length, the body ends only when the connection closes. The text
            // begins like a ready answer, but its last string is never finished, so a reader
            // without a limit of its own would wait for good.
            if (!send(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{\"ready\":true,\"x\":\""))
                return false;
            const QByteArray chunk(64 * 1024, 'x');
            while (!m_stop) {
                if (!send(client, chunk))
                    return false;
            }
            return true;
        }
        case Behaviour::Huge: {
            // 52,428,800 bytes, which is exactly 800 chunks of 65,536, so the bytes sent add up to
            // the length announced in the header.
            const qint64 size = 50LL * 1024 * 1024;
            if (!send(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(size)
                                  + "\r\nConnection: close\r\n\r\n"))
                return false;
            const QByteArray chunk(64 * 1024, ' ');
            for (qint64 sent = 0; sent < size; sent += chunk.size()) {
                if (!send(client, chunk))
                    return false;
            }
            return true;
        }
        case Behaviour::ByteByByte:
            // The reply is 133 bytes, 90 of header and 43 of body. With a pause of 200 ms after
            // each it takes over 26 seconds, far beyond the limits the tests give the client.
            for (char byte : readyReply) {
                if (!send(client, QByteArray(1, byte)))
                    return false;
                // Nothing to read but a close: the client gave up.
                if (waitReadable(client, 200)) {
                    char probe;
                    // Zero means the client closed the connection and a negative value means it
                    // failed. MSG_PEEK leaves any real input in place.
                    if (::recv(client, &probe, 1, MSG_PEEK) <= 0)
                        return false;
                }
            }
            return true;
        case Behaviour::ClosedMidHeader: return send(client, "HTTP/1.1 200 OK\r\nContent-Ty");
        }
        return true;
    }

    Behaviour m_behaviour;
    int m_redirectPort;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    // The flag and both counters are shared between the test's thread and the serving thread,
    // hence atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_abandoned{0};
};

// Points the shared probe at a port for one test and turns it back off after.
class ProbePort
{
public:
    explicit ProbePort(std::optional<int> port) { GatewayProbe::shared().setPortOverride(port); }
    // Clears the override instead of restoring an earlier one. When two of these overlap, the
    // later one replaces the first one's port, and the end of either turns the override off.
    ~ProbePort() { GatewayProbe::shared().setPortOverride(std::optional<int>()); }
};

// Polls every 20 ms and returns as soon as the condition holds, so only a failing check costs the
// full minute.
bool eventually(const std::function<bool()> &condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
}

TEST(GatewayProbeForeign, NoServerButTheGatewayReadsReadyAndNoneLeavesARequestBehind)
{
    using Behaviour = HostileServer::Behaviour;
    FakeGatewayProbe gateway; // a ready gateway for the redirect to point at
    struct Case
    {
        const char *name;
        Behaviour behaviour;
        State expected;
    };
    // A complete answer from a process that is not the gateway reads as Foreign, and that includes
    // the redirect itself. An answer cut short by the size limit, the time limit or a close reads
    // as NoAnswer.
    const Case cases[] = {
        {"a ready answer from another program", Behaviour::Ready, State::Foreign},
        {"a redirect to the gateway's ready answer", Behaviour::Redirect, State::Foreign},
        {"a body that never ends", Behaviour::Endless, State::NoAnswer},
        {"50 MB", Behaviour::Huge, State::NoAnswer},
        {"a ready answer a byte at a time", Behaviour::ByteByByte, State::NoAnswer},
        {"a connection closed in the middle of the header", Behaviour::ClosedMidHeader, State::NoAnswer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostileServer server(c.behaviour, gateway.port());
        // Taken before the probe, so that a followed redirect would show as one more request at
        // the real gateway.
        const int before = gateway.readinessRequests();
        const GatewayProbe::Reading reading = GatewayProbe::probe(server.port(), 1500ms);
        EXPECT_EQ(reading.state, c.expected) << reading.detail.toStdString();
        EXPECT_EQ(gateway.readinessRequests(), before) << "a redirect is never followed";
        // The request ends with its reading: nothing lingers, reading on.
        EXPECT_TRUE(eventually([] { return BlockingHttpClient::requestsInFlight() == 0; }));
        // Only these three servers are still sending when the client gives up. A count of exactly
        // one also shows that the probe did not connect again after its failure.
        if (c.behaviour == Behaviour::Endless || c.behaviour == Behaviour::Huge || c.behaviour == Behaviour::ByteByByte) {
            EXPECT_TRUE(eventually([&server] { return server.abandoned() == 1; })) << "the client hung up";
            // What the socket buffers took is all that was sent: far from the 50 MB.
            EXPECT_LT(server.bytesSent(), 16 * 1024 * 1024);
        }
    }
}

TEST(GatewayProbeForeign, EveryUseOfTheClientReadsABoundedAnswerAndNoRedirectWhenAsked)
{
    HostileServer huge(HostileServer::Behaviour::Huge);
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/v1/models").arg(huge.port()));
    // The 1 MiB limit is far below the 50 MB on offer, and the 60 seconds are generous, so it is
    // the size that ends this request. The reply then carries an error, no status, and none of the
    // part already read.
    const BlockingHttpClient::Reply reply = BlockingHttpClient::get(url, 60s, {.largestAnswer = 1024 * 1024});
    EXPECT_FALSE(reply.status);
    ASSERT_TRUE(reply.error);
    EXPECT_NE(reply.error->indexOf(QStringLiteral("larger than")), -1) << reply.error->toStdString();
    EXPECT_TRUE(reply.body.isEmpty());

    FakeGatewayProbe gateway;
    HostileServer redirect(HostileServer::Behaviour::Redirect, gateway.port());
    const QUrl redirecting(QStringLiteral("http://127.0.0.1:%1/readyz").arg(redirect.port()));
    EXPECT_EQ(BlockingHttpClient::get(redirecting, 10s, {.followRedirects = false}).status, 302);

    // The waiter's limit is the request's deadline, however slowly bytes trickle in.
    HostileServer slow(HostileServer::Behaviour::ByteByByte);
    // Bytes arrive about every 200 ms, so a limit on silence between them would not trigger at 700
    // ms. Only a deadline for the whole request ends this one.
    const BlockingHttpClient::Reply trickled =
        BlockingHttpClient::get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(slow.port())), 700ms);
    EXPECT_FALSE(trickled.status);
    EXPECT_TRUE(eventually([&slow] { return slow.abandoned() == 1; }));
    EXPECT_TRUE(eventually([] { return BlockingHttpClient::requestsInFlight() == 0; }));
}

TEST(GatewayProbeForeign, AnotherProgramsReadyAnswerIsShownAsSuchAndNeverAsTheGateway)
{
    const TemporaryHome home;
    GatewayStatusService &statuses = GatewayStatusService::shared();
    // The service is shared by the whole process, so an answer left by an earlier test has to go
    // before this one counts runs and asks for recent health.
    statuses.clear();
    HostileServer server(HostileServer::Behaviour::Ready);
    const ProbePort port(server.port());
    const InstallerEngine engine;

    const int runs = statuses.runsStarted();
    const GatewayStatusService::Answer answer = GatewayStatusService::freshStatus(engine);
    EXPECT_FALSE(answer.probed);
    EXPECT_FALSE(answer.healthy);
    // Exactly one more run shows that the ready answer from the other program did not stand in for
    // the real status check.
    EXPECT_EQ(statuses.runsStarted(), runs + 1) << "the status decides, not the other program";
    EXPECT_FALSE(statuses.recentlyHealthy(GatewayStatusService::currentKey()));
    EXPECT_EQ(GatewayProbe::shared().foreignPort(), server.port());

    // The gateway's own answer on its port is no foreign answer.
    FakeGatewayProbe gateway;
    // Replaces the override set above while that object is still alive. The fresh read then finds
    // the gateway, and the foreign port remembered from the first server is dropped.
    const ProbePort gatewayPort(gateway.port());
    EXPECT_TRUE(GatewayProbe::shared().freshRead().ready());
    EXPECT_EQ(GatewayProbe::shared().foreignPort(), std::nullopt);
}

TEST(PortListeners, ReadsTheLoopbackListenersOfTheKernelsTables)
{
    // Port 18789 is 0x4965; 127.0.0.1, the wildcard and ::ffff:127.0.0.1 take loopback, 10.0.0.5
    // and a connected socket do not.
    const QByteArray tcp =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:4965 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 111 1 0 100 0 0 10 0\n"
        "   1: 00000000:4965 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1001        0 222 1 0 100 0 0 10 0\n"
        "   2: 0500000A:4965 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1002        0 333 1 0 100 0 0 10 0\n"
        "   3: 0100007F:4965 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1003        0 444 1 0 100 0 0 10 0\n"
        "   4: 0100007F:4966 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1004        0 555 1 0 100 0 0 10 0\n";
    const QList<platform::PortListeners::Listener> listeners = platform::PortListeners::parseProcNet(tcp, 18789);
    ASSERT_EQ(listeners.size(), 2);
    EXPECT_EQ(listeners[0].owner, 1000u);
    EXPECT_EQ(listeners[0].socket, QStringLiteral("111"));
    EXPECT_EQ(listeners[1].owner, 1001u);

    const QByteArray tcp6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 00000000000000000000000001000000:4965 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 666 1 0\n"
        "   1: 00000000000000000000000000000000:4965 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000  1005        0 777 1 0\n"
        "   2: 0000000000000000FFFF00000100007F:4965 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000  1006        0 888 1 0\n";
    const QList<platform::PortListeners::Listener> six = platform::PortListeners::parseProcNet(tcp6, 18789);
    ASSERT_EQ(six.size(), 2); // ::1 takes no IPv4 connection
    EXPECT_EQ(six[0].socket, QStringLiteral("777"));
    EXPECT_EQ(six[1].owner, 1006u);

    // This process's own listener is found, with this process holding it.
    HostileServer server(HostileServer::Behaviour::Ready);
    const auto found = platform::PortListeners::onLoopback(server.port());
    ASSERT_TRUE(found);
    // Stops the test here if nothing was found, since first() on an empty list is not allowed.
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->first().owner, uint(::getuid()));
    const QList<platform::PortListeners::Process> holders = platform::PortListeners::holders(found->first());
    ASSERT_EQ(holders.size(), 1);
    EXPECT_EQ(holders.first().pid, qint64(::getpid()));
}

TEST(PortListeners, ReadsLsofFields)
{
    // Each line is one field, with its type in the first letter: p starts a process, c and u give
    // its command and user id, and f starts an open file of that process. Two processes with one
    // file each therefore make two listeners.
    const QByteArray fields = "p4242\ncnode\nu501\nf23\nd0x1234\np77\ncother\nu0\nf5\n";
    const QList<platform::PortListeners::Listener> listeners = platform::PortListeners::parseLsofFields(fields, 18789);
    ASSERT_EQ(listeners.size(), 2);
    EXPECT_EQ(listeners[0].owner, 501u);
    // value(0) gives a default entry when the list is empty, so a parser that loses the process
    // fails the comparison instead of crashing.
    EXPECT_EQ(listeners[0].processes.value(0).pid, 4242);
    EXPECT_EQ(listeners[0].processes.value(0).command, QStringLiteral("node"));
    // The second process has no d line, yet its socket must still be told apart from the first
    // one's.
    EXPECT_NE(listeners[0].socket, listeners[1].socket);
    EXPECT_EQ(listeners[1].owner, 0u);
}

} // namespace gateway_probe_foreign_test
