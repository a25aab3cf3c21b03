// The chat model change on a profile the real tool made: its validation accepts what the change
// writes; without a gateway the change rolls back and leaves both files as they were; with the
// gateway Quillmere supervises the setup check passes, and the change completes, restarted and
// verified.
#include "realpeer/GatewayPeerTest.h"
#include "realpeer/SupervisedGatewayPeerTest.h"

#include "engine/InstallerEngine.h"
#include "engine/OpenClawConfigWriter.h"
#include "platform/FileSystem.h"
#include "platform/SupervisedProcess.h"

#include <QtCore/QDir>

#include <gmock/gmock.h>

#include <iostream>

namespace model_change_peer_test {

const QString firstModel = QStringLiteral("lmstudio/qwen3-8b");
const QString nextModel = QStringLiteral("lmstudio/gemma-4-e2b");

// A second agent added as a user adds one, with a local model. The tool's system agent stays
// "main", so chat (and the model change) still address "main".
void addHelperAgent(const QString &home)
{
    const QString workspace = home + QStringLiteral("/helper-workspace");
    QDir().mkpath(workspace);
    const auto added = RealPeer::openclaw({QStringLiteral("agents"), QStringLiteral("add"), QStringLiteral("helper"),
                                           QStringLiteral("--workspace"), workspace, QStringLiteral("--model"), firstModel,
                                           QStringLiteral("--non-interactive"), QStringLiteral("--json")},
                                          home);
    ASSERT_EQ(added.exitStatus, 0) << RealPeer::printed(added).toStdString();
}

QString configFile(const QString &home) { return home + QStringLiteral("/.openclaw/openclaw.json"); }
QString selectorFile(const QString &home) { return home + QStringLiteral("/.openclaw/agents/main/.model"); }
std::optional<QByteArray> bytes(const QString &path)
{
    return platform::FileSystem::readRegularFile(path, 1 << 22);
}

class ModelChangePeer : public GatewayPeerTest
{
protected:
    void SetUp() override
    {
        GatewayPeerTest::SetUp();
        if (!HasFatalFailure())
            addHelperAgent(home());
    }
};

class SupervisedModelChangePeer : public SupervisedGatewayPeerTest
{
protected:
    void SetUp() override
    {
        SupervisedGatewayPeerTest::SetUp();
        if (!HasFatalFailure() && !IsSkipped())
            addHelperAgent(home());
    }
};

TEST_F(ModelChangePeer, WithoutAGatewayTheValidatedChangeRollsBackByteForByte)
{
    const auto before = bytes(configFile(home()));
    ASSERT_TRUE(before);
    ASSERT_FALSE(platform::FileSystem::linkStatus(selectorFile(home())));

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
    EXPECT_EQ(bytes(configFile(home())), before);
    EXPECT_FALSE(platform::FileSystem::linkStatus(selectorFile(home())));
}

TEST_F(SupervisedModelChangePeer, TheChangeIsRestartedAndVerified)
{
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    // The setup check passes with the supervised gateway (the repair screen's entry check): checked
    // here, on the gateway this test boots anyway, rather than on a boot of its own.
    const StepResult ready = engine.verifyOpenClawSetup();
    ASSERT_EQ(ready.state, InstallState::Ok) << ready.message.toStdString();
    EXPECT_THAT(ready.message.toStdString(), testing::StartsWith("OpenClaw ready (OpenClaw 2026.9.6"));
    EXPECT_THAT(ready.message.toStdString(), testing::EndsWith("); gateway RPC healthy"));
    const auto first = platform::SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(first);

    const StepResult result = engine.changeModel(nextModel);

    EXPECT_EQ(result, StepResult::ok(QStringLiteral("Model set to ") + nextModel
                                     + QStringLiteral(". The selected configuration, restart, and RPC health were verified.")))
        << result.message.toStdString() << "\n--- gateway log:\n" << gatewayLog().toStdString();
    const auto restarted = platform::SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(restarted);
    EXPECT_NE(restarted->pid, first->pid);
    const auto written = OpenClawConfigWriter::parseObject(bytes(configFile(home())).value_or(QByteArray()));
    ASSERT_TRUE(written);
    EXPECT_EQ(InstallerEngine::configuredChatModel(*written), nextModel);
    EXPECT_EQ(bytes(selectorFile(home())), nextModel.toUtf8());
    EXPECT_EQ(engine.getCurrentModel(), nextModel);
}

} // namespace model_change_peer_test
