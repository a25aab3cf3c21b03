// The model rules against the real tool: the sign-in option its version line selects, and its
// plan-usage report with a gateway run in the foreground.
#include "realpeer/GatewayPeerTest.h"
#include "realpeer/RealPeerTest.h"
#include "realpeer/SharedForegroundGateway.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/ChildProcess.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <iostream>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

class ModelsPeer : public RealPeerTest
{
protected:
    void SetUp() override
    {
        RealPeerTest::SetUp();
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    }
};

TEST_F(ModelsPeer, RealVersionLineSelectsTheNewSignInAndNeedsNoCredentialProfile)
{
    const QString line = platform::ChildProcess::decode(openclaw({QStringLiteral("--version")}).output).trimmed();
    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    state.core()->setOpenclawInstalledVersion(line);
    state.models()->setInferenceMode(InstallerViewModel::InferenceMode::OAuth);
    EXPECT_EQ(state.models()->selectedOAuthProviderOption().authProvider, QStringLiteral("openai")) << line.toStdString();
    EXPECT_EQ(state.models()->selectedOAuthProviderOption().modelIdentifier, QStringLiteral("openai/gpt-5.4"));
    EXPECT_EQ(state.models()->effectiveModelIdentifier(), QStringLiteral("openai/gpt-5.4"));

    state.localModels()->ensureLMStudioAuthProfileForMainAgent();
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/.openclaw/agents/main/agent/auth-profiles.json")));
    EXPECT_TRUE(state.core()->controlCenterLogs().isEmpty());
}

using ModelsByHandPeer = SharingTheGatewayRunByHand<GatewayPeerTest>;

TEST_F(ModelsByHandPeer, UsageReportWithAGatewayReadsAsASnapshot)
{
    // The query below runs within the pill's own limit: it starts once the gateway has finished its
    // start, as a user's does, rather than beside it, and once its RPC answers (without it the tool
    // waits over a minute per provider).
    ASSERT_TRUE(gateway().waitUntilReady(240s)) << "the gateway never said it was ready";
    ASSERT_TRUE(answeringStatus(240s)) << gateway().outputTail();

    // The query as the pill runs it, within the pill's limit. It costs the tool twenty to forty
    // processor-seconds, so on a busy machine it can outlive the limit, as a user's would (the pill
    // then shows no usage and asks again at its next refresh); the answer is then read from one
    // query given the time it needs, since what is checked here is how the real answer reads.
    const QString query = QStringLiteral("openclaw --no-color status --usage --json 2>&1");
    ShellResult result = engine.runShell(OpenClawRuntimeMaintenance::bounded(query, 30), false, true);
    if (result.exitCode == InstallerEngine::alarmExitCode) {
        std::cout << "the usage query outlived the pill's limit on this busy machine; asking again without it" << std::endl;
        result = engine.runShell(OpenClawRuntimeMaintenance::bounded(query, 240), false, true);
    }
    EXPECT_NE(result.exitCode, InstallerEngine::alarmExitCode);
    EXPECT_FALSE(result.output.contains(QChar(0x1b))); // no colour codes off a terminal
    const std::optional<OAuthUsageSnapshot> snapshot = ModelsController::oauthUsageSnapshot(result.output, QStringLiteral("openai"));
    ASSERT_TRUE(snapshot) << result.output.left(3000).toStdString();
    // Signed out, the tool lists its providers without windows and with an error text.
    EXPECT_EQ(snapshot->provider, QStringLiteral("openai")) << result.output.left(3000).toStdString();
    EXPECT_TRUE(snapshot->windows.isEmpty());
    EXPECT_TRUE(snapshot->error && !snapshot->error->isEmpty());
    EXPECT_EQ(snapshot->buttonLabel(), QStringLiteral("Usage unavailable"));
    EXPECT_TRUE(snapshot->updatedAt.has_value());
    std::cout << "usage report: " << result.output.left(2500).toStdString() << std::endl;
}

} // namespace
