// The Updates screen's state against the real tool, offline: the version check's reading of the
// installed runtime, and the runtime update ending in its failure with the runtime untouched.
#include "realpeer/StatePeerTest.h"

#include "platform/ChildProcess.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServiceManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace Qt::StringLiterals;

using platform::ChildProcess;

namespace {

// Each test gets a fresh view model whose background work is finished before it is destroyed.
class UpdatesPeer : public StatePeerTest
{
protected:
    void SetUp() override
    {
        StatePeerTest::SetUp();
        // A fatal failure or a skip only returns from the base SetUp, so without this check the
        // view model would be built on a half-prepared home.
        if (HasFatalFailure() || IsSkipped())
            return;
        // No manifest host: the release check fails fast on a loopback port nobody listens on.
        environment.set(QStringLiteral("QUILLMERE_INSTALLER_UPDATE_URL"),
                        QStringLiteral("http://127.0.0.1:1/quillmere-installer-latest.json"));
        // Built only once the address is set, so anything it reads from the environment while
        // being constructed already finds the dead port.
        state = std::make_unique<InstallerViewModel>(QStringList{u"Quillmere"_s});
        state->core()->goalProcessReset = [] {};
    }
    void TearDown() override
    {
        // Pool tasks may still refer to the view model, so they end before it is destroyed, and
        // the base fixture goes last. After an early return from SetUp the pointer is null and the
        // reset does nothing.
        QThreadPool::globalInstance()->waitForDone();
        state.reset();
        StatePeerTest::TearDown();
    }

    UpdatesController &updates() const { return *state->updates(); }

    // Waits for both the version check and the core to be idle; false means two minutes passed
    // first.
    bool checked()
    {
        return MainThreadWait::until([this] { return !updates().isCheckingUpdates() && !state->core()->isRunning(); }, 120000);
    }

    ScopedEnvironment environment;
    std::unique_ptr<InstallerViewModel> state;
};

TEST_F(UpdatesPeer, TheCheckReadsTheInstalledRuntimeAndCannotLearnTheLatestOffline)
{
    state->install()->refreshVersions();
    ASSERT_TRUE(checked());
    EXPECT_EQ(state->core()->openclawInstalledVersion(), QStringLiteral("2026.9.6"));
    EXPECT_EQ(updates().openclawLatestVersion(), QStringLiteral("Unknown"));
    EXPECT_EQ(updates().openclawUpdateStatus(), QStringLiteral("Unknown"));
    EXPECT_EQ(updates().installerUpdateStatus(), QStringLiteral("Manifest unavailable"));
}

TEST_F(UpdatesPeer, TheRuntimeUpdateFailsOfflineAfterItsRecoveryPointAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(writeGatewayConfig(RealPeer::freeLoopbackPort()));
    ASSERT_NO_FATAL_FAILURE(writeRealRuntimeLaunchAgent());
    ScopedServiceManager launchd{platform::GatewayServiceManagerKind::Launchd};

    // Set beforehand so that the check after the failure can tell a kept flag from a cleared one.
    state->chat()->chatGatewayPrepared = true;
    updates().updateOpenClawRuntime();
    // Waits for the closing log line, not for an idle flag, which could also be read as idle
    // before the update has begun.
    ASSERT_TRUE(MainThreadWait::until(
        [this] { return state->core()->logs().contains(QStringLiteral("OpenClaw runtime update failed.")); }, 180000))
        << state->core()->logs().toStdString();
    // Copied before the later wait, which may log more. Skipping empty parts makes the last entry
    // the last real line and not the empty text after a final newline.
    const QStringList lines = state->core()->logs().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(state->recovery()->recoveryStatus().startsWith(QStringLiteral("Recovery point created")))
        << state->recovery()->recoveryStatus().toStdString();
    EXPECT_EQ(lines.constFirst(), QStringLiteral("Updating OpenClaw runtime"));
    EXPECT_TRUE(lines.contains(QStringLiteral("[FAIL] OpenClaw"))) << state->core()->logs().toStdString();
    EXPECT_EQ(lines.constLast(), QStringLiteral("OpenClaw runtime update failed."));
    EXPECT_EQ(state->install()->statusOpenClaw(), QStringLiteral("FAIL"));
    EXPECT_TRUE(state->chat()->chatGatewayPrepared) << "a failed update leaves the gateway as it was";
    // Any check still under way must end before the tool itself is asked for its version.
    ASSERT_TRUE(checked());
    const QString version = ChildProcess::decode(openclaw({QStringLiteral("--version")}).output).trimmed();
    EXPECT_TRUE(version.startsWith(QStringLiteral("OpenClaw 2026.9.6 ("))) << version.toStdString();
}

} // namespace
