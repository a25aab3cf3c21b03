// The version readers and the gateway status readers against what the real tool prints: its
// version line, and its status with no gateway and with a gateway run in the foreground (whose
// state the offline backup's inventory must then accept).
#include "realpeer/RealPeerTest.h"
#include "realpeer/SharedForegroundGateway.h"

#include "engine/InstallerEngine.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawOfflineBackup.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/ChildProcess.h"
#include "platform/ShellQuote.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

using platform::ChildProcess;
using namespace std::chrono_literals;

namespace {

const QString statusArguments = QStringLiteral("gateway status --json --require-rpc --timeout 5000 2>&1");

class VersionAndStatusPeer : public RealPeerTest
{
protected:
    // The tool's own RPC limit counts once it has loaded; the alarm around it counts from the
    // shell's start, so it leaves a busy machine the time to start Node and load the tool.
    ShellResult status() const { return engine.gatewayCLI(statusArguments, 90); }

    InstallerEngine engine;
};

TEST_F(VersionAndStatusPeer, VersionReadersReadTheRealVersionLine)
{
    const auto direct = openclaw({QStringLiteral("--version")});
    const QString line = ChildProcess::decode(direct.output).trimmed();
    EXPECT_EQ(InstallerEngine::reportedOpenClawVersion(direct.exitStatus, ChildProcess::decode(direct.output)), line);
    EXPECT_TRUE(line.startsWith(QStringLiteral("OpenClaw 2026.9.6 ("))) << line.toStdString();

    EXPECT_EQ(engine.installedVersion(QStringLiteral("openclaw")), line);
    // Without network npm cannot say what is published: nothing is offered.
    const VersionInfo info = engine.openClawVersionInfo();
    EXPECT_EQ(info.installed, QStringLiteral("2026.9.6"));
    EXPECT_EQ(info.latest, QStringLiteral("Unknown"));
    EXPECT_FALSE(info.needsUpdate);
}

TEST_F(VersionAndStatusPeer, StatusWithNoGatewayIsStoppedAndNotHealthy)
{
    const int port = RealPeer::freeLoopbackPort();
    ASSERT_GT(port, 0);
    ASSERT_NO_FATAL_FAILURE(writeGatewayConfig(port));

    const ShellResult result = status();
    EXPECT_NE(result.exitCode, 0) << "--require-rpc fails without a gateway";
    EXPECT_FALSE(InstallerEngine::gatewayIsHealthy(result.output)) << result.output.toStdString();
    // Without a service manager the service is Quillmere's supervised gateway, and none runs.
    EXPECT_TRUE(InstallerEngine::gatewayIsStopped(result.output)) << result.output.toStdString();
    const QString summary = engine.gatewayStatusSummary(result.output);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Gateway unknown; RPC failed: Gateway not reachable at ws://127.0.0.1:")
                                   + QString::number(port)))
        << summary.toStdString();
}

using VersionAndStatusByHandPeer = SharingTheGatewayRunByHand<VersionAndStatusPeer>;

TEST_F(VersionAndStatusByHandPeer, StatusAndStateInventoryWithAGatewayRunInTheForeground)
{

    // Poll until the gateway answers its RPC (it takes some seconds to start its plugins).
    ShellResult answered;
    bool rpcAnswered = false;
    const auto deadline = std::chrono::steady_clock::now() + 240s;
    while (!rpcAnswered && !gateway().hasEnded() && std::chrono::steady_clock::now() < deadline) {
        answered = status();
        const auto document = InstallerEngine::firstJSONObject(answered.output);
        rpcAnswered = document
            && document->value(QStringLiteral("rpc")).toObject().value(QStringLiteral("ok")) == QJsonValue(true);
        if (!rpcAnswered)
            std::this_thread::sleep_for(1s);
    }
    // The first answer comes while the gateway still warms its plugins and can outlast the status
    // call's limit on a busy machine; the one read is the next, from a gateway that has settled.
    // On a loaded machine that call too can outlast the limit (exit 142): the read is the first
    // that ends within it.
    for (int read = 0; rpcAnswered && read < 3; ++read) {
        answered = status();
        if (answered.exitCode == 0)
            break;
    }

    // What the running gateway keeps in its state (sockets included) is what a backup can hold.
    std::optional<OpenClawOfflineBackup::Inventory> inventory;
    QString inventoryFailure;
    try {
        inventory = OpenClawOfflineBackup::inventory(home() + QStringLiteral("/.openclaw"));
    } catch (const MaintenanceError &failure) {
        inventoryFailure = failure.message();
    }

    ASSERT_TRUE(rpcAnswered) << "the gateway never answered: " << answered.output.toStdString() << "\n--- gateway:\n"
                             << gateway().outputTail();
    EXPECT_EQ(answered.exitCode, 0);
    // The tool has no service manager to ask here, so it reports the service state "unknown" even
    // while RPC answers. A gateway started by hand answers but is no service: not healthy, and the
    // supervised service is stopped; the summary says what is known.
    EXPECT_FALSE(InstallerEngine::gatewayIsHealthy(answered.output));
    EXPECT_TRUE(InstallerEngine::gatewayIsStopped(answered.output));
    // It answers all the same, which is what every screen shows.
    EXPECT_TRUE(InstallerEngine::gatewayAnswers(answered.output));
    EXPECT_EQ(engine.gatewayStatusSummary(answered.output), QStringLiteral("Gateway unknown; RPC answered"));
    // The version check reads the release the gateway reports, and accepts no more than health does.
    EXPECT_THAT(answered.output.toStdString(), testing::HasSubstr("2026.9.6"));
    EXPECT_EQ(OpenClawRuntimeMaintenance::verifiedGateway(answered.output, QStringLiteral("2026.9.6")),
              InstallerEngine::gatewayIsHealthy(answered.output));
    // A gateway in the foreground keeps its own log file: none of the start-up logs is written.
    OpenClawRuntimeInstallation runtime;
    runtime.state = home() + QStringLiteral("/.openclaw");
    const OpenClawRuntimeMaintenance maintenance(home(), {}, [](const QString &) { return ShellResult{1, {}}; });
    EXPECT_EQ(maintenance.startupLogEvidence(runtime), QString());

    ASSERT_TRUE(inventory) << inventoryFailure.toStdString();
    EXPECT_TRUE(inventory->entries.contains(QStringLiteral("./openclaw.json")));
    EXPECT_GT(inventory->bytes, 0u);

    // The offline backup archives the state with the system's tar once the gateway has stopped. This
    // gateway is shared and keeps running (it stages and renames its web assets at any moment), so the
    // archive is made from a copy of its state; a file that vanished while copying is no concern here.
    const QString stopped = home() + QStringLiteral("/stopped-state");
    QDir(stopped).removeRecursively();
    engine.runShell(QStringLiteral("cp -a ") + platform::shellQuote(home() + QStringLiteral("/.openclaw")) + QLatin1Char(' ')
                    + platform::shellQuote(stopped) + QStringLiteral(" 2>/dev/null"));
    ASSERT_TRUE(QFileInfo::exists(stopped + QStringLiteral("/openclaw.json")));
    const QString archive = home() + QStringLiteral("/backups/state.tgz");
    QDir().mkpath(home() + QStringLiteral("/backups"));
    QString backupFailure;
    try {
        OpenClawOfflineBackup::create(stopped, archive,
                                      [this](const QString &command) { return engine.runShell(command); },
                                      [](const QString &) {});
    } catch (const MaintenanceError &failure) {
        backupFailure = failure.message();
    }
    EXPECT_TRUE(backupFailure.isEmpty()) << backupFailure.toStdString();
    EXPECT_EQ(QDir(home() + QStringLiteral("/backups")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("state.tgz")});
}

} // namespace
