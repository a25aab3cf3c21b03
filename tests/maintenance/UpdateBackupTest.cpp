/*
 * Checks the recovery backup that an OpenClaw update makes before it replaces anything: which kind
 * is made, when the update must stop, and what is left in the backup folder. A test first scripts
 * the answers to the shell commands, some of which also change files, and then calls `update()`.
 * It judges the run by the result message, the reported progress, the command lines that were
 * recorded and the archives and updater folders on disk. Tests with a table of cases reuse one
 * fixture, so each pass has to replace the answers of the pass before.
 */
#include "UpdateTransactionFixture.h"

#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawCommandLine.h"
#include "maintenance/OpenClawUpdateCheckpoint.h"
#include "platform/FileAttributes.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Adds to the transaction fixture a view of the backup folder and two sets of scripted answers:
// one for an update that runs to its end, one for a separately installed recovery updater.
class UpdateBackup : public UpdateTransactionFixture
{
protected:
    // Part of a command line rather than its start: the recorded line begins with the time limit
    // and the environment, and the script's name comes later.
    static inline const QString kMigration = QStringLiteral("exec-approvals-migration.mjs");

    QStringList archives() const { return backupFolderEntries().filter(QStringLiteral("openclaw-")); }
    QStringList updaterFolders() const { return backupFolderEntries().filter(QStringLiteral("updater-")); }
    // With no archive, `value(0)` is an empty string and the result is just the folder with a
    // slash, so check `archives()` first.
    QString archivePath() const { return RuntimeBackupFolder::path(home.path()) + QLatin1Char('/') + archives().value(0); }

    // The completion succeeds with the completion's own fixtures: the gateway stops, OpenClaw
    // installs 2026.9.7 and reports it, the service is reinstalled, started and healthy at 2026.9.7.
    void completeUpdate()
    {
        const auto fixture = [](const char *name) { return QStringLiteral("update-transaction/") + QLatin1String(name); };
        script.onFixture(QStringLiteral("gateway stop"), 0, fixture("service-ok.json"));
        script.onFixture(QStringLiteral("gateway status --json --no-probe"), 0, fixture("status-stopped.json"));
        // The receipt has to name the package folder of this temporary home, so the path is filled
        // in here.
        const QString receipt =
            ScriptedOpenClaw::fixtureText(fixture("update-completed.txt"), {{QStringLiteral("root"), package}});
        // The new version is written only when the update line runs; until then the old package is
        // still the installed one. The lambda runs after this function has returned, so it holds
        // its own copy of the receipt.
        script.onCall(OpenClawCommandLine::update(QStringLiteral("2026.9.7")), [this, receipt](const QString &) {
            services.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.9.7"));
            return ShellResult{0, receipt};
        });
        script.onFixture(QStringLiteral("gateway install"), 0, fixture("service-ok.json"));
        script.onFixture(QStringLiteral("gateway start"), 0, fixture("service-ok.json"));
        // The schema probe sees no gateway; every later status a healthy one of the target.
        script.set(kStatus, 1, QStringLiteral(R"({"rpc": {"ok": false}})"));
        script.onFixture(kStatus, 0, fixture("status-healthy.json"));
    }

    // A recovery updater that npm installs into the folder on the line, and whose plan names `planned`.
    void recoveryUpdaterPlans(const QString &target, const QString &planned, bool installed = true)
    {
        script.on(QStringLiteral("npm --version"), 0, QStringLiteral("11.16.0"));
        script.onCall(QStringLiteral("npm install --global --prefix "), [this, installed](const QString &line) {
            const QString marker = QStringLiteral("--prefix '");
            const qsizetype start = line.indexOf(marker) + marker.size();
            const QString folder = line.mid(start, line.indexOf(QLatin1Char('\''), start) - start);
            // Without the package npm still reports success, which leaves the absent
            // `openclaw.mjs` as the only sign that something is wrong.
            if (installed) {
                QDir().mkpath(folder + QStringLiteral("/lib/node_modules/openclaw"));
                // Inside this block `script` is the file being written and hides the fixture's
                // member of the same name.
                QFile script(folder + QStringLiteral("/lib/node_modules/openclaw/openclaw.mjs"));
                if (script.open(QIODevice::WriteOnly))
                    script.write("// updater\n");
            }
            return ShellResult{0, QStringLiteral("added 412 packages in 38s")};
        });
        // The dry run is matched by the release asked for but answers with `planned`. Passing two
        // different releases gives an updater that would install something else.
        script.onFixture(QStringLiteral("update --tag '") + target + QStringLiteral("' --dry-run --json"), 0,
                         QStringLiteral("update-target/plan-latest.json"),
                         {{QStringLiteral("root"), package}, {QStringLiteral("target"), planned}});
    }
};

TEST_F(UpdateBackup, ABoundaryReleaseGetsOpenClawsOwnVerifiedBackupKeptPrivateAndNamedOnSuccess)
{
    completeUpdate();
    const StepResult result = update();

    // The lines below use the first archive, so the test has to end here if there is none.
    ASSERT_EQ(archives().size(), 1) << result.message.toStdString();
    const QString archive = archivePath();
    // `MatchesRegex` has to match the whole name, so an extra suffix or a lower-case identifier
    // fails.
    EXPECT_THAT(archives().first().toStdString(), testing::MatchesRegex("openclaw-[0-9A-F-]{36}\\.tar\\.gz"));
    EXPECT_EQ(platform::FileAttributes::read(archive)->permissions, mode_t(0600));
    EXPECT_EQ(platform::FileAttributes::read(RuntimeBackupFolder::path(home.path()))->permissions, mode_t(0700));
    EXPECT_EQ(result.message, QStringLiteral("OpenClaw 2026.9.7 ready; configuration, Gateway version and two RPC checks "
                                             "verified.\nRecovery backup: ")
                                  + archive + QStringLiteral("\nNo chat request was replayed."));
    EXPECT_TRUE(result.state == InstallState::Ok);

    // OpenClaw's own backup, bounded, under the progress pulse; then the installed script updates.
    const QString backup = script.linesFor(kBackup).value(0);
    // The alarm set by perl survives `exec`, so the command itself is ended after 3600 seconds,
    // one hour. The status 127 is used when the command cannot be started.
    EXPECT_THAT(backup.toStdString(), StartsWith("perl -e 'alarm 3600; exec @ARGV or exit 127' env "));
    EXPECT_THAT(backup.toStdString(),
                EndsWith("backup create --no-include-workspace --verify --output '" + archive.toStdString() + "' --json"));
    ASSERT_EQ(handedOver().size(), 1);
    // The update runs from the installed package itself, not from a separate recovery updater.
    EXPECT_THAT(handedOver().first().toStdString(), HasSubstr("'" + package.toStdString() + "/openclaw.mjs' update --tag "));
    EXPECT_TRUE(reports.contains(QStringLiteral("Recovery backup: ") + archive));
    // A finished update leaves no checkpoint that a later run could load.
    EXPECT_FALSE(OpenClawUpdateCheckpoint::load(home.path(), maintenance().installation()));
}

TEST_F(UpdateBackup, AFailedOrEmptyNativeBackupLeavesNoArchive)
{
    struct Case
    {
        const char *name;
        int exitCode;
        QByteArray written;
        QString message;
    };
    // Both failing commands have already written bytes, so a partial file must be deleted because
    // of the exit status. Status 142 is 128 plus 14, the number of the alarm signal. The last case
    // exits with 0, and only the size of its file gives it away.
    const Case cases[] = {
        {"exit 1", 1, "partial", QStringLiteral("State backup failed. No runtime was replaced.\nbackup said so")},
        {"its time limit passed", 142, "partial",
         QStringLiteral("State backup failed. No runtime was replaced.\nbackup said so")},
        {"an empty archive", 0, "", QStringLiteral("The recovery archive is missing or empty. Update stopped.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the answer scripted earlier for this command, so that only the one for this case
        // is left.
        script.clear(kBackup);
        script.onCall(kBackup, [&c](const QString &line) {
            writeArchive(line, c.written);
            return ShellResult{c.exitCode, QStringLiteral("backup said so")};
        });
        EXPECT_EQ(update().message, failure(c.message));
        EXPECT_EQ(archives(), QStringList());
        // No update command may have run: the failure has to stop the transaction before anything
        // is replaced.
        EXPECT_TRUE(handedOver().isEmpty());
    }
    // Nothing at all written: the file system's own words.
    script.set(kBackup, 0, QStringLiteral("{}"));
    EXPECT_THAT(update().message.toStdString(), HasSubstr("No such file or directory"));
}

TEST_F(UpdateBackup, ANativeBackupThatFindsTheConfigurationInvalidIsReplacedByAnOfflineOne)
{
    script.clear(kBackup);
    // The command succeeds and leaves a file, so neither the exit status nor the file's size shows
    // the problem. Only the printed text does.
    script.onCall(kBackup, [](const QString &line) {
        writeArchive(line, "unreadable state");
        return ShellResult{0, QStringLiteral("Config invalid\n- agents.list: Expected array")};
    });
    // The installed OpenClaw could not read its state: a fresh 2026.9.7 performs the update.
    recoveryUpdaterPlans(QStringLiteral("2026.9.7"), QStringLiteral("2026.9.7"));
    completeUpdate();

    const StepResult result = update();
    EXPECT_TRUE(result.state == InstallState::Ok) << result.message.toStdString();
    ASSERT_EQ(archives().size(), 1);
    QFile archive(archivePath());
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    // Gzip data begins with these two bytes, while the file written by the scripted native backup
    // begins with the letters `un`.
    EXPECT_TRUE(archive.read(2) == QByteArray("\x1f\x8b")) << "the native archive was not replaced by the offline one";
    EXPECT_TRUE(reports.contains(
        QStringLiteral("The installed runtime cannot safely handle this state. Creating an offline recovery backup...")));

    // The updater was installed, quoted and bounded, into a folder that is gone again.
    const QString install = script.linesFor(QStringLiteral("npm install --global --prefix ")).value(0);
    // The installation may take 1800 seconds, half an hour, while the version query below gets one
    // minute. The package is pinned to the exact release asked for.
    EXPECT_THAT(install.toStdString(), StartsWith("perl -e 'alarm 1800; exec @ARGV or exit 127' env PATH="));
    EXPECT_THAT(install.toStdString(), EndsWith(" 'openclaw@2026.9.7' --allow-scripts=openclaw"));
    EXPECT_THAT(script.linesFor(QStringLiteral("npm --version")).value(0).toStdString(),
                StartsWith("perl -e 'alarm 60; exec @ARGV or exit 127' env PATH="));
    ASSERT_EQ(handedOver().size(), 1);
    // The update has to run from the temporary updater's folder, not from the installed package.
    // The folder's name differs on every run, so a pattern is used.
    EXPECT_THAT(handedOver().first().toStdString(),
                testing::MatchesRegex(".*/updater-[0-9A-F-]{36}/lib/node_modules/openclaw/openclaw\\.mjs' update --tag "
                                      "'2026\\.9\\.7' --yes.*"));
    EXPECT_EQ(updaterFolders(), QStringList());
}

TEST_F(UpdateBackup, ARecoveryUpdaterThatCannotBeTrustedStopsTheUpdateAndIsRemoved)
{
    // Installed 2026.8.1 with an offline backup asked for: the installed OpenClaw does not perform
    // the update to another release.
    services.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.8.1"));
    struct Case
    {
        const char *name;
        QString planned;
        bool installed;
        int installExit;
        QString message;
    };
    // In the first case the plan names 2026.9.8 although 2026.9.7 was asked for. In the second npm
    // exits with 0 but writes nothing. In the third npm is ended by its alarm, and the message
    // carries both the status and npm's output.
    const Case cases[] = {
        {"plans another release", QStringLiteral("2026.9.8"), true, 0,
         QStringLiteral("The recovery updater changed the requested release. No package was replaced.")},
        {"installed nothing", QStringLiteral("2026.9.7"), false, 0, QStringLiteral("The recovery updater is incomplete.")},
        {"its time limit passed", QStringLiteral("2026.9.7"), true, 142,
         QStringLiteral("Prepare recovery updater failed (142).\nAlarm clock")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The answers of the previous pass are dropped first, or its plan could still answer for
        // this case.
        script.clear(QStringLiteral("npm install --global --prefix "));
        script.clear(QStringLiteral("update --tag '2026.9.7' --dry-run --json"));
        recoveryUpdaterPlans(QStringLiteral("2026.9.7"), c.planned, c.installed);
        // `set` takes the place of the installing answer given just above, so in this case no
        // package is written.
        if (c.installExit != 0)
            script.set(QStringLiteral("npm install --global --prefix "), c.installExit, QStringLiteral("Alarm clock"));
        // Every pass leaves its archive behind, so the new one is found by taking away those
        // already there. The third pass starts with the two from before.
        const QStringList before = archives();

        const StepResult result = update(true);
        // The accepted archive stays and is named; no compensation: the gateway was not stopped.
        QStringList made = archives();
        for (const QString &old : before)
            made.removeOne(old);
        ASSERT_EQ(made.size(), 1);
        // The cause comes first and the archive's path after it, so the user can still find the
        // backup although the update stopped.
        EXPECT_EQ(result.message, failure(c.message + QStringLiteral("\nRecovery backup: ")
                                          + RuntimeBackupFolder::path(home.path()) + QLatin1Char('/') + made.first()));
        EXPECT_EQ(updaterFolders(), QStringList());
        EXPECT_TRUE(handedOver().isEmpty());
    }
}

TEST_F(UpdateBackup, TheSameReleaseWithoutRiskNeedsNoBackup)
{
    // The installed release is already the one being asked for, so this run is a repair and not a
    // change of version.
    services.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.9.7"));
    // Refusing the stop ends the run soon after the decision about the backup, so the later steps
    // need no answers.
    script.on(QStringLiteral("gateway stop"), 1, QStringLiteral("stop refused"));

    const StepResult result = update();
    EXPECT_TRUE(reports.contains(QStringLiteral("Full state backup is not required for this same-schema OpenClaw 2.0 "
                                                "maintenance; using OpenClaw's native update safeguards.")));
    EXPECT_TRUE(script.linesFor(kBackup).isEmpty());
    EXPECT_EQ(archives(), QStringList());
    // With no archive made, the message must not promise one.
    EXPECT_FALSE(result.message.contains(QLatin1String("Recovery backup:")));
    // Handed over: the completion stopped the gateway first.
    EXPECT_THAT(result.message.toStdString(), HasSubstr("Stop selected Gateway for repair failed (1).\nstop refused"));
}

TEST_F(UpdateBackup, TheMigrationOfLegacyApprovalsIsTakenOnlyForThisReleaseAndState)
{
    services.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.8.1"));
    // The registry answers with the installed release, quoted as JSON text, so this too is a run
    // without a change of version.
    script.on(kRegistry, 0, QStringLiteral("\"2026.8.1\""));
    gatewayStops();
    // Failing the repair ends the run right after the handover. The verified case therefore counts
    // handed-over commands and does not expect success.
    script.on(QStringLiteral("update repair"), 1, QStringLiteral("handed over"));
    const QString good = QStringLiteral(R"({"ok": true, "version": "2026.8.1", "stateDir": "%1", "imported": 3})").arg(state);
    struct Case
    {
        const char *name;
        int exitCode;
        QString answer;
        QStringList leftBehind;
        bool verified;
    };
    // Every answer exits with 0, so its content has to decide. The first shows that ordinary text
    // may come before the JSON. Each of the others spoils one thing: the state folder, the
    // release, the type of `ok`, the JSON itself, or the files on disk, where an unfinished import
    // outweighs a good answer.
    const Case cases[] = {
        {"verified", 0, QStringLiteral("Imported 3 approvals\n") + good, {}, true},
        {"another profile's state", 0,
         QStringLiteral(R"({"ok": true, "version": "2026.8.1", "stateDir": "%1"})").arg(home.filePath(QStringLiteral(".openclaw-work"))),
         {}, false},
        {"another release", 0, QString(good).replace(QStringLiteral("2026.8.1"), QStringLiteral("2026.9.7")), {}, false},
        {"ok as text", 0, QString(good).replace(QStringLiteral("\"ok\": true"), QStringLiteral("\"ok\": \"true\"")), {}, false},
        {"no answer", 0, QStringLiteral("done"), {}, false},
        {"a legacy file still there", 0, good, {QStringLiteral("exec-approvals.json.doctor-importing")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The scripted migration deletes this file, so it has to be put back for each case.
        home.write(QStringLiteral(".openclaw/exec-approvals.json"), "{}");
        script.clear(kMigration);
        script.onCall(kMigration, [this, &c](const QString &) {
            QFile::remove(state + QStringLiteral("/exec-approvals.json"));
            for (const QString &name : c.leftBehind)
                home.write(QStringLiteral(".openclaw/") + name, "{}");
            return ShellResult{c.exitCode, c.answer};
        });
        // Without this, `value(0)` below would give the line of the first pass again.
        script.lines.clear();

        const StepResult result = update();
        const QString line = script.linesFor(kMigration).value(0);
        EXPECT_THAT(line.toStdString(), StartsWith("perl -e 'alarm 120; exec @ARGV or exit 127' env PATH="));
        // The order is fixed: Node, the migration script, the package, the state folder. Each is
        // in single quotes.
        EXPECT_THAT(line.toStdString(),
                    EndsWith("'" + services.path(QStringLiteral("node/bin/node")).toStdString() + "' '"
                             + migrationScript.toStdString() + "' '" + package.toStdString() + "' '" + state.toStdString()
                             + "'"));
        if (c.verified) {
            EXPECT_EQ(handedOver().size(), 1);
        } else {
            // `section` keeps the failure text up to the line about the database, because the
            // backup line is expected at that point. Only the start is compared, since the
            // archive's name is not known beforehand.
            EXPECT_THAT(result.message.toStdString(),
                        StartsWith(failure(QStringLiteral("Execution approvals migration was not verified. No permissions "
                                                          "were reset.\n")
                                           + c.answer)
                                       .section(QStringLiteral("\nYour database"), 0, 0)
                                       .toStdString()
                                   + "\nRecovery backup: "));
            EXPECT_TRUE(handedOver().isEmpty());
        }
        for (const QString &name : c.leftBehind)
            QFile::remove(state + QLatin1Char('/') + name);
        // Leftover files and a block still on disk would carry one case's outcome into the next.
        OpenClawActivationBlock::remove(home.path(), maintenance().installation());
    }
}

} // namespace
