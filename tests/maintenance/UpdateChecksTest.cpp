/*
 * Runs whole update transactions against scripted OpenClaw and Node commands and checks where a
 * guard ends them: the message given, the commands run by then and the folders whose free space
 * was measured. A test prepares a state in the temporary home, calls update() and reads the
 * recorded script lines. Several tests take one home through a number of states, so they clear the
 * recorded lines and undo the previous obstacle before the next call. Where a guard should let the
 * update pass, a later step is scripted to fail, and its message shows how far the transaction
 * came.
 */
#include "UpdateTransactionFixture.h"

#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawUpdateCheckpoint.h"
#include "support/ScopedEnvironment.h"

#include <QtCore/QRegularExpression>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

class UpdateChecks : public UpdateTransactionFixture
{
protected:
    // Asks maintenance() at each call, so that blocks and checkpoints are saved for the
    // installation the transaction itself works on.
    OpenClawRuntimeInstallation runtime() { return maintenance().installation(); }
    // The OpenClaw and Node commands a failed transaction ran, without the look-ups.
    QStringList ran() const { return script.calls().filter(QRegularExpression(QStringLiteral("^(?!command -v )"))); }
};

// Each stage removes the obstacle of the one before, so the next update gets one guard further:
// service label, activation block, Node version, then free space at the npm prefix. The order of
// the stages is part of what is tested; a guard moved forward would answer in place of the
// expected one.
TEST_F(UpdateChecks, GuardsStopTheTransactionInOrderBeforeTheCommandsTheyProtect)
{
    // Found on the search path only: no service label, so nothing is run at all.
    QFile::remove(home.filePath(QStringLiteral("Library/LaunchAgents/ai.openclaw.gateway.plist")));
    QDir().mkpath(home.filePath(QStringLiteral(".npm-global/bin")));
    // The relative link resolves from .npm-global/bin to .npm-global/lib/node_modules/openclaw, so
    // the search path leads to the package under the npm prefix and the missing service is what
    // remains to refuse.
    QFile::link(QStringLiteral("../lib/node_modules/openclaw/openclaw.mjs"), home.filePath(QStringLiteral(".npm-global/bin/openclaw")));
    script.on(QStringLiteral("command -v openclaw"), 0, home.filePath(QStringLiteral(".npm-global/bin/openclaw")));
    script.on(QStringLiteral("command -v node"), 0, services.path(QStringLiteral("node/bin/node")));
    EXPECT_EQ(update().message,
              failure(QStringLiteral("OpenClaw has no selected managed Gateway service. Use Repair Gateway to bind this "
                                     "installation before updating it; no package or database was changed.")));
    EXPECT_TRUE(ran().isEmpty()) << ran().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(measured, QStringList{home.path()}); // space is checked before anything else
    // With the service back, the next update passes the label guard and reaches the activation
    // block.
    services.installService(GatewayServiceFixture::defaultLabel);

    // An unverified last update: manual recovery, before Node is even asked.
    script.lines.clear();
    OpenClawActivationBlock::save(home.path(), runtime(), QStringLiteral("native-update-unverified"));
    EXPECT_EQ(update().message,
              failure(QStringLiteral("OpenClaw's last update left an unverified or unsafe runtime state. Automatic retry "
                                     "and Gateway activation are blocked. Preserve the existing recovery backup and "
                                     "inspect the native update result before manual recovery. No package, database, or "
                                     "service was changed.")));
    EXPECT_TRUE(ran().isEmpty());
    // The block would go on refusing the later updates of this test and hide the Node guard.
    OpenClawActivationBlock::remove(home.path(), runtime());

    // Node is quoted as it answered, trimmed, with its path and the requirement.
    script.set(kNode, 0, QStringLiteral("  v22.3.0\n"));
    script.lines.clear();
    EXPECT_EQ(update().message,
              failure(QStringLiteral("The selected Gateway uses unsupported Node v22.3.0 at ")
                      + services.path(QStringLiteral("node/bin/node"))
                      + QStringLiteral(". OpenClaw requires Node 24.16.x or 26.1+. Update that Node installation before "
                                       "retrying; no service or package was changed.")));
    // One line for the whole update means that no look-up ran either: with the service installed,
    // the search path is not asked.
    ASSERT_EQ(script.lines.size(), 1);
    // The alarm stays set across perl's exec, so a Node that hangs is ended by the signal after 15
    // seconds. A program that cannot be started gives exit code 127.
    EXPECT_THAT(script.lines.first().toStdString(), StartsWith("perl -e 'alarm 15; exec @ARGV or exit 127' env PATH="));
    EXPECT_EQ(ran(), QStringList{script.lines.first()});
    // 26.10 meets the 26.1+ requirement, so the last stage gets past Node.
    script.set(kNode, 0, QStringLiteral("v26.10.0"));

    // 2,147,483,647 bytes is one byte short: the npm prefix is measured after home, the state after it.
    freeBytes.insert(services.path(QStringLiteral(".npm-global")), 2147483647);
    measured.clear();
    script.lines.clear();
    EXPECT_EQ(update().message,
              QStringLiteral("Disk space is blocking OpenClaw repair. Open Storage Recovery to review space and clear the "
                             "npm download cache with your approval. Models, projects, chats and existing backups are not "
                             "deleted. Free enough space, then retry repair; your message will not be resent.\n\n")
                  + failure(QStringLiteral("Not enough free disk space at ") + services.path(QStringLiteral(".npm-global"))
                            + QStringLiteral(". Available: 2.15 GB; required: 2.15 GB. Disk space is blocking OpenClaw "
                                             "repair. Open Storage Recovery to review space and clear the npm download "
                                             "cache with your approval. Models, projects, chats and existing backups are "
                                             "not deleted. Free enough space, then retry repair; your message will not be "
                                             "resent.")));
    EXPECT_EQ(measured, (QStringList{home.path(), services.path(QStringLiteral(".npm-global"))}));
    // The configuration is validated after the space guard, so a full disk ends the update before
    // that command.
    EXPECT_EQ(script.calls().filter(kValidate), QStringList());
}

TEST_F(UpdateChecks, AStateFolderThatDoesNotExistIsNotMeasured)
{
    QDir(state).removeRecursively();
    // Failing the target query ends the transaction after the space checks, which are what this
    // test looks at.
    script.set(kLatest, 1, QStringLiteral("stop here"));
    update();
    EXPECT_EQ(measured, (QStringList{home.path(), services.path(QStringLiteral(".npm-global"))}));
}

TEST_F(UpdateChecks, ProfilesSharingThePackageAreNamedInOrderAndBlockAnUpdate)
{
    const QString zeta = QStringLiteral("ai.openclaw.zeta");
    const QString work = QStringLiteral("ai.openclaw.work");
    // Installed as zeta, then work, while the refusal lists gateway, work, zeta: the names are
    // sorted, not given in order of installation. Each profile has a state folder of its own
    // because the repair further down is open to an isolated state and refused for overlapping
    // ones.
    services.installService(zeta, {{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral(".openclaw-zeta"))}});
    services.installService(work, {{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral(".openclaw-work"))}});
    environment.insert(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("default"));
    // The archiver runs through the login shell, whose guard reads this process's selection.
    ScopedEnvironment selection;
    selection.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("default"));

    const QString refusal = failure(
        QStringLiteral("OpenClaw update stopped: multiple Gateway profiles share this npm runtime (ai.openclaw.gateway, "
                       "ai.openclaw.work, ai.openclaw.zeta). Only an isolated, same-version configuration repair can run "
                       "without replacing their shared core. Upgrades, reinstalls, overlapping states, and unscoped "
                       "repairs remain blocked. No service, database, or package was changed."));
    // A valid configuration on a supported release: still no update of a shared core.
    EXPECT_EQ(update().message, refusal);
    // Neither source of a target version was asked, so the refusal comes before a release is
    // chosen.
    EXPECT_TRUE(script.linesFor(kLatest).isEmpty());
    EXPECT_TRUE(script.linesFor(kRegistry).isEmpty());
    // Forcing the installed release changes nothing about that.
    EXPECT_EQ(update(false, false, true).message, refusal);

    // A configuration repair of the selected profile alone, in place, with core replacement off.
    gatewayStops();
    // Exit code 1 ends the transaction at the hand-over, which is as far as this test follows it.
    script.on(QStringLiteral("update repair"), 1, QStringLiteral("handed over"));
    const StepResult repaired = update(false, true);
    EXPECT_TRUE(reports.contains(QStringLiteral("The selected profile has an isolated state on a shared OpenClaw core. Core "
                                                "replacement remains disabled; continuing with backup-first native "
                                                "configuration repair only...")));
    // Asserted because first() below must not be called on an empty list; the transaction's
    // message then tells why nothing was handed over.
    ASSERT_EQ(handedOver().size(), 1) << repaired.message.toStdString();
    // The quoted path is the shared package's own script, so the repair runs on the installed
    // core.
    EXPECT_THAT(handedOver().first().toStdString(), HasSubstr("'" + package.toStdString() + "/openclaw.mjs' update repair "));
    EXPECT_TRUE(script.linesFor(kRegistry).isEmpty());
}

TEST_F(UpdateChecks, AnInterruptedUpdateResumesAsARepairWithItsCheckpointsArchive)
{
    // The same file is spelled twice: in full for the checkpoint and the final message, relative
    // to the home for writing it. The two must stay in step.
    const QString archive = RuntimeBackupFolder::path(home.path()) + QStringLiteral("/openclaw-EARLIER.tar.gz");
    home.write(QStringLiteral(".local/share/Quillmere/runtime-backups/openclaw-EARLIER.tar.gz"), "archive");
    OpenClawUpdateCheckpoint::save(home.path(), runtime(), QStringLiteral("2026.9.6"), archive);
    gatewayStops();
    script.on(QStringLiteral("update repair"), 1, QStringLiteral("interrupted again"));

    // No repair is asked for here; the saved checkpoint alone turns a plain update into one.
    const StepResult result = update();
    ASSERT_EQ(handedOver().size(), 1);
    EXPECT_THAT(handedOver().first().toStdString(),
                HasSubstr("'" + package.toStdString() + "/openclaw.mjs' update repair --yes --json"));
    // No configuration check, no target query, no new backup.
    EXPECT_TRUE(script.linesFor(kValidate).isEmpty());
    EXPECT_TRUE(script.linesFor(kLatest).isEmpty());
    EXPECT_TRUE(script.linesFor(kBackup).isEmpty());
    EXPECT_TRUE(reports.contains(
        QStringLiteral("Resuming OpenClaw 2026.9.6 repair with the existing verified backup. No core reinstall...")));
    EXPECT_THAT(result.message.toStdString(), HasSubstr("\nRecovery backup: " + archive.toStdString()));
}

TEST_F(UpdateChecks, TheTargetComesFromTheInstalledPlanOrTheRegistryAndNeverDowngrades)
{
    script.set(kBackup, 1, QStringLiteral("stop after the checks")); // the tail of every case
    // The registry answers with a JSON string, so the quotes are part of the output and have to go
    // before releases are compared.
    script.on(kRegistry, 0, QStringLiteral("\"2026.9.7\""));

    // A supported release with a valid configuration: the installed script's plan for "latest".
    EXPECT_THAT(update().message.toStdString(), HasSubstr("State backup failed. No runtime was replaced.\nstop after"));
    EXPECT_EQ(script.linesFor(kLatest).size(), 1);
    EXPECT_TRUE(script.linesFor(kRegistry).isEmpty());

    // The plan cannot be made with an invalid configuration: the registry names the release, and
    // the configuration counts as needing repair, so the backup is the offline one.
    script.lines.clear();
    // This answer and "network down" below both exit with 1. What sends the update on to the
    // registry is the JSON with "valid" set to false, found although a line of plain text comes
    // before it.
    script.set(kLatest, 1, QStringLiteral("Config invalid\n{\"valid\": false, \"issues\": [{\"path\": \"agents\"}]}"));
    update();
    EXPECT_EQ(script.linesFor(kRegistry).size(), 1);
    EXPECT_TRUE(script.linesFor(kBackup).isEmpty());
    EXPECT_TRUE(reports.contains(
        QStringLiteral("The installed runtime cannot safely handle this state. Creating an offline recovery backup...")));

    // Any other planning failure stops the update.
    script.lines.clear();
    script.set(kLatest, 1, QStringLiteral("network down"));
    EXPECT_EQ(update().message, failure(QStringLiteral("Check update target failed (1).\nnetwork down")));
    EXPECT_TRUE(script.linesFor(kRegistry).isEmpty());

    // Older than 2026.8.1 with legacy approvals: the registry, never the installed script.
    services.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.7.5"));
    home.write(QStringLiteral(".openclaw/exec-approvals.json"), "{}");
    script.lines.clear();
    update();
    EXPECT_EQ(script.linesFor(kRegistry).size(), 1);
    EXPECT_TRUE(script.linesFor(kLatest).isEmpty());

    // Repairing an old release in place is not offered.
    EXPECT_EQ(update(false, false, true).message,
              failure(QStringLiteral("This OpenClaw release does not support bounded native repair. No service or package "
                                     "was changed.")));

    // A newer installed release than the registry's.
    services.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.10.1"));
    EXPECT_EQ(update(false, true).message,
              failure(QStringLiteral("The selected release would downgrade OpenClaw. No database or runtime was replaced.")));
    // The leading quote closes the script's quoted path, so the pattern finds the subcommand and
    // not a folder name. No setting was written before the downgrade was noticed.
    EXPECT_TRUE(script.linesFor(QStringLiteral("' config set ")).isEmpty());
}

TEST_F(UpdateChecks, AConfigurationWrittenByANewerReleaseStopsTheUpdate)
{
    script.set(kBackup, 1, QStringLiteral("stop after the checks"));
    const QString refused = failure(QStringLiteral("The configuration was written by OpenClaw 2026.10.1-beta.2, newer than "
                                                   "available release 2026.9.7. No older Doctor was run and no "
                                                   "configuration was changed."));
    // Reaching the backup step is the sign that the guard let the configuration through.
    const QString passed = failure(QStringLiteral("State backup failed. No runtime was replaced.\nstop after the checks"));
    struct Case
    {
        const char *name;
        QByteArray configuration;
        QString result;
    };
    // The target is 2026.9.7. 2026.10.1-beta.2 is refused although it is a pre-release, since 10
    // is above 9; an equal or older release passes. The other rows hold something that does not
    // count as a release, and such a value is ignored instead of stopping the update. The last two
    // guard the pattern itself: an end anchor that tolerates a final line end, or a digit class
    // that takes any Unicode digit, would accept them.
    const Case cases[] = {
        {"pre-release of a newer release", R"({"meta": {"lastTouchedVersion": "2026.10.1-beta.2"}})", refused},
        {"the target itself", R"({"meta": {"lastTouchedVersion": "2026.9.7"}})", passed},
        {"an older release", R"({"meta": {"lastTouchedVersion": "2026.9.6"}})", passed},
        {"not JSON", "meta: {lastTouchedVersion: 2026.10.1}", passed},
        {"not a string", R"({"meta": {"lastTouchedVersion": 2026.101}})", passed},
        {"meta not an object", R"({"meta": "2026.10.1"})", passed},
        {"a line end after the release", "{\"meta\": {\"lastTouchedVersion\": \"2026.10.1\\n\"}}", passed},
        {"full-width digits", "{\"meta\": {\"lastTouchedVersion\": \"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x96.10.1\"}}", passed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        home.write(QStringLiteral(".openclaw/openclaw.json"), c.configuration);
        const StepResult result = update();
        EXPECT_EQ(result.message, c.result);
        // The guard runs before any backup is made.
        EXPECT_FALSE(result.message.contains(QLatin1String("Recovery backup:")));
    }
}

} // namespace
