// The model rules against the real tool: the sign-in option its version line selects, and its
// plan-usage report with a gateway run in the foreground.
#include "realpeer/ForegroundGateway.h"
#include "realpeer/RealPeerTest.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/ChildProcess.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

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
    state.setOpenclawInstalledVersion(line);
    state.setInferenceMode(InstallerViewModel::InferenceMode::OAuth);
    EXPECT_EQ(state.selectedOAuthProviderOption().authProvider, QStringLiteral("openai")) << line.toStdString();
    EXPECT_EQ(state.selectedOAuthProviderOption().modelIdentifier, QStringLiteral("openai/gpt-5.4"));
    EXPECT_EQ(state.effectiveModelIdentifier(), QStringLiteral("openai/gpt-5.4"));

    state.ensureLMStudioAuthProfileForMainAgent();
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/.openclaw/agents/main/agent/auth-profiles.json")));
    EXPECT_TRUE(state.controlCenterLogs().isEmpty());
}

TEST_F(ModelsPeer, UsageReportWithAGatewayReadsAsASnapshot)
{
    const int port = RealPeer::freeLoopbackPort();
    ASSERT_GT(port, 0);
    ASSERT_NO_FATAL_FAILURE(writeGatewayConfig(port));
    ForegroundGateway gateway(home(), port);
    ASSERT_TRUE(gateway.startError().isEmpty()) << gateway.startError().toStdString();

    // The status command the pill runs, as it runs it; the gateway takes some seconds to answer.
    InstallerEngine engine;
    const QString command = QStringLiteral("openclaw --no-color status --usage --json 2>&1");
    std::optional<OAuthUsageSnapshot> snapshot;
    ShellResult result;
    const auto deadline = std::chrono::steady_clock::now() + 180s;
    while (!snapshot && !gateway.hasEnded() && std::chrono::steady_clock::now() < deadline) {
        result = engine.runShell(OpenClawRuntimeMaintenance::bounded(command, 90), false, true);
        snapshot = InstallerViewModel::oauthUsageSnapshot(result.output, QStringLiteral("openai"));
        if (!snapshot)
            std::this_thread::sleep_for(2s);
    }
    gateway.stop();
    ASSERT_TRUE(snapshot) << result.output.right(2000).toStdString();
    EXPECT_FALSE(result.output.contains(QChar(0x1b))); // no colour codes off a terminal
    EXPECT_FALSE(snapshot->displayName.isEmpty());
    // Signed out, the tool reports its providers without windows and with an error text.
    if (snapshot->windows.isEmpty()) {
        EXPECT_TRUE(snapshot->buttonLabel() == QStringLiteral("Usage unavailable") || snapshot->buttonLabel() == QStringLiteral("Usage"))
            << snapshot->buttonLabel().toStdString();
    }
    std::cout << "usage report: " << result.output.right(1500).toStdString() << std::endl;
}

} // namespace
