#pragma once

#include <QtCore/QByteArray>

#include <atomic>
#include <memory>

class QObject;
class QThread;
class QTcpServer;

// A gateway's readiness answers on a loopback port, served from a thread of its own (the probe
// blocks the thread that asks): `GET /readyz` and `GET /startupz` answered as the scenario says.
class FakeGatewayProbe
{
public:
    enum class Scenario {
        Ready,           // 200 {"ready":true}
        Starting,        // 503 {"ready":false}, and /startupz 503 {"status":"starting"}
        StartedNotReady, // 503 {"ready":false} from a started gateway (a channel fails)
        NotJSON,         // 200 with a page that is not JSON (another server on the port)
        Silent,          // takes the connection and never answers
    };

    // Who the probe is to take the server for: the gateway (a stand-in for its process), or what it
    // is, another program of this user.
    enum class Holder { Gateway, AnotherProgram };

    // Listens on `port` of 127.0.0.1 (0: any free one).
    explicit FakeGatewayProbe(Scenario scenario = Scenario::Ready, Holder holder = Holder::Gateway, int port = 0);
    ~FakeGatewayProbe();
    FakeGatewayProbe(const FakeGatewayProbe &) = delete;
    FakeGatewayProbe &operator=(const FakeGatewayProbe &) = delete;

    int port() const { return m_port; }
    void setScenario(Scenario scenario) { m_scenario = scenario; }
    // How many readiness requests arrived.
    int readinessRequests() const { return m_readiness; }

    // A port on loopback that nothing listens on (taken and given back).
    static int closedPort();

private:
    std::unique_ptr<QThread> m_thread;
    QObject *m_anchor = nullptr; // lives on the thread: what work is sent to
    QTcpServer *m_server = nullptr;
    int m_port = 0;
    bool m_standsIn = true;
    std::atomic<Scenario> m_scenario;
    std::atomic<int> m_readiness{0};
};
