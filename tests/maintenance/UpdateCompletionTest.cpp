/*
 * Exercises finishUpdate() with scripted OpenClaw answers: the gateway is stopped and confirmed
 * stopped, the update or repair runs, its JSON result is judged together with the package on disk,
 * the configuration is validated, the service is brought back, and health is checked until two
 * answers in a row are good. Tests replace single answers with on() and keep the fixture's for the
 * rest. They compare the message from finish(), the recovery permission, the activation block, the
 * checkpoint and the recorded calls. Package, block and checkpoint outlast a call, so tests that
 * call finish() again reset those they depend on.
 */
#include "maintenance/UpdateCompletionFixture.h"

#include "maintenance/OpenClawUpdateCheckpoint.h"

#include <QtCore/QJsonArray>

#include <gmock/gmock.h>

#include <thread>

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// The first JSON object of a fixture, changed, as the whole output of the update.
QString editedEnvelope(const UpdateCompletionFixture::Reply &base, const std::function<void(QJsonObject &)> &edit)
{
    QString text = base.output;
    // Drops the log text before the first brace. What is left must be one object and nothing more:
    // with other text after it, fromJson() gives a null document and `edit` would receive an empty
    // object.
    text = text.mid(text.indexOf(QLatin1Char('{')));
    QJsonObject envelope = QJsonDocument::fromJson(text.toUtf8()).object();
    edit(envelope);
    return QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

class UpdateCompletion : public UpdateCompletionFixture
{
protected:
    // The update's reply: the completed fixture changed by `edit`; the package reaches the target
    // only when `installs`.
    void updateAnswers(int exitCode, const std::function<void(QJsonObject &)> &edit, bool installs = true)
    {
        // Both replies carry the same completed result and differ in their effect. With `installs`
        // false the output still claims success while the package stays as it was, which is how a
        // claim the disk does not bear out is made.
        Reply answer = installs ? updated(exitCode, "update-completed.txt")
                                                  : reply(exitCode, "update-completed.txt");
        // Replaces the text alone; the effect that writes the package stays with the answer.
        answer.output = editedEnvelope(answer, edit);
        // on() drops the earlier answers to this key, so the helper can be called once per case in
        // a loop.
        on(QStringLiteral("update --tag"), {answer});
    }
};

} // namespace

TEST_F(UpdateCompletion, ACleanUpdateStopsRunsTheUpdateReinstallsStartsAndChecksHealthTwice)
{
    EXPECT_EQ(finish(), QStringLiteral("OK: OpenClaw 2026.9.7 ready; configuration, Gateway version and two RPC checks "
                                       "verified.\nFull state backup: not required for this same-schema OpenClaw 2.0 "
                                       "maintenance.\nNo chat request was replayed."));
    // The whole list is compared, so an extra, repeated or reordered command fails the test. The
    // validation must stand between the update and the reinstall, and the health query appears
    // twice because one good answer is not enough.
    EXPECT_EQ(script.calls().join(QLatin1Char('|')),
              QStringLiteral("gateway stop --force --json|gateway status --json --no-probe|"
                             "update --tag '2026.9.7' --yes --json --no-restart --timeout 600|config validate --json|"
                             "gateway install --force --json|gateway start --json|"
                             "gateway status --json --require-rpc --timeout 5000|"
                             "gateway status --json --require-rpc --timeout 5000"));
    // Every command has its limit; the update runs through the chosen script as an external repair.
    const QStringList &lines = script.lines;
    // The indexes follow the sequence above: 0 is the stop, 1 its confirmation, 2 the update, 3
    // the validation and 5 the start. A command added in between shifts them.
    EXPECT_THAT(lines.at(0).toStdString(), StartsWith("perl -e 'alarm 90;"));
    EXPECT_THAT(lines.at(1).toStdString(), StartsWith("perl -e 'alarm 25;"));
    EXPECT_THAT(lines.at(2).toStdString(), StartsWith("perl -e 'alarm 1800;"));
    EXPECT_THAT(lines.at(2).toStdString(), HasSubstr("OPENCLAW_SERVICE_REPAIR_POLICY=external "));
    EXPECT_THAT(lines.at(3).toStdString(), StartsWith("perl -e 'alarm 30;"));
    EXPECT_THAT(lines.at(5).toStdString(), StartsWith("perl -e 'alarm 90;"));
    // A verified update leaves no activation block behind.
    EXPECT_EQ(blockReason(), QString());
}

TEST_F(UpdateCompletion, TheUpdateReportsProgressWhileItRuns)
{
    maintenance().progressInterval = 0.01;
    Reply slow = updated(0, "update-completed.txt");
    // Kept apart before slow.effect is replaced, so that the new effect can run the package write
    // and then linger.
    const std::function<void()> install = slow.effect;
    // The sleep is a real one: the progress lines come from a thread of their own, and the test's
    // clock moves only when a wait is requested.
    slow.effect = [install] {
        install();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    on(QStringLiteral("update --tag"), {slow});
    EXPECT_THAT(finish().toStdString(), StartsWith("OK: "));
    EXPECT_FALSE(reports.filter(QStringLiteral("OpenClaw update and verification are still running (")).isEmpty())
        << reports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(UpdateCompletion, ARepairRunsOpenClawsRepairAndRestartsTheService)
{
    const QString archive = home.filePath(QStringLiteral(".local/share/Quillmere/runtime-backups/a.tar.gz"));
    home.write(QStringLiteral(".local/share/Quillmere/runtime-backups/a.tar.gz"), "archive bytes");
    // With a backup known, finishUpdate() saves a checkpoint on the way and names the archive in
    // its closing message.
    maintenance().backupPath = archive;
    // The scripted repair writes no package, so the target must be in place beforehand; otherwise
    // the version check would refuse the result.
    service.writePackage(QStringLiteral(".npm-global"), target);
    EXPECT_THAT(finish(true).toStdString(),
                EndsWith("\nRecovery backup: " + archive.toStdString() + "\nNo chat request was replayed."));
    // Verified: the checkpoint saved on the way is gone again.
    EXPECT_FALSE(OpenClawUpdateCheckpoint::load(home.path(), runtime));
    EXPECT_EQ(count(QStringLiteral("update repair --yes --json --timeout 600")), 1);
    // After a repair the service is restarted, where a full update uses start.
    EXPECT_EQ(count(QStringLiteral("gateway restart --json")), 1);
    EXPECT_EQ(count(QStringLiteral("gateway start")), 0);
}

TEST_F(UpdateCompletion, AStopThatIsNeverConfirmedFailsBeforeTheUpdateAndAllowsRecovery)
{
    // The status goes on showing a running gateway, although the stop command itself reports
    // success. The command's word is not enough to go on with the update.
    on(QStringLiteral("gateway status --json --no-probe"), {reply(0, "status-healthy.json")});
    EXPECT_THAT(finish().toStdString(), StartsWith("The selected Gateway did not confirm a stopped service before "
                                                   "maintenance. No lock file was deleted.\n{"));
    // Nothing has been changed at this point, so bringing the old gateway back is still allowed.
    EXPECT_TRUE(allowsRecovery);
    // Five status checks, each after its wait, 3.75 s in all on the test's clock; then the stop
    // counts as failed.
    EXPECT_EQ(waits, (QList<double>{0, 0.25, 0.5, 1, 2}));
    // The key matches the beginning of a call, so this covers "update --tag" and "update repair"
    // alike.
    EXPECT_EQ(count(QStringLiteral("update")), 0);

    // A stop command that fails is reported by its exit code and output, with a message other than
    // the one for an unconfirmed stop.
    on(QStringLiteral("gateway stop"), {{1, QStringLiteral("stop refused"), {}}});
    EXPECT_EQ(finish(), QStringLiteral("Stop selected Gateway for repair failed (1).\nstop refused"));
}

// Each row changes one completed result so that a certain check refuses it. Where several checks
// could object, the expected message fixes which one speaks first: failed plugins with exit code 1
// get the plugin message, while the same exit code with an unchanged result gets the general one.
TEST_F(UpdateCompletion, ResultsAreAcceptedOnlyWhenTheyProveThemselvesInOrder)
{
    struct Case
    {
        const char *name;
        int exitCode;
        std::function<void(QJsonObject &)> edit;
        // Whether the update's reply brings the package to the target; rows with repairOnly do not
        // use it.
        bool installs;
        bool repairOnly;
        const char *message; // the beginning
        bool allowsRecovery;
        // The beginning of the saved block's reason; an empty string means that no block may
        // exist.
        const char *block;
    };
    const auto none = [](QJsonObject &) {};
    const std::vector<Case> cases = {
        {"another installation's root", 0,
         [](QJsonObject &e) { e[QStringLiteral("root")] = QStringLiteral("/opt/other/lib/node_modules/openclaw"); },
         true, false, "OpenClaw maintenance returned no verifiable result for this installation (exit 0).\n", false,
         "native-update-unverified"},
        {"background hand-off", 0,
         [](QJsonObject &e) {
             // Exit code 0 does not make this a success: the work goes on elsewhere and its
             // outcome is not known, so activation is blocked and recovery is not allowed.
             e[QStringLiteral("status")] = QStringLiteral("skipped");
             e[QStringLiteral("reason")] = QStringLiteral("managed-service-handoff-started");
         },
         false, false, "OpenClaw transferred this update to a background process. Wait for its final result", false,
         "native-update-unverified"},
        {"restart refused", 1,
         [](QJsonObject &e) {
             // The reason given by OpenClaw goes into the message in brackets, and here the block
             // stores that sentence in place of the usual short code.
             e[QStringLiteral("status")] = QStringLiteral("error");
             e[QStringLiteral("recovery")] = QJsonObject{{QStringLiteral("serviceRestartSafe"), false},
                                                         {QStringLiteral("reason"), QStringLiteral("state-migration-started")}};
         },
         true, false, "OpenClaw could not verify that this installation is safe to restart (state-migration-started).",
         false, "OpenClaw could not verify that this installation is safe to restart (state-migration-started)."},
        {"previous gateway restorable", 1,
         [](QJsonObject &e) {
             // Recovery is allowed because two things agree: OpenClaw calls a restart safe, and
             // the version it names, 2026.9.6, is the one still installed. This is the one row
             // without a block.
             e[QStringLiteral("status")] = QStringLiteral("error");
             e[QStringLiteral("recovery")] = QJsonObject{{QStringLiteral("serviceRestartSafe"), true},
                                                         {QStringLiteral("version"), QStringLiteral("2026.9.6")}};
         },
         false, false, "OpenClaw did not complete the update, but verified that the previous Gateway can be restored.\n",
         true, ""},
        {"restorable version is not the installed one", 1,
         [](QJsonObject &e) {
             // The same claim for 2026.9.5 does not fit the installed 2026.9.6, so it counts for
             // nothing and the result is treated as unconfirmed.
             e[QStringLiteral("status")] = QStringLiteral("error");
             e[QStringLiteral("recovery")] = QJsonObject{{QStringLiteral("serviceRestartSafe"), true},
                                                         {QStringLiteral("version"), QStringLiteral("2026.9.5")}};
         },
         false, false, "OpenClaw did not confirm a completed update (exit 1).\n", false, "native-update-unverified"},
        {"repair that would restart", 0,
         [](QJsonObject &e) {
             // A "global update" step belongs to a run that replaces the package. A repair must
             // show that it only finalized, so this is refused despite exit code 0.
             e[QStringLiteral("mode")] = QStringLiteral("npm");
             e[QStringLiteral("steps")] = QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("global update")}}};
         },
         true, true,
         "OpenClaw repair did not confirm finalize-only mode with service restart disabled.", false,
         "native-update-unverified"},
        {"package not at the target", 0, none, false, false,
         "The Gateway package is not version 2026.9.7 after updating. No task was replayed.\n", false,
         "native-update-unverified"},
        {"plugins failed", 1,
         [](QJsonObject &e) {
             // toObject() returns copies, so the change has to be put back level by level: plugins
             // into postUpdate, postUpdate into the result. Without the two assignments at the end
             // the result would stay unchanged.
             QJsonObject post = e[QStringLiteral("postUpdate")].toObject();
             QJsonObject plugins = post[QStringLiteral("plugins")].toObject();
             plugins[QStringLiteral("status")] = QStringLiteral("error");
             post[QStringLiteral("plugins")] = plugins;
             e[QStringLiteral("postUpdate")] = post;
         },
         true, false, "The OpenClaw core is installed, but plugin repair needs attention.", false,
         "plugin-repair-pending"},
        {"post-update maintenance unfinished", 1, none, true, false,
         "OpenClaw 2026.9.7 is installed, but post-update maintenance did not finish (exit 1).\n", false,
         "native-update-unverified"},
        {"incomplete receipt", 0, [](QJsonObject &e) { e[QStringLiteral("steps")] = QJsonArray(); }, true, false,
         "OpenClaw installed 2026.9.7, but its final package-update receipt was incomplete or unsafe. No Gateway "
         "activation was attempted.\n",
         false, "native-update-unverified"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rows may have moved the package to the target. An update starts from 2026.9.6
        // again, while a repair starts at the target because its reply installs nothing.
        service.writePackage(QStringLiteral(".npm-global"), c.repairOnly ? target : QStringLiteral("2026.9.6"));
        // A block left by the row before would be read as this row's, and would fail the row that
        // expects none.
        OpenClawActivationBlock::remove(home.path(), runtime);
        if (c.repairOnly) {
            Reply answer = reply(c.exitCode, "repair-finalize.txt");
            answer.output = editedEnvelope(answer, c.edit);
            on(QStringLiteral("update repair"), {answer});
        } else {
            updateAnswers(c.exitCode, c.edit, c.installs);
        }
        // finish() sets this only when an error is thrown, so a value from the row before must not
        // linger.
        allowsRecovery = true;
        // The calls add up over all rows, so the count is taken before the run and compared after
        // it.
        const qsizetype installs = count(QStringLiteral("gateway install"));
        EXPECT_THAT(finish(c.repairOnly).toStdString(), StartsWith(c.message));
        EXPECT_EQ(allowsRecovery, c.allowsRecovery);
        if (*c.block)
            EXPECT_THAT(blockReason().toStdString(), StartsWith(c.block));
        else
            EXPECT_EQ(blockReason(), QString());
        EXPECT_EQ(count(QStringLiteral("gateway install")), installs) << "nothing is activated";
    }
}

TEST_F(UpdateCompletion, OutputWithoutAnEnvelopeBlocksActivationAndSaysSoEvenWhenTheBlockCannotBeWritten)
{
    // Exit code 0 and a cheerful text prove nothing without the JSON result; the output is quoted
    // and activation blocked.
    on(QStringLiteral("update --tag"), {{0, QStringLiteral("Updated."), {}}});
    EXPECT_EQ(finish(), QStringLiteral("OpenClaw maintenance returned no verifiable result for this installation (exit "
                                       "0).\nUpdated.")
                  + activationBlocked);
    EXPECT_EQ(blockReason(), QStringLiteral("native-update-unverified"));

    OpenClawActivationBlock::remove(home.path(), runtime);
    blockRecords();
    EXPECT_THAT(finish().toStdString(),
                HasSubstr("Updated.\nAutomatic Gateway activation was not verified, and its activation block could not "
                          "be saved: "));
    // With no block on disk, the error itself still has to refuse the recovery, or the unverified
    // runtime could be started after all.
    EXPECT_FALSE(allowsRecovery);
}

TEST_F(UpdateCompletion, ARefusalThatCannotBeSavedSaysSo)
{
    blockRecords();
    updateAnswers(1, [](QJsonObject &e) {
        e[QStringLiteral("status")] = QStringLiteral("error");
        // No reason is given here, so the message falls back to runtime-verification-failed in the
        // brackets.
        e[QStringLiteral("recovery")] = QJsonObject{{QStringLiteral("serviceRestartSafe"), false}};
    });
    const QString message = finish();
    EXPECT_THAT(message.toStdString(), StartsWith("OpenClaw could not verify that this installation is safe to restart "
                                                  "(runtime-verification-failed)."));
    // The text after the colon is the cause of the failed write and is not compared.
    EXPECT_THAT(message.toStdString(), HasSubstr("\nThe activation refusal could not be saved: "));
    EXPECT_FALSE(allowsRecovery);
}

TEST_F(UpdateCompletion, TheCheckpointIsSavedBeforeAnyLaterCheckAndStaysWhenOneFails)
{
    const QString archive = home.filePath(QStringLiteral(".local/share/Quillmere/runtime-backups/a.tar.gz"));
    home.write(QStringLiteral(".local/share/Quillmere/runtime-backups/a.tar.gz"), "archive bytes");
    maintenance().backupPath = archive;
    // The update itself succeeds and the validation after it fails, so a checkpoint found
    // afterwards must have been saved between the two.
    on(QStringLiteral("config validate"), {{1, QStringLiteral("{\"valid\": false}"), {}}});
    EXPECT_EQ(finish(), QStringLiteral("Configuration validation failed after updating OpenClaw.\n{\"valid\": false}")
                            + activationBlocked);
    const auto checkpoint = OpenClawUpdateCheckpoint::load(home.path(), runtime);
    // Asserted, because the next line dereferences the checkpoint.
    ASSERT_TRUE(checkpoint);
    EXPECT_EQ(checkpoint->target, target);

    // A result that then waits for the user's plugin review keeps it as well: the core is in place.
    OpenClawUpdateCheckpoint::remove(home.path(), runtime);
    service.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.9.6"));
    // The validation is still scripted to fail from above, yet the message below is about plugins:
    // their approval is judged before the configuration.
    on(QStringLiteral("update --tag"), {updated(0, "update-plugin-consent.txt")});
    EXPECT_THAT(finish().toStdString(), StartsWith("Plugin approval required."));
    EXPECT_TRUE(OpenClawUpdateCheckpoint::load(home.path(), runtime));

    // Without a backup there is nothing to resume from, and no checkpoint.
    OpenClawUpdateCheckpoint::remove(home.path(), runtime);
    // The maintenance object is the same one throughout the test and would otherwise keep the
    // archive set at the top.
    maintenance().backupPath.reset();
    service.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.9.6"));
    finish();
    EXPECT_FALSE(OpenClawUpdateCheckpoint::load(home.path(), runtime));
}

TEST_F(UpdateCompletion, PluginConsentBlocksWithThePluginRepairReason)
{
    on(QStringLiteral("update --tag"), {updated(0, "update-plugin-consent.txt")});
    const QString message = finish();
    EXPECT_THAT(message.toStdString(), StartsWith("Plugin approval required. The OpenClaw core is installed; new plugin "
                                                  "permissions were not accepted."));
    EXPECT_THAT(message.toStdString(), EndsWith(activationBlocked.toStdString()));
    // The reason decides what may follow. native-update-unverified calls for manual recovery,
    // whereas this one leaves the way open for a repair.
    EXPECT_EQ(blockReason(), QStringLiteral("plugin-repair-pending"));
    // The user's review is the way on: the block still lets the automatic repair continue.
    EXPECT_FALSE(OpenClawActivationBlock::requiresManualRecovery(home.path(), runtime));
}

TEST_F(UpdateCompletion, ThreeUnhealthyChecksThenTwoHealthyOnesSucceed)
{
    const auto unhealthy = reply(0, "status-unhealthy.json");
    const auto healthy = reply(0, "status-healthy.json");
    on(QStringLiteral("gateway status --json --require-rpc"), {unhealthy, unhealthy, unhealthy, healthy, healthy});
    EXPECT_THAT(finish().toStdString(), StartsWith("OK: "));
    // The fourth check comes after the scheduled 3 s; its confirmation at once.
    EXPECT_EQ(waits.mid(waits.size() - 5), (QList<double>{0, 1, 2, 3, 0}));

    // A healthy check followed by an unhealthy one starts counting again, with the scheduled wait.
    waits.clear();
    on(QStringLiteral("gateway status --json --require-rpc"), {healthy, unhealthy, healthy, healthy});
    service.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.9.6"));
    EXPECT_THAT(finish().toStdString(), StartsWith("OK: "));
    // The first check is healthy, so the second follows at once, with 0 instead of the scheduled
    // 1. It fails, and the third check comes after its own scheduled 2 s: the schedule goes by the
    // number of the check and does not start over.
    EXPECT_EQ(waits.mid(waits.size() - 4), (QList<double>{0, 0, 2, 0}));
}

TEST_F(UpdateCompletion, AGatewayThatIsNeverHealthyFailsAtTheDeadlineAndIsStoppedAgain)
{
    on(QStringLiteral("gateway status --json --require-rpc"), {reply(0, "status-unhealthy.json")});
    const double started = now;
    const QString message = finish();
    EXPECT_THAT(message.toStdString(), StartsWith("The Gateway is not running the expected version with healthy RPC.\n{"));
    EXPECT_THAT(message.toStdString(), EndsWith("}\nThe selected Gateway was stopped after this failure."
                                                + activationBlocked.toStdString()));
    EXPECT_FALSE(allowsRecovery);
    EXPECT_EQ(blockReason(), QStringLiteral("native-update-unverified"));
    // The 3.75 s are what confirming a stop may take at most (0 + 0.25 + 0.5 + 1 + 2); they do not
    // count against the 90 s for health.
    EXPECT_LE(now - started - 3.75, 90.0) << "no wait runs past the deadline";
    // The number follows from the wait schedule and the deadline on the test's clock, so a change
    // to either changes it.
    EXPECT_EQ(count(QStringLiteral("gateway status --json --require-rpc")), 21);
    EXPECT_EQ(script.calls().last(), QStringLiteral("gateway status --json --no-probe"));
    // One stop before the update and one after the failed health checks, the latter confirmed by
    // the status query that ends the list.
    EXPECT_EQ(count(QStringLiteral("gateway stop")), 2);

    // A gateway answering another version is not the update's.
    OpenClawActivationBlock::remove(home.path(), runtime);
    service.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.9.6"));
    Reply older = reply(0, "status-healthy.json");
    // Healthy in every other respect: the version alone makes this answer count as a failure.
    older.output.replace(QStringLiteral("2026.9.7"), QStringLiteral("2026.9.6"));
    on(QStringLiteral("gateway status --json --require-rpc"), {older});
    // The first answer confirms the stop before the update. The second then repeats, so the stop
    // after the failure is never confirmed and the message has to say so.
    on(QStringLiteral("gateway status --json --no-probe"), {reply(0, "status-stopped.json"), reply(0, "status-healthy.json")});
    EXPECT_THAT(finish().toStdString(),
                HasSubstr("\nThe selected Gateway could not be confirmed stopped; inspect its process before recovery. "
                          "Stop: {"));
}

TEST_F(UpdateCompletion, AServiceReinstalledForAnotherInstallationIsNeverStarted)
{
    // The command reports success while its effect rewrites the service with another Node. The
    // service definition is therefore read again after the reinstall, and the command's answer is
    // not relied on.
    on(QStringLiteral("gateway install"),
              {{0, QStringLiteral("{\"ok\":true}"),
                [this] {
                    QStringList arguments = service.directArguments();
                    // The first argument is the Node program; the others stay, so package and
                    // state still match and Node is the one difference.
                    arguments[0] = service.writeNode(QStringLiteral("other/bin/node"));
                    service.writeService(GatewayServiceFixture::defaultLabel, arguments);
                }}});
    const QString message = finish();
    EXPECT_THAT(message.toStdString(),
                StartsWith("The Gateway service points to a different installation after updating. Expected package="
                           + runtime.package.toStdString() + ", node=" + runtime.node.toStdString()));
    EXPECT_THAT(message.toStdString(), HasSubstr("; found package="));
    EXPECT_THAT(message.toStdString(), HasSubstr("/other/bin/node, state="));
    // The mismatch is found before the start, so the other installation's Node is not launched.
    EXPECT_EQ(count(QStringLiteral("gateway start")), 0);

    on(QStringLiteral("gateway install"), {{1, QStringLiteral("install refused"), {}}});
    service.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.9.6"));
    // A refused reinstall also ends with a stop of the gateway, although no start was tried.
    EXPECT_THAT(finish().toStdString(), StartsWith("Install updated Gateway failed (1).\ninstall refused\nThe selected "
                                                   "Gateway was stopped after this failure."));
}
