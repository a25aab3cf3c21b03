// The machine card against the real gateway: a gateway run in the foreground is counted under the
// gateway and under Node, the way the real tool names its process.
#include "realpeer/SharedForegroundGateway.h"

#include "engine/InstallerEngine.h"
#include "engine/SystemResourceMetrics.h"

#include <QtNetwork/QTcpSocket>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

using MachineUsageByHandPeer = SharingTheGatewayRunByHand<RealPeerTest>;

bool listensOn(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return socket.waitForConnected(500);
}

TEST_F(MachineUsageByHandPeer, AForegroundGatewayCountsUnderTheGatewayAndNode)
{
    const int port = sharedHome()->port;
    const qint64 gatewayPid = gateway().pid();

    // Started once it listens (its plugins take some seconds).
    bool listening = false;
    const auto deadline = std::chrono::steady_clock::now() + 240s;
    while (!listening && !gateway().hasEnded() && std::chrono::steady_clock::now() < deadline) {
        listening = listensOn(port);
        if (!listening)
            std::this_thread::sleep_for(500ms);
    }

    const ProcessTable table = SystemResourceMetrics::readProcessTable(QStringLiteral("/proc"));
    const SystemUsageSnapshot usage = InstallerEngine().getSystemUsage();

    ASSERT_TRUE(listening) << gateway().outputTail();

    const auto found = std::find_if(table.cbegin(), table.cend(),
                                    [&](const ProcessEntry &entry) { return entry.pid == gatewayPid; });
    ASSERT_NE(found, table.cend());
    // The real gateway titles itself: its argument line is the one word "openclaw-gateway".
    EXPECT_EQ(found->command, QStringLiteral("openclaw-gateway")) << found->arguments.toStdString();
    const qint64 gatewayMB = found->rssKiB / 1024;
    EXPECT_GT(gatewayMB, 0);
    const auto sets = SystemResourceMetrics::classify(table);
    EXPECT_TRUE(sets.gateway.contains(gatewayPid));
    EXPECT_TRUE(sets.node.contains(gatewayPid));
    // Other gateways may run on this machine: at least this one's memory is counted.
    EXPECT_GE(usage.openclawMemoryMB, gatewayMB * 9 / 10);
    EXPECT_GE(usage.nodeMemoryMB, gatewayMB * 9 / 10);
}

} // namespace
