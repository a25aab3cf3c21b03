#include "GatewayPreparationFixture.h"

#include "maintenance/OpenClawActivationBlock.h"
#include "support/SharedStatusProbe.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <mutex>
#include <numeric>

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

using namespace gateway_preparation_test;

TEST_F(GatewayPreparation, AHealthyGatewayIsAcceptedAfterOneCheckWithoutValidation)
{
    statuses({{0, kHealthy}});
    EXPECT_EQ(prepare(), StepResult::ok(kHealthyText));
    EXPECT_EQ(script.calls(), QStringList{QStringLiteral("gateway status --json --require-rpc --timeout 5000")});
    EXPECT_THAT(script.lines.first().toStdString(), StartsWith("perl -e 'alarm 150;"));
}

// A status cut off by its limit is no answer: a busy gateway is waited for, said in the progress,
// and nothing is validated, started or repaired while it has not answered.
TEST_F(GatewayPreparation, AStatusThatRunsOutOfItsTimeIsAskedAgainBeforeAnyRepair)
{
    const ShellResult timedOut{InstallerEngine::alarmExitCode, QString()};
    statuses({timedOut, {0, kHealthy}});
    EXPECT_EQ(prepare(), StepResult::ok(kHealthyText));
    EXPECT_EQ(ran(kStatus), 2);
    EXPECT_TRUE(reports.contains(QStringLiteral("Waiting for a slow Gateway (1 of 1)...")));
    EXPECT_EQ(ran(kValidate), 0);
    EXPECT_FALSE(touchedTheService());

    // One that never answers is left as it is, and the turn says why.
    statuses({timedOut});
    EXPECT_EQ(prepare(), StepResult::fail(QStringLiteral(
                             "The Gateway did not answer its status within 300 seconds. It may still be busy, so it was "
                             "neither checked further nor restarted. No request was sent.")));
    EXPECT_EQ(ran(kStatus), 2 + 2);
    EXPECT_EQ(ran(kValidate), 0);
    EXPECT_FALSE(touchedTheService());
    EXPECT_FALSE(handedOver());

    // Down, then a slow answer among the polls after the start: it neither breaks nor makes the pair.
    script.on(QStringLiteral("gateway start"), 0, QStringLiteral(R"({"ok": true, "result": "started"})"));
    statuses({{1, kStopped}, {0, kHealthy}, timedOut, {0, kHealthy}});
    EXPECT_EQ(prepare(), StepResult::ok(kTwoChecks));
    EXPECT_EQ(ran(QStringLiteral("gateway start --json")), 1);
    EXPECT_TRUE(reports.contains(QStringLiteral("Waiting for a slow Gateway...")));
}

TEST_F(GatewayPreparation, AServiceItStartsLeavesTheScreensNoStatusFromBeforeTheStart)
{
    statuses({{0, kHealthy}});
    SharedStatusProbe::answerHealthy();
    EXPECT_EQ(prepare(), StepResult::ok(kHealthyText));
    EXPECT_TRUE(SharedStatusProbe::earlierAnswerServes()) << "a check alone changes nothing";

    script.on(QStringLiteral("gateway start"), 0, QStringLiteral(R"({"ok": true, "result": "started"})"));
    statuses({{1, kStopped}, {0, kHealthy}});
    SharedStatusProbe::answerHealthy();
    EXPECT_EQ(prepare(), StepResult::ok(kTwoChecks));
    EXPECT_FALSE(SharedStatusProbe::earlierAnswerServes());
}

// A fresh gateway on a busy machine can answer only after the scheduled polls: while its process runs
// and its logs show no failed start it is waited for, the warnings of an offline start included;
// once its process is gone, nothing more is waited for.
TEST_F(GatewayPreparation, AGatewayStillStartingAfterTheScheduledPollsIsWaitedForUntilTheDeadline)
{
    const ShellResult healthy{0, kHealthy};
    const ShellResult starting{1, kRunningUnanswered};
    home.write(QStringLiteral(".openclaw/logs/gateway.log"), "");
    script.onCall(QStringLiteral("gateway start"), [this](const QString &) {
        QFile log(home.filePath(QStringLiteral(".openclaw/logs/gateway.log")));
        if (log.open(QIODevice::Append))
            log.write("[openrouter-model-capabilities] Failed to fetch OpenRouter models: fetch failed\n"
                      "[gateway] remote model catalog refresh failed {\"error\":\"Error: getaddrinfo EAI_AGAIN\"}\n");
        return ShellResult{0, QStringLiteral(R"({"ok": true, "result": "started"})")};
    });

    QList<ShellResult> slow{{1, kStopped}};
    for (int poll = 0; poll < 9; ++poll)
        slow.append(starting);
    slow += {healthy, healthy};
    statuses(slow);
    EXPECT_EQ(prepare(), StepResult::ok(kTwoChecks));
    EXPECT_EQ(ran(kStatus), 12);

    waits.clear();
    statuses({{1, kStopped}, starting, starting, {1, kStopped}});
    const StepResult exited = prepare();
    EXPECT_THAT(exited.message.toStdString(), StartsWith("Gateway recovery stopped: The service start did not restore RPC health."));
    EXPECT_EQ(ran(kStatus), 12 + 7);
    EXPECT_EQ(std::accumulate(waits.cbegin(), waits.cend(), 0.0), 16);

    // A status run that ran out of time answers nothing about the process: the wait goes on, and
    // says what it waits for.
    reports.clear();
    QList<ShellResult> unanswered{{1, kStopped}};
    for (int poll = 0; poll < 9; ++poll)
        unanswered.append({124, QString()});
    unanswered += {healthy, healthy};
    statuses(unanswered);
    EXPECT_EQ(prepare(), StepResult::ok(kTwoChecks));
    EXPECT_EQ(ran(kStatus), 19 + 12);
    // The gateway's last start-up line is what it is still doing.
    EXPECT_TRUE(reports.contains(QStringLiteral(
        R"(The Gateway is still starting ([gateway] remote model catalog refresh failed {"error":"Error: getaddrinfo EAI_AGAIN"}). Waiting for RPC...)")))
        << reports.join(u'\n').toStdString();
}

// A fresh gateway that keeps writing start-up lines (its plugins loading on a loaded machine) is
// waited for past the quiet deadline up to the bound, and the wait names its last line; the "[ws]"
// requests the polls themselves make it log are no progress.
TEST_F(GatewayPreparation, AGatewayThatKeepsWritingStartUpLinesIsWaitedForUpToTheBound)
{
    home.write(QStringLiteral(".openclaw/logs/gateway.log"), "");
    script.on(QStringLiteral("gateway start"), 0, QStringLiteral(R"({"ok": true, "result": "started"})"));
    int polls = 0;
    int healthyFrom = 0;
    bool progressing = true;
    script.onCall(kStatus, [&](const QString &) {
        QFile log(home.filePath(QStringLiteral(".openclaw/logs/gateway.log")));
        if (log.open(QIODevice::Append)) {
            if (progressing && polls > 0)
                log.write(QStringLiteral("\x1b[90m2026-12-15T13:56:%1.543+00:00\x1b[39m [gateway] loading plugin %2...\n")
                              .arg(polls % 60, 2, 10, QLatin1Char('0'))
                              .arg(polls)
                              .toUtf8());
            log.write("2026-12-15T13:57:12.393+00:00 [ws] res status 78ms\n");
        }
        ++polls;
        if (polls == 1)
            return ShellResult{1, kStopped};
        return healthyFrom && polls >= healthyFrom ? ShellResult{0, kHealthy} : ShellResult{1, kRunningUnanswered};
    });

    healthyFrom = 40; // some 175 s of polls in
    EXPECT_EQ(prepare(), StepResult::ok(kTwoChecks));
    EXPECT_GT(std::accumulate(waits.cbegin(), waits.cend(), 0.0), 150);
    EXPECT_TRUE(reports.contains(QStringLiteral("The Gateway is still starting ([gateway] loading plugin 10...). Waiting for RPC...")))
        << reports.join(u'\n').toStdString();

    // One that never answers is given up at the bound.
    polls = 0;
    healthyFrom = 0;
    waits.clear();
    const StepResult bounded = prepare();
    EXPECT_THAT(bounded.message.toStdString(), StartsWith("Gateway recovery stopped: The service start did not restore RPC health."));
    EXPECT_EQ(std::accumulate(waits.cbegin(), waits.cend(), 0.0), OpenClawRuntimeMaintenance::gatewayStartBoundSeconds);

    // One that writes only the polls' requests is given up after the quiet deadline.
    polls = 0;
    progressing = false;
    waits.clear();
    EXPECT_EQ(prepare().state, InstallState::Fail);
    EXPECT_EQ(std::accumulate(waits.cbegin(), waits.cend(), 0.0), OpenClawRuntimeMaintenance::gatewayHealthDeadlineSeconds);
}

// A gateway that has said it is ready writes nothing more, while its status may still run out of
// time on a busy machine: it is waited for past the quiet deadline, up to the bound from its ready
// line, and the wait says so.
TEST_F(GatewayPreparation, AGatewayThatSaidItIsReadyIsWaitedForUpToTheBoundFromThen)
{
    home.write(QStringLiteral(".openclaw/logs/gateway.log"), "");
    script.on(QStringLiteral("gateway start"), 0, QStringLiteral(R"({"ok": true, "result": "started"})"));
    int polls = 0;
    int healthyFrom = 0;
    script.onCall(kStatus, [&](const QString &) {
        ++polls;
        if (polls == 3) { // the colours the tool writes even into a file
            QFile log(home.filePath(QStringLiteral(".openclaw/logs/gateway.log")));
            if (log.open(QIODevice::Append))
                log.write("2026-12-15T13:57:12.393+00:00 \x1b[35m[gateway]\x1b[39m \x1b[36mready\x1b[39m (4 plugins, 61.2s)\n");
        }
        if (polls == 1)
            return ShellResult{1, kStopped};
        if (healthyFrom && polls >= healthyFrom)
            return ShellResult{0, kHealthy};
        return polls % 2 ? ShellResult{124, QString()} : ShellResult{1, kRunningUnanswered};
    });

    healthyFrom = 51; // its two healthy checks end 241 s in: past the bound from the start
    EXPECT_EQ(prepare(), StepResult::ok(kTwoChecks));
    EXPECT_GT(std::accumulate(waits.cbegin(), waits.cend(), 0.0), OpenClawRuntimeMaintenance::gatewayStartBoundSeconds);
    EXPECT_TRUE(reports.contains(QStringLiteral("The Gateway is ready but has not answered yet. Waiting for RPC...")))
        << reports.join(u'\n').toStdString();

    // One that never answers is given up at the bound from its ready line.
    polls = 0;
    healthyFrom = 0;
    waits.clear();
    EXPECT_THAT(prepare().message.toStdString(), StartsWith("Gateway recovery stopped: The service start did not restore RPC health."));
    const double waited = std::accumulate(waits.cbegin(), waits.cend(), 0.0);
    EXPECT_GT(waited, OpenClawRuntimeMaintenance::gatewayStartBoundSeconds);
    EXPECT_LT(waited, OpenClawRuntimeMaintenance::gatewayStartBoundSeconds + 20);
}

TEST_F(GatewayPreparation, AStartThatAnswersOkFalseHasFailedEvenWithExitZero)
{
    statuses({{1, kStopped}});
    script.on(QStringLiteral("gateway start"), 0, QStringLiteral(R"({"ok": false, "error": "Gateway service disabled."})"));
    const StepResult result = prepare();
    EXPECT_THAT(result.message.toStdString(),
                StartsWith("Gateway recovery stopped: Gateway start failed (0).\n{\"ok\": false, \"error\": \"Gateway "
                           "service disabled.\"}\nGateway is not ready. Runtime: 2026.9.6 at "));
    EXPECT_EQ(ran(kStatus), 1);
}

TEST_F(GatewayPreparation, ASchemaMismatchRefusesWithTheTextOfWhereItWasSeen)
{
    statuses({{1, kMismatch}});
    const QString explanation = OpenClawSchemaMismatch{10, 9}.explanation();
    EXPECT_EQ(prepare(), StepResult::fail(explanation + QStringLiteral(" No request was sent. Use Update OpenClaw to repair "
                                                                        "the runtime.")));
    EXPECT_FALSE(touchedTheService());

    script.on(QStringLiteral("gateway start"), 0, QStringLiteral(R"({"ok": true})"));
    statuses({{1, kStopped}, {1, kMismatch}});
    EXPECT_EQ(prepare(), StepResult::fail(explanation + QStringLiteral(" No request was sent.")));

    // Allowed, the repair transaction backs the newer state up offline before it repairs the runtime.
    statuses({{1, kMismatch}});
    prepare(true);
    EXPECT_TRUE(handedOver());
    EXPECT_TRUE(reports.contains(QStringLiteral("The installed runtime cannot safely handle this state. Creating an "
                                                "offline recovery backup...")));
}

TEST_F(GatewayPreparation, AMissingServiceIsInstalledOnlyWithPermissionAndMustBindToTheSameInstallation)
{
    // The runtime comes from the search path: no service definition is installed.
    const QString definition = home.filePath(QStringLiteral("Library/LaunchAgents/ai.openclaw.gateway.plist"));
    const QByteArray saved = [&] {
        QFile file(definition);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    QFile::remove(definition);
    QDir().mkpath(home.filePath(QStringLiteral(".npm-global/bin")));
    QFile::link(QStringLiteral("../lib/node_modules/openclaw/openclaw.mjs"), home.filePath(QStringLiteral(".npm-global/bin/openclaw")));
    script.on(QStringLiteral("command -v openclaw"), 0, home.filePath(QStringLiteral(".npm-global/bin/openclaw")));
    script.on(QStringLiteral("command -v node"), 0, home.filePath(QStringLiteral("node/bin/node")));
    statuses({{1, kStopped}});

    const StepResult refused = prepare(false);
    EXPECT_EQ(refused.message, QStringLiteral("Gateway recovery stopped: The Gateway service is missing. Use Repair Gateway "
                                              "to install it.\n")
                                   + kStopped + kStopTail);
    EXPECT_FALSE(touchedTheService());

    // The install writes a service on another port than the one the environment asks for.
    script.onCall(QStringLiteral("gateway install"), [&](const QString &) {
        QFile file(definition);
        if (file.open(QIODevice::WriteOnly))
            file.write(saved);
        return ShellResult{0, QStringLiteral(R"({"ok": true})")};
    });
    maintenance();
    OpenClawRuntimeMaintenance elsewhere(home.path(), {{QStringLiteral("OPENCLAW_GATEWAY_PORT"), QStringLiteral("19001")}},
                                         script.runner());
    EXPECT_EQ(elsewhere.prepareGateway(true).message,
              QStringLiteral("Gateway recovery stopped: The Gateway service did not bind to the expected installation.")
                  + kStopTail);
    EXPECT_EQ(ran(QStringLiteral("gateway start")), 0);

    // A runtime without a port accepts the port the service chose, and starts it.
    QFile::remove(definition);
    script.on(QStringLiteral("gateway start"), 0, QStringLiteral(R"({"ok": true})"));
    statuses({{1, kStopped}, {0, kHealthy}});
    EXPECT_EQ(prepare(true), StepResult::ok(kTwoChecks));
    EXPECT_EQ(ran(QStringLiteral("gateway install --force --json")), 2);
}

TEST_F(GatewayPreparation, BlocksAndPendingRepairsRefuseOrHandOver)
{
    OpenClawActivationBlock::save(home.path(), *OpenClawRuntimeInstallation::managed(home.path(), {}),
                                  QStringLiteral("native-update-unverified"));
    const QString manual = QStringLiteral(
        "OpenClaw's last update left an unverified or unsafe runtime state. Automatic retry and Gateway activation are "
        "blocked. Preserve the existing recovery backup and inspect the native update result before manual recovery. No "
        "request was sent.");
    EXPECT_EQ(prepare(true), StepResult::fail(manual));
    EXPECT_FALSE(handedOver());

    OpenClawActivationBlock::save(home.path(), *OpenClawRuntimeInstallation::managed(home.path(), {}),
                                  QStringLiteral("plugin-repair-pending"));
    EXPECT_EQ(prepare(false), StepResult::fail(QStringLiteral("OpenClaw plugin repair is pending. Review Plugin "
                                                              "Permissions, then use Repair Gateway to finish "
                                                              "verification. No request was sent.")));
    EXPECT_TRUE(script.lines.isEmpty());
    prepare(true);
    EXPECT_TRUE(handedOver());
}

TEST_F(GatewayPreparation, AnInvalidConfigurationRefusesOrRepairsTheConfigurationAfterAnOfflineBackup)
{
    statuses({{1, kStopped}});
    script.clear(kValidate);
    script.on(kValidate, 1, QStringLiteral(R"({"valid": false, "issues": [{"path": "gateway.port"}]})"));
    const StepResult refused = prepare(false);
    EXPECT_EQ(refused.message.left(refused.message.indexOf(QLatin1Char('\n'))),
              QStringLiteral("OpenClaw config is invalid for runtime 2026.9.6. No request was sent. Use Repair Gateway to "
                             "back up the state and run current configuration migrations."));
    EXPECT_FALSE(touchedTheService());

    prepare(true);
    EXPECT_TRUE(reports.contains(QStringLiteral("Configuration blocks startup. Preparing backup-first runtime and "
                                                "configuration repair...")));
    // Only a configuration repair asks the registry for the release instead of the installed OpenClaw.
    EXPECT_EQ(ran(kRegistry), 1);
}

TEST_F(GatewayPreparation, AMissingAgentOwnerIsAssignedOnlyWhenMainIsUnambiguous)
{
    statuses({{1, kStopped}});
    script.on(QStringLiteral("gateway start"), 1,
              QStringLiteral("AgentSelectionRequiredError: multiple agents are configured, but session agent resolution "
                             "has no explicit owner"));
    const QString refusal = QStringLiteral(
        "OpenClaw cannot start because multiple agents have no explicit system owner (AgentSelectionRequiredError). ");
    EXPECT_EQ(prepare(false), StepResult::fail(refusal + QStringLiteral("No request was sent. Use Repair Gateway to assign "
                                                                        "Quillmere's main agent without resetting the "
                                                                        "fleet.")));

    home.write(QStringLiteral(".openclaw/openclaw.json"),
               R"({"agents": {"ownership": "explicit", "list": [{"id": "a"}, {"id": "b"}]}})");
    EXPECT_EQ(prepare(true), StepResult::fail(refusal + QStringLiteral(
                                                  "Quillmere could not safely choose an owner because this profile has no "
                                                  "unambiguous main agent. No configuration was changed and no request "
                                                  "was replayed.")));
    EXPECT_FALSE(handedOver());

    home.write(QStringLiteral(".openclaw/openclaw.json"),
               R"({"agents": {"ownership": "explicit", "list": [{"id": "main"}, {"id": "b"}]}})");
    prepare(true);
    EXPECT_TRUE(reports.contains(QStringLiteral("Gateway startup needs an explicit system-agent owner. Preparing a "
                                                "scoped configuration repair...")));
    EXPECT_TRUE(handedOver());
}

TEST_F(GatewayPreparation, ASecondCallerIsRefusedAtOnce)
{
    std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock());
    EXPECT_EQ(prepare(true),
              StepResult::fail(QStringLiteral("Another OpenClaw maintenance operation is running. No request was sent.")));
    EXPECT_TRUE(script.lines.isEmpty());
}

TEST_F(GatewayPreparation, AStatusForAnotherGatewayIsNotRecoveredLocally)
{
    statuses({{1, QStringLiteral(R"({"service":{"targetRole":"diagnostic-only","runtime":{"status":"running"}},)"
                                 R"("rpc":{"ok":false}})")}});
    const StepResult result = prepare(true);
    EXPECT_THAT(result.message.toStdString(),
                StartsWith("Gateway recovery stopped: The CLI targets a different Gateway. Local service recovery was not "
                           "attempted.\n{"));
    EXPECT_FALSE(touchedTheService());
    EXPECT_FALSE(handedOver());
}

TEST(GatewayStatusRules, WithoutAServiceManagerOnlyAnotherAnsweringGatewayIsSomeoneElses)
{
    // The real tool says "diagnostic-only" of every gateway where no service manager answers.
    const TemporaryHome home; // where no gateway of Quillmere's runs
    const struct
    {
        const char *name;
        QString status;
        bool other;
        bool running;
    } cases[] = {
        {"service manager, diagnostic target",
         QStringLiteral(R"({"service":{"targetRole":"diagnostic-only","runtime":{"status":"stopped"}},"rpc":{"ok":false}})"),
         true, false},
        {"no service manager, nothing answering", realStatus("gateway-status-no-gateway.txt"), false, false},
        {"no service manager, a gateway Quillmere does not supervise answering",
         realStatus("gateway-status-rpc-answered-no-service-manager.txt"), true, true},
        {"the selected service", kRunningUnanswered, false, true},
        {"not JSON", QStringLiteral("Gateway status unavailable"), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InstallerEngine::gatewayStatusTargetsOtherGateway(c.status), c.other);
        EXPECT_EQ(InstallerEngine::gatewayProcessRunning(c.status), c.running);
    }
}
