// Finalisation and error-driven recovery on a managed runtime whose Node and npm are fakes: what
// each failure text leads to, what runs and what is left alone. The verified transaction and the
// gateway preparation are the fixture's recorder.
#include "RepairRuntimeFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <functional>
#include <mutex>
#include <numeric>

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

const QString kRegistry = QStringLiteral("--no-color plugins registry --refresh --json");
const QString kInstall = QStringLiteral("gateway install --force");
const QString kRestart = QStringLiteral("gateway restart");
const QString kDiskSpace = QStringLiteral(
    "Disk space is blocking OpenClaw repair. Open Storage Recovery to review space and clear the npm download cache "
    "with your approval. Models, projects, chats and existing backups are not deleted. Free enough space, then retry "
    "repair; your message will not be resent.\n\n");
const QString kMissingModule =
    QStringLiteral("Error: Cannot find module '/Users/me/.npm-global/lib/node_modules/openclaw/dist/gateway/run.js'");

class RecoveryRuntime : public RepairRuntime
{
public:
    // Whether anything ran that changes the runtime: the doctor, a plugin command, a service
    // command or npm.
    bool changedTheRuntime() const
    {
        for (const QString &command : nodeCommands()) {
            if (command.startsWith(QLatin1String("doctor")) || command.contains(QLatin1String("plugins"))
                || command.startsWith(kInstall) || command.startsWith(kRestart))
                return true;
        }
        return !npm.calls().isEmpty();
    }

    // A second profile's service on the same npm package, with its own state.
    void secondProfileSharesThePackage()
    {
        services.writeService(QStringLiteral("ai.openclaw.work"),
                              {node.path(), package + QStringLiteral("/dist/index.js"), QStringLiteral("gateway"),
                               QStringLiteral("--port"), QStringLiteral("18790")},
                              {{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work")},
                               {QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral(".openclaw-work"))}});
        environment.set(QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), GatewayServiceFixture::defaultLabel);
    }

    // The reinstall, forced at a gateway that verifies: the refresh before it takes one status
    // check instead of the eight of a gateway that does not answer.
    StepResult forcedReinstall()
    {
        statusAnswers(fixture(QStringLiteral("repair/gateway-status-healthy.json")));
        return engine.recoverOpenClawRuntime(kMissingModule, true, true);
    }

    // npm's global root holds the installed package (its manifest at `version`).
    void npmRootHolds(const QByteArray &manifest)
    {
        home.write(QStringLiteral("npm-root/openclaw/package.json"), manifest);
        npm.reply({.arguments = {QStringLiteral("root"), QStringLiteral("-g")}},
                  {.output = home.filePath(QStringLiteral("npm-root")).toUtf8() + "\n"});
        npm.reply({.arguments = {QStringLiteral("--version")}}, {.output = "11.16.0\n"});
        npm.reply({.output = "changed 1 package\n"});
    }
};

class RuntimeRecovery : public testing::Test, public RecoveryRuntime
{
};

// The package reinstall after a refresh that did not verify: a suite of its own, as each recovery
// runs some thirty commands and a busy machine gives the unit tests little of its time.
class RuntimeReinstall : public testing::Test, public RecoveryRuntime
{
};

} // namespace

TEST_F(RuntimeRecovery, FinalisationRefusesOrPreparesARuntimeAnotherProfileShares)
{
    struct Case
    {
        const char *name;
        QString version;
        bool configured;
        StepResult result;
        QList<Handover> handovers;
    };
    const QList<Case> cases = {
        {"pre-2.0 shared runtime", QStringLiteral("2026.7.30"), true,
         StepResult::fail(QStringLiteral(
             "This pre-2.0 npm runtime is shared by another Gateway profile. Quillmere will not update one profile behind "
             "the others; update or separate every profile first. No package or state was changed.")),
         {}},
        {"shared 2.0 core, new profile not configured yet", QStringLiteral("2026.9.6"), false,
         StepResult::skip(QStringLiteral("OpenClaw 2.0 core is shared and already installed. The selected new profile "
                                         "can now be configured without mutating the shared package.")),
         {}},
        {"shared 2.0 core, configured profile", QStringLiteral("2026.9.6"), true,
         StepResult::ok(QStringLiteral("prepared")), {{QStringLiteral("prepare"), true, false}}},
    };
    for (const Case &c : cases) {
        RecoveryRuntime t;
        t.secondProfileSharesThePackage();
        t.installedVersion(c.version);
        if (!c.configured)
            QFile::remove(t.home.filePath(QStringLiteral(".openclaw/openclaw.json")));
        EXPECT_EQ(t.engine.finalizeOpenClawRuntime(), c.result) << c.name;
        EXPECT_EQ(t.handovers, c.handovers) << c.name;
        EXPECT_FALSE(t.changedTheRuntime()) << c.name;
    }
}

TEST_F(RuntimeRecovery, FinalisationOfAKnownReleaseIsTheVerifiedTransactionOnly)
{
    EXPECT_EQ(engine.finalizeOpenClawRuntime(), StepResult::ok(QStringLiteral("transaction ran")));
    EXPECT_EQ(handovers, (QList<Handover>{{QStringLiteral("update"), false, true}}));
    EXPECT_FALSE(changedTheRuntime());

    const std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock());
    EXPECT_EQ(engine.finalizeOpenClawRuntime(), StepResult::fail(kBusy));
    EXPECT_EQ(handovers.size(), 1);
}

// A fresh install on a machine that already had the command line: no service was ever installed,
// so there is nothing to update; once the configuration is written the service is installed,
// started and verified by the gateway preparation.
TEST_F(RuntimeRecovery, FinalisationOfANeverInstalledGatewayInstallsItOnceConfigured)
{
    struct Case
    {
        const char *name;
        bool configured;
        StepResult result;
        QList<Handover> handovers;
    };
    const QList<Case> cases = {
        {"not configured yet", false,
         StepResult::skip(QStringLiteral("Fresh install: no Gateway service or configuration exists yet.")), {}},
        {"configured", true, StepResult::ok(QStringLiteral("prepared")), {{QStringLiteral("prepare"), true, false}}},
    };
    for (const Case &c : cases) {
        RecoveryRuntime t;
        ASSERT_TRUE(QFile::remove(t.home.filePath(QStringLiteral("Library/LaunchAgents/")
                                                  + GatewayServiceFixture::defaultLabel + QStringLiteral(".plist"))));
        if (!c.configured)
            QFile::remove(t.home.filePath(QStringLiteral(".openclaw/openclaw.json")));
        EXPECT_EQ(t.engine.finalizeOpenClawRuntime(), c.result) << c.name;
        EXPECT_EQ(t.handovers, c.handovers) << c.name;
        EXPECT_FALSE(t.changedTheRuntime()) << c.name;
    }
}

TEST_F(RuntimeRecovery, FinalisationOfARuntimeThatCannotBeSelectedChangesNothing)
{
    installedVersion(std::nullopt);
    EXPECT_EQ(engine.finalizeOpenClawRuntime(),
              StepResult::fail(QStringLiteral("OpenClaw runtime selection failed safely. No profile or service was "
                                              "changed. The Gateway's Node or OpenClaw entry point is missing. Its "
                                              "launch configuration was left unchanged.")));
    EXPECT_TRUE(node.calls().isEmpty());
    EXPECT_TRUE(handovers.isEmpty());
}

TEST_F(RuntimeRecovery, TheLegacySequenceRunsInOrderAndRepeatsOpenClawsPassesAfterAChange)
{
    // A legacy index the registry covers is archived, so the doctor and the registry run again.
    home.write(QStringLiteral(".openclaw/plugins/installs.json"), R"({"installRecords": {}})");
    node.replyFirst({.arguments = {QStringLiteral("plugins"), QStringLiteral("registry")}},
                    {.output = fixture(QStringLiteral("repair/plugins-registry-empty.json"))});
    // The verification's RPC check finds the gateway healthy; the drift check has no drifts.
    node.replyFirst({.arguments = {QStringLiteral("--require-rpc")}},
                    {.output = fixture(QStringLiteral("repair/gateway-status-healthy.json"))});
    EXPECT_EQ(engine.finalizeLegacyRuntime(),
              StepResult::ok(QStringLiteral("OpenClaw ready (OpenClaw 2026.9.6 (eb377ac)); gateway RPC healthy")));
    EXPECT_TRUE(handovers.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral(".openclaw/plugins/installs.json.migrated"))));
    EXPECT_EQ(nodeCommands(), (QStringList{kDoctor, kRegistry, kDoctor, kRegistry,
                                           QStringLiteral("gateway status --json --timeout 5000"), kInstall, kRestart,
                                           QStringLiteral("--version"),
                                           QStringLiteral("gateway status --json --require-rpc --timeout 5000")}));
}

TEST_F(RuntimeRecovery, DiskSpaceIsRefusedWithTheRedactedTextAndNothingRuns)
{
    const QString text = QStringLiteral("npm ERR! code ENOSPC\nOPENAI_API_KEY=sk-live-0123456789abcdef");
    const StepResult result = engine.recoverOpenClawRuntime(text, true, true);
    EXPECT_EQ(result, StepResult::fail(kDiskSpace + QStringLiteral("npm ERR! code ENOSPC\nOPENAI_API_KEY=<redacted>")));
    EXPECT_TRUE(node.calls().isEmpty());
    EXPECT_TRUE(handovers.isEmpty());

    // Only in an appended log section: an old line, not this failure.
    const StepResult later = engine.recoverOpenClawRuntime(
        QStringLiteral("Gateway did not answer.\nRecent startup log (gateway.err.log):\nno space left on device"), false,
        false);
    EXPECT_THAT(later.message.toStdString(), StartsWith("Gateway recovery did not restore RPC health. "));
}

TEST_F(RuntimeRecovery, StateRepairsGoToTheTransactionOnlyWhenAllowed)
{
    struct Case
    {
        const char *name;
        QString text;
        QString refusal;
    };
    const QList<Case> cases = {
        {"legacy exec approvals", QStringLiteral("ExecApprovalsMigrationRequiredError: legacy exec approvals exist"),
         QStringLiteral("Legacy exec approvals exist. Use Repair Gateway to back up and migrate the existing permissions. "
                        "No request was replayed.")},
        {"invalid configuration", QStringLiteral("Error: Config invalid: agents.list.0.model"),
         QStringLiteral("OpenClaw config is invalid for the installed runtime. Use Repair Gateway to back up your state "
                        "and apply current configuration migrations. No request was replayed.")},
        {"newer database", QStringLiteral("state.db uses newer schema version 12; this build supports 11"),
         QStringLiteral("OpenClaw's database uses newer schema version 12; this build supports 11. Update the Gateway "
                        "runtime; do not delete or downgrade the database.")},
    };
    for (const Case &c : cases) {
        RecoveryRuntime t;
        EXPECT_EQ(t.engine.recoverOpenClawRuntime(c.text, false, false), StepResult::fail(c.refusal)) << c.name;
        EXPECT_TRUE(t.handovers.isEmpty()) << c.name;
        EXPECT_FALSE(t.changedTheRuntime()) << c.name;

        EXPECT_EQ(t.engine.recoverOpenClawRuntime(c.text, true, false), StepResult::ok(QStringLiteral("transaction ran")))
            << c.name;
        EXPECT_EQ(t.handovers, (QList<Handover>{{QStringLiteral("update"), false, true}})) << c.name;
        EXPECT_FALSE(t.changedTheRuntime()) << c.name;
    }
}

TEST_F(RuntimeRecovery, ARefreshedGatewayThatVerifiesIsEnough)
{
    statusAnswers(fixture(QStringLiteral("repair/gateway-status-healthy.json")));
    EXPECT_EQ(engine.recoverOpenClawRuntime(kMissingModule, true, false),
              StepResult::ok(QStringLiteral("OpenClaw Gateway refreshed and verified")));
    EXPECT_TRUE(npm.calls().isEmpty());
}

// After the refresh, a gateway whose process runs but whose RPC does not answer yet is loading its
// plugins on a busy machine: it is checked on past the eight checks for the quiet spell, and is
// verified when it answers then; a gateway that does not run is not waited for.
TEST_F(RuntimeRecovery, AGatewayStillStartingAfterTheRefreshIsCheckedOn)
{
    // The commands after the refresh's restart.
    const auto afterRestart = [](const RecoveryRuntime &t) {
        const QStringList commands = t.nodeCommands();
        return commands.mid(commands.indexOf(kRestart) + 1);
    };
    const auto statusChecks = [&](const RecoveryRuntime &t) {
        return afterRestart(t).filter(QStringLiteral("--require-rpc")).size();
    };
    const auto waited = [](const RecoveryRuntime &t) { return std::accumulate(t.pauses.cbegin(), t.pauses.cend(), 0.0); };
    const FakeOutput starting = fixture(QStringLiteral("repair/gateway-status-rpc-timeout.json"));
    constexpr double quiet = OpenClawRuntimeMaintenance::gatewayHealthDeadlineSeconds;

    RecoveryRuntime silent;
    silent.statusAnswers(starting);
    EXPECT_THAT(silent.engine.recoverOpenClawRuntime(kMissingModule, false, false).message.toStdString(),
                StartsWith("Gateway recovery did not restore RPC health. "));
    EXPECT_GT(statusChecks(silent), 8);
    EXPECT_GE(waited(silent), quiet);
    EXPECT_LT(waited(silent), quiet + 10);

    // The same start, answering at its twelfth check.
    const QStringList commands = afterRestart(silent);
    qsizetype call = silent.nodeCommands().size() - commands.size();
    for (qsizetype checks = 0, index = 0; index < commands.size() && checks < 12; ++index, ++call)
        checks += commands.at(index).contains(QLatin1String("--require-rpc")) ? 1 : 0;
    RecoveryRuntime answering;
    answering.statusAnswers(starting);
    answering.node.replyFirst({.call = int(call), .arguments = {QStringLiteral("gateway"), QStringLiteral("status")}},
                              {.output = fixture(QStringLiteral("repair/gateway-status-healthy.json"))});
    EXPECT_EQ(answering.engine.recoverOpenClawRuntime(kMissingModule, false, false),
              StepResult::ok(QStringLiteral("OpenClaw Gateway refreshed and verified")));
    EXPECT_EQ(statusChecks(answering), 12);

    // No gateway runs (the standing answer): the eight checks, a second apart.
    RecoveryRuntime stopped;
    EXPECT_THAT(stopped.engine.recoverOpenClawRuntime(kMissingModule, false, false).message.toStdString(),
                StartsWith("Gateway recovery did not restore RPC health. "));
    EXPECT_EQ(statusChecks(stopped), 8);
    EXPECT_EQ(waited(stopped), 7);
}

TEST_F(RuntimeRecovery, AFailedRefreshSaysWhatFailedAndReinstallsNothingWithoutPermission)
{
    node.replyFirst({.arguments = {QStringLiteral("install")}}, {.output = "launchctl bootstrap failed\n", .exitCode = 5});
    const StepResult result = engine.recoverOpenClawRuntime(kMissingModule, false, false);
    EXPECT_THAT(result.message.toStdString(), StartsWith("Gateway recovery did not restore RPC health. "));
    EXPECT_THAT(result.message.toStdString(), testing::EndsWith(" Service: launchctl bootstrap failed"));
    EXPECT_THAT(result.message.toStdString(), Not(HasSubstr(" Restart: ")));
    EXPECT_TRUE(npm.calls().isEmpty());
}

TEST_F(RuntimeReinstall, MissingModulesReinstallTheInstalledReleaseWithTheRuntimesNpm)
{
    npmRootHolds(R"({"name": "openclaw", "version": "2026.9.6"})");
    const StepResult result = engine.recoverOpenClawRuntime(kMissingModule, true, false);
    EXPECT_THAT(result.message.toStdString(), StartsWith("OpenClaw was reinstalled, but verification still failed. "));
    EXPECT_EQ(npmCommands(), (QStringList{QStringLiteral("--version"), QStringLiteral("root -g"),
                                          QStringLiteral("i -g openclaw@2026.9.6 --force --allow-scripts=openclaw")}));
    // Every npm call is told the runtime's own prefix.
    const QString prefix = runtime().prefix;
    for (const FakeCall &call : npm.calls()) {
        EXPECT_EQ(call.environment.value(QStringLiteral("NPM_CONFIG_PREFIX")), prefix);
        EXPECT_EQ(call.environment.value(QStringLiteral("npm_config_prefix")), prefix);
    }
    EXPECT_FALSE(lockHeld());
}

TEST_F(RuntimeReinstall, AForcedReinstallRepairsEvenAVerifiedGateway)
{
    statusAnswers(fixture(QStringLiteral("repair/gateway-status-healthy.json")));
    npmRootHolds(R"({"name": "openclaw", "version": "2026.9.6"})");
    EXPECT_EQ(engine.recoverOpenClawRuntime(QStringLiteral("Error [ERR_Module_Not_Found]: gone"), true, true),
              StepResult::ok(QStringLiteral("OpenClaw package, Gateway service, and RPC health repaired")));
    EXPECT_EQ(npmCommands().last(), QStringLiteral("i -g openclaw@2026.9.6 --force --allow-scripts=openclaw"));

    // Forced, but nothing in the text shows missing package files: the verified gateway is enough.
    const qsizetype npmCalls = npm.calls().size();
    EXPECT_EQ(engine.recoverOpenClawRuntime(QStringLiteral("Gateway did not answer in time"), true, true),
              StepResult::ok(QStringLiteral("OpenClaw Gateway refreshed and verified")));
    EXPECT_EQ(npm.calls().size(), npmCalls);
}

TEST_F(RuntimeReinstall, WithoutAUsableManifestTheLatestReleaseIsInstalled)
{
    for (const QByteArray &manifest : {QByteArray("not json"), QByteArray(R"({"version": "1.0; rm -rf ~"})"),
                                       QByteArray(R"({"version": 2026})")}) {
        RecoveryRuntime t;
        t.npmRootHolds(manifest);
        t.forcedReinstall();
        EXPECT_EQ(t.npmCommands().value(2), QStringLiteral("i -g openclaw@latest --force --allow-scripts=openclaw"))
            << manifest.toStdString();
    }
    RecoveryRuntime t;
    t.npm.reply({.arguments = {QStringLiteral("--version")}}, {.output = "10.9.2\n"});
    t.npm.reply({.output = ""}); // `npm root -g` prints nothing
    t.forcedReinstall();
    EXPECT_EQ(t.npmCommands().value(2), QStringLiteral("i -g openclaw@latest --force"));
}

TEST_F(RuntimeReinstall, TheReinstallWaitsForNoOtherMaintenanceAndStopsOnNpmFailure)
{
    npmRootHolds(R"({"name": "openclaw", "version": "2026.9.6"})");
    {
        const std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock());
        EXPECT_EQ(forcedReinstall(), StepResult::fail(kBusy));
        EXPECT_TRUE(npm.calls().isEmpty());
    }

    RecoveryRuntime failing;
    failing.npm.reply({.arguments = {QStringLiteral("--version")}}, {.output = "11.16.0\n"});
    failing.npm.reply({.arguments = {QStringLiteral("i")}}, {.output = "npm ERR! EACCES\n", .exitCode = 243});
    failing.npm.reply({.output = ""});
    EXPECT_EQ(failing.forcedReinstall(),
              StepResult::fail(QStringLiteral("OpenClaw package reinstall failed. npm ERR! EACCES")));
    EXPECT_EQ(failing.nodeCommands().filter(kInstall).size(), 1); // the refresh's, none after npm

    RecoveryRuntime unjudged;
    unjudged.npm.reply({.output = "not a version\n"});
    EXPECT_EQ(unjudged.forcedReinstall(),
              StepResult::fail(QStringLiteral("OpenClaw package repair stopped before reinstalling. npm did not return a "
                                              "supported version; Quillmere could not choose a safe postinstall policy.")));
    EXPECT_EQ(unjudged.npmCommands(), QStringList{QStringLiteral("--version")});
}
