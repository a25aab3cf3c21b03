// What the root gives the recovery actions: the application's preferences among what a point keeps,
// and a restore that puts them back into the features' live fields (here the chat's memory switch).
#include "StateObjectFixture.h"

#include "core/RecoveryController.h"
#include "support/FakeOpenClaw.h"
#include "support/ScopedServiceManager.h"

namespace {

// A capture that reads nothing: the restore's snapshot refresh is not what this checks.
class IdleResolver : public RuntimeSnapshotResolver
{
public:
    RuntimeSnapshot capture(int) const override { return RuntimeSnapshot::checking(); }
};

using RecoveryWiring = StateObjectFixture;

TEST_F(RecoveryWiring, ARestoredPointPutsTheChatsMemorySwitchBack)
{
    ScopedServiceManager launchd{platform::GatewayServiceManagerKind::Launchd}; // the restart reaches the fake
    FakeOpenClaw openclaw;
    openclaw.install(home);
    openclaw.node().replyFirst({.arguments = {QStringLiteral("gateway"), QStringLiteral("restart")}},
                               {.output = "Restarted LaunchAgent: gui/501/ai.openclaw.gateway\n"});
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"a": 1})");
    const std::unique_ptr<InstallerViewModel> state = makeState();
    state->core()->runtimeSnapshotResolver = std::make_shared<IdleResolver>();
    RecoveryController &recovery = *state->recovery();

    state->chat()->setChatMemoryEnabled(false);
    bool taken = false;
    recovery.createRecoveryPoint(QStringLiteral("Manual backup"),
                                 [&taken](const std::optional<RecoveryPoint> &point) { taken = point.has_value(); });
    ASSERT_TRUE(waitUntil([&taken] { return taken; }));
    state->chat()->setChatMemoryEnabled(true);

    recovery.restoreLatestRecoveryPoint();
    ASSERT_TRUE(recovery.recoveryRestoreConfirmation().isPresented());
    recovery.answerRecoveryRestore(true);
    ASSERT_TRUE(waitUntil([&recovery] {
        return recovery.recoveryStatus() == QLatin1String("Config snapshot restored and Gateway restart requested");
    })) << recovery.recoveryStatus().toStdString();
    EXPECT_FALSE(state->chat()->chatMemoryEnabled()) << "the restored preference reaches the live field";
    settle();
}

} // namespace
