// The chat model change on a profile the real tool made: its validation accepts what the change
// writes; without a gateway the change rolls back and leaves both files as they were; with the
// gateway Quillmere supervises it completes, restarted and verified.
#include "realpeer/GatewayPeerTest.h"

#include "engine/InstallerEngine.h"
#include "engine/OpenClawConfigWriter.h"
#include "platform/FileSystem.h"
#include "platform/GatewayServiceManager.h"
#include "platform/SupervisedProcess.h"

#include <QtCore/QDir>

#include <iostream>

using namespace std::chrono_literals;

namespace model_change_peer_test {

const QString firstModel = QStringLiteral("lmstudio/qwen3-8b");
const QString nextModel = QStringLiteral("lmstudio/gemma-4-e2b");

class ModelChangePeer : public GatewayPeerTest
{
protected:
    void SetUp() override
    {
        GatewayPeerTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString workspace = home() + QStringLiteral("/helper-workspace");
        QDir().mkpath(workspace);
        const auto added = openclaw({QStringLiteral("agents"), QStringLiteral("add"), QStringLiteral("helper"),
                                     QStringLiteral("--workspace"), workspace, QStringLiteral("--model"), firstModel,
                                     QStringLiteral("--non-interactive"), QStringLiteral("--json")});
        ASSERT_EQ(added.exitStatus, 0) << RealPeer::printed(added).toStdString();
    }

    QString config() const { return home() + QStringLiteral("/.openclaw/openclaw.json"); }
    // The tool names "main" the system agent, so chat talks to it.
    QString selector() const { return home() + QStringLiteral("/.openclaw/agents/main/.model"); }
    static std::optional<QByteArray> bytes(const QString &path)
    {
        return platform::FileSystem::readRegularFile(path, 1 << 22);
    }
};

TEST_F(ModelChangePeer, WithoutAGatewayTheValidatedChangeRollsBackByteForByte)
{
    const auto before = bytes(config());
    ASSERT_TRUE(before);
    ASSERT_FALSE(platform::FileSystem::linkStatus(selector()));

    const StepResult result = engine.changeModel(nextModel);
    std::cout << "[ change ] " << result.message.toStdString() << "\n";

    // The tool's validation accepted the change: it failed only at the restart or the health check.
    EXPECT_EQ(result.state, InstallState::Fail);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Gateway restart failed after changing the model. "))
                || result.message.startsWith(QStringLiteral("Gateway RPC health failed after changing the model. ")))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(
        QStringLiteral("Rollback needs attention: previous Gateway health could not be verified: ")))
        << result.message.toStdString();
    EXPECT_EQ(bytes(config()), before);
    EXPECT_FALSE(platform::FileSystem::linkStatus(selector()));
}

TEST_F(ModelChangePeer, WithTheSupervisedGatewayTheChangeIsRestartedAndVerified)
{
    if (platform::GatewayServiceManager::current() != platform::GatewayServiceManagerKind::Supervised)
        GTEST_SKIP() << "this machine has a service manager; the supervised gateway is not used here";
    const ShellResult installed = engine.gatewayCLI(QStringLiteral("gateway install --force --json"), 90);
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    const ShellResult started = engine.gatewayCLI(QStringLiteral("gateway start --json"), 90);
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();
    ASSERT_TRUE(statusWhen([](const QString &status) { return InstallerEngine::gatewayIsHealthy(status); }, 240s));
    const StepResult ready = engine.verifyOpenClawSetup();
    ASSERT_EQ(ready.state, InstallState::Ok) << ready.message.toStdString();
    const auto first = platform::SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(first);

    const StepResult result = engine.changeModel(nextModel);

    EXPECT_EQ(result, StepResult::ok(QStringLiteral("Model set to ") + nextModel
                                     + QStringLiteral(". The selected configuration, restart, and RPC health were verified.")))
        << result.message.toStdString() << "\n--- gateway log:\n" << gatewayLog().toStdString();
    const auto restarted = platform::SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(restarted);
    EXPECT_NE(restarted->pid, first->pid);
    const auto written = OpenClawConfigWriter::parseObject(bytes(config()).value_or(QByteArray()));
    ASSERT_TRUE(written);
    EXPECT_EQ(InstallerEngine::configuredChatModel(*written), nextModel);
    EXPECT_EQ(bytes(selector()), nextModel.toUtf8());
    EXPECT_EQ(engine.getCurrentModel(), nextModel);
}

} // namespace model_change_peer_test
