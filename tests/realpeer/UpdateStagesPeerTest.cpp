// The verified update's checks and recovery backup against the real tool, offline, with a
// LaunchAgents definition naming the real runtime (global layout).
#include "realpeer/RealPeerTest.h"

#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/RuntimeBackupFolder.h"
#include "platform/FileAttributes.h"
#include "support/ScopedServiceManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gmock/gmock.h>

using platform::ChildProcess;
using testing::HasSubstr;

namespace {

class UpdateStagesPeer : public RealPeerTest
{
protected:
    void SetUp() override
    {
        RealPeerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(writeGatewayConfig(RealPeer::freeLoopbackPort()));
        ASSERT_NO_FATAL_FAILURE(writeRealRuntimeLaunchAgent());
    }

    // The login-shell runner the engine's repair uses; lines whose OpenClaw arguments start with a
    // key of `scripted` are answered without running anything.
    OpenClawRuntimeMaintenance maintenance()
    {
        OpenClawRuntimeMaintenance maintenance(
            home(), platform::currentEnvironment(),
            [this](const QString &line) {
                lines.append(line);
                for (auto answer = scripted.cbegin(); answer != scripted.cend(); ++answer) {
                    if (line.contains(QStringLiteral("openclaw.mjs' ") + answer.key()))
                        return answer.value();
                }
                return engine.runShell(line, true, true);
            },
            [this](const QString &line) { reports.append(line); });
        return maintenance;
    }

    QString installedVersion() const
    {
        return ChildProcess::decode(openclaw({QStringLiteral("--version")}).output).trimmed();
    }

    ScopedServiceManager launchd{platform::GatewayServiceManagerKind::Launchd};
    InstallerEngine engine;
    QMap<QString, ShellResult> scripted;
    QStringList lines;
    QStringList reports;
};

TEST_F(UpdateStagesPeer, OfflineTheUpdateStopsAtItsTargetCheckWithNothingChanged)
{
    const StepResult result = maintenance().updateUnlocked(false, false, false);

    EXPECT_EQ(result.state, InstallState::Fail);
    // Offline the global layout cannot resolve "latest": this release plans it with
    // "targetVersion" null and exits 0 (an exact release fails its registry preflight instead,
    // below). Either way no release is proven and the update stops here.
    EXPECT_THAT(result.message.toStdString(),
                testing::AnyOf(testing::StartsWith("OpenClaw maintenance stopped: Check update target failed (1).\n"),
                               testing::StartsWith("OpenClaw maintenance stopped: The updater could not confirm the target "
                                                   "version and Gateway package location. No package was replaced.\n")));
    EXPECT_THAT(result.message.toStdString(),
                testing::EndsWith("\nYour database was not deleted or downgraded. No chat request was replayed."));
    EXPECT_FALSE(result.message.contains(QLatin1String("compensation")));
    EXPECT_FALSE(result.message.contains(QLatin1String("reinstalled")));

    // The real Node and validation ran, then the plan; nothing after it.
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_THAT(lines[0].toStdString(), testing::EndsWith("/bin/node' --version"));
    EXPECT_THAT(lines[1].toStdString(), testing::EndsWith("openclaw.mjs' config validate --json"));
    EXPECT_THAT(lines[2].toStdString(), testing::EndsWith("openclaw.mjs' update --tag 'latest' --dry-run --json"));
    EXPECT_THAT(installedVersion().toStdString(), HasSubstr(RealPeer::openclawVersion));
    EXPECT_FALSE(QFileInfo::exists(RuntimeBackupFolder::path(home())));

    // An exact release, as the recovery updater asks for one: exit 1 at the registry preflight.
    const OpenClawRuntimeMaintenance checks = maintenance();
    try {
        checks.updateTarget(checks.installation(), RealPeer::openclawPackage() + QStringLiteral("/openclaw.mjs"),
                            QStringLiteral("2026.9.7"));
        ADD_FAILURE() << "an offline plan for an exact release was accepted";
    } catch (const MaintenanceError &error) {
        EXPECT_THAT(error.message().toStdString(), testing::StartsWith("Check update target failed (1).\n"));
        EXPECT_THAT(error.message().toStdString(), HasSubstr("\"reason\": \"target-metadata-preflight\""));
    }
}

TEST_F(UpdateStagesPeer, OpenClawsOwnBackupIsTheVerifiedPrivateRecoveryArchive)
{
    // A plan naming the next boundary release takes the update into OpenClaw's own backup; the
    // completion is then refused its first step, and its compensation answered, so that nothing
    // of the real runtime or service changes.
    scripted.insert(QStringLiteral("update --tag 'latest' --dry-run --json"),
                    {0, QStringLiteral(R"({"dryRun": true, "root": "%1", "targetVersion": "2026.9.7"})")
                            .arg(RealPeer::openclawPackage())});
    for (const char *step : {"gateway stop", "gateway install", "gateway restart", "gateway start"})
        scripted.insert(QLatin1String(step), {1, QStringLiteral("not in this test")});

    const StepResult result = maintenance().updateUnlocked(false, false, false);

    const QStringList archives =
        QDir(RuntimeBackupFolder::path(home())).entryList({QStringLiteral("openclaw-*.tar.gz")}, QDir::Files);
    ASSERT_EQ(archives.size(), 1) << result.message.toStdString();
    const QString archive = RuntimeBackupFolder::path(home()) + QLatin1Char('/') + archives.first();
    const auto attributes = platform::FileAttributes::read(archive);
    ASSERT_TRUE(attributes);
    EXPECT_GT(attributes->size, 0);
    EXPECT_EQ(attributes->permissions, mode_t(0600));
    EXPECT_TRUE(reports.contains(QStringLiteral("Recovery backup: ") + archive));
    EXPECT_THAT(lines.filter(QStringLiteral("' backup create ")).value(0).toStdString(),
                testing::EndsWith("backup create --no-include-workspace --verify --output '" + archive.toStdString()
                                  + "' --json"));
    EXPECT_THAT(result.message.toStdString(),
                testing::StartsWith("OpenClaw maintenance stopped: Stop selected Gateway for repair failed (1).\nnot in "
                                    "this test\nRecovery backup: "
                                    + archive.toStdString()));
    EXPECT_THAT(installedVersion().toStdString(), HasSubstr(RealPeer::openclawVersion));
}

} // namespace
