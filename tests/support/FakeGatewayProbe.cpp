/*
 * Serves scripted readiness answers over HTTP from a thread of its own. The constructor blocks
 * until the server listens there, so port() is valid as soon as the object exists; after that the
 * request handler and the test share only the scenario and the counter, both atomic. The
 * destructor takes the server down on its own thread before ending that thread.
 */
#include "support/FakeGatewayProbe.h"

#include "support/RequestHeadServer.h"

#include "platform/PortListeners.h"

#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>

namespace {

// Any status but 200 gets the 503 reason phrase, so another status would need its own.
QByteArray httpReply(int status, const QByteArray &body, const QByteArray &type = "application/json; charset=utf-8")
{
    const QByteArray reason = status == 200 ? "OK" : "Service Unavailable";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

FakeGatewayProbe::FakeGatewayProbe(Scenario scenario, Holder holder, int port)
    : m_thread(std::make_unique<QThread>())
    , m_standsIn(holder == Holder::Gateway)
    , m_scenario(scenario)
{
    m_anchor = new QObject;
    // Calls sent to the anchor run on the new thread. The server has to be created there, because
    // its sockets are served by that thread's event loop.
    m_anchor->moveToThread(m_thread.get());
    m_thread->start();
    QMetaObject::invokeMethod(
        m_anchor,
        [this, port] {
            m_server = new QTcpServer;
            m_server->listen(QHostAddress::LocalHost, quint16(port));
            m_port = m_server->serverPort();
            // The probe believes only the gateway's process: this server stands in for it.
            if (m_standsIn)
                platform::PortListeners::addStandInGatewayPort(m_port);
            answerRequestHeads(*m_server, [this](const QByteArray &head) -> std::optional<QByteArray> {
                const bool startup = head.startsWith("GET /startupz ");
                // Every request other than /startupz counts as a readiness request, whatever its
                // path.
                if (!startup)
                    ++m_readiness;
                switch (m_scenario.load()) {
                case Scenario::Ready:
                    return httpReply(200, R"({"ready":true,"failing":[],"uptimeMs":1200})");
                case Scenario::Starting:
                    return startup ? httpReply(503, R"({"ok":false,"status":"starting","pendingReason":"startup-sidecars"})")
                                   : httpReply(503, R"({"ready":false,"failing":["startup-sidecars"],"uptimeMs":300})");
                case Scenario::StartedNotReady:
                    return startup ? httpReply(200, R"({"ok":true,"status":"started"})")
                                   : httpReply(503, R"({"ready":false,"failing":["telegram"]})");
                case Scenario::NotJSON:
                    return httpReply(200, "<html>ready</html>", "text/html");
                case Scenario::Silent:
                    return std::nullopt;
                }
                return std::nullopt;
            });
        },
        Qt::BlockingQueuedConnection);
}

FakeGatewayProbe::~FakeGatewayProbe()
{
    // Withdrawn while the server still holds the port, so no later owner of it is taken for the
    // gateway.
    if (m_standsIn)
        platform::PortListeners::removeStandInGatewayPort(m_port);
    QMetaObject::invokeMethod(
        m_anchor, [this] {
            // Deleted on the thread they live on, which needs its event loop running; quit()
            // therefore comes afterwards.
            delete m_server;
            delete m_anchor;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

int FakeGatewayProbe::closedPort()
{
    QTcpServer server;
    // The port is read while the server listens; its destructor frees it on return.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
