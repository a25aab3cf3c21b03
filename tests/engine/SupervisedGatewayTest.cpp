// The gateway service Quillmere supervises where no service manager exists: the service commands
// answer as the real tool does, start is idempotent, stop ends everything the gateway started, and
// the status rules tell the supervised gateway from one started by hand.
#include "engine/SupervisedGateway.h"

#include "engine/InstallerEngine.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/FileSystem.h"
#include "platform/ToolPaths.h"
#include "support/FakeTool.h"
#include "support/GatewayServiceFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

using platform::GatewayServiceManagerKind;
using platform::SupervisedProcess;
using namespace std::chrono_literals;

namespace {

const QString defaultLabel = QStringLiteral("ai.openclaw.gateway");

// The recorded answer says that RPC succeeded. The text alone cannot tell who started the gateway:
// the status test gets opposite verdicts from it before and after an install.
QString statusFixture()
{
    QFile file(fixturePath(QStringLiteral("openclaw/gateway-status-rpc-answered-no-service-manager.txt")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// Each test gets a temporary home with a fake Node, a config and a runtime pointing at them.
// Commands go through gateway.route(), and the outcome is read back from the log and the process
// record on disk.
class SupervisedGatewayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fixture.writePackage();
        // A gateway that reports what it was given, leaves a grandchild holding its output, and
        // renames itself as Node does once it runs.
        home.write(QStringLiteral("node/bin/node"), QStringLiteral(R"(#!/bin/sh
echo "node $*"
echo "label=$OPENCLAW_LAUNCHD_LABEL port=$OPENCLAW_GATEWAY_PORT state=$OPENCLAW_STATE_DIR"
sleep 300 &
exec %1 -e '$0 = "openclaw-gateway"; $| = 1; print "listening\n"; sleep 300'
)")
                                                        .arg(platform::ToolPaths::path(platform::Tool::Perl))
                                                        .toUtf8());
        // The script runs as a program, so it needs the execute bit. Its order matters: exec keeps
        // the shell's pid, so a pid noted at launch still names the gateway after the rename, and
        // $| = 1 flushes "listening" at once instead of leaving it in a buffer. As that is the
        // last line written, whoever has seen it can count on the echo lines and the grandchild.
        QFile::setPermissions(home.filePath(QStringLiteral("node/bin/node")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // An install without --port takes this port: 19123 comes back in the gateway's command
        // line, its environment and the selected runtime.
        home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"mode": "local", "port": 19123}})");

        runtime.node = home.filePath(QStringLiteral("node/bin/node"));
        runtime.package = home.filePath(QStringLiteral(".npm-global/lib/node_modules/openclaw"));
        runtime.prefix = home.filePath(QStringLiteral(".npm-global"));
        runtime.state = home.filePath(QStringLiteral(".openclaw"));
        runtime.config = home.filePath(QStringLiteral(".openclaw/openclaw.json"));
    }

    // Works from the record on disk, so a test that left early at an ASSERT is cleaned up too;
    // otherwise the fake gateway would sleep on for up to 300 seconds. It runs before the members
    // are destroyed, while the home still exists.
    void TearDown() override
    {
        // Nothing a test started outlives it.
        if (const auto record = SupervisedProcess::readRecord(SupervisedGateway::pidFile(runtime.state)))
            SupervisedProcess::stop(*record, 2s);
    }

    // An empty answer from route() means that the command is left to the real tool. EXPECT records
    // that and goes on, so the fallback of -1 with no output keeps the caller from reading an
    // empty optional.
    ShellResult run(const QString &arguments) const
    {
        const auto routed = gateway.route(arguments, runtime);
        EXPECT_TRUE(routed) << arguments.toStdString();
        return routed.value_or(ShellResult{-1, {}});
    }

    // Parses the whole output as one document, so a stray line before or after the JSON makes it
    // fail.
    QJsonObject runJson(const QString &arguments) const
    {
        const ShellResult result = run(arguments);
        const QJsonDocument document = QJsonDocument::fromJson(result.output.toUtf8());
        EXPECT_TRUE(document.isObject()) << result.output.toStdString();
        return document.object();
    }

    // Polls every 20 ms for up to 15 s. The count runs over the whole log, which keeps its lines
    // across a restart: after a second start a caller must ask for 2, or the first gateway's line
    // would satisfy it. A log that cannot be read yet counts as empty.
    bool waitForLog(const QByteArray &text, int occurrences = 1) const
    {
        const QString log = SupervisedGateway::logFile(runtime.state);
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (platform::FileSystem::readRegularFile(log, 1 << 20).value_or(QByteArray()).count(text) >= occurrences)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Read from disk on each call, so two calls around a command show whether the process was
    // replaced.
    std::optional<SupervisedProcess::Record> record() const
    {
        return SupervisedProcess::readRecord(SupervisedGateway::pidFile(runtime.state));
    }

    // The fixture and the gateway are built from home, so it must be declared before them.
    TemporaryHome home;
    GatewayServiceFixture fixture{home};
    ScopedServiceManager supervised{GatewayServiceManagerKind::Supervised};
    SupervisedGateway gateway{home.path(), {}};
    OpenClawRuntimeInstallation runtime;
};

TEST_F(SupervisedGatewayTest, InstallStartsOneGatewayThatSelectionReadsLikeALaunchAgent)
{
    const QJsonObject installed = runJson(QStringLiteral("gateway install --force --json"));
    EXPECT_EQ(installed.value(QStringLiteral("ok")), QJsonValue(true));
    EXPECT_EQ(installed.value(QStringLiteral("action")), QStringLiteral("install"));
    EXPECT_EQ(installed.value(QStringLiteral("result")), QStringLiteral("installed"));
    ASSERT_TRUE(waitForLog("listening"));

    const QString definition = home.filePath(
        QStringLiteral(".local/share/Quillmere/GatewayServices/ai.openclaw.gateway.plist"));
    EXPECT_EQ(platform::FileSystem::linkStatus(definition)->mode, mode_t(0600));
    const QByteArray log = *platform::FileSystem::readRegularFile(SupervisedGateway::logFile(runtime.state), 1 << 20);
    // The line break right after 19123 is part of the check: a further argument would push it
    // away.
    EXPECT_TRUE(log.contains("node " + runtime.package.toUtf8() + "/openclaw.mjs gateway run --port 19123\n")) << log.constData();
    EXPECT_TRUE(log.contains("label=ai.openclaw.gateway port=19123 state=" + runtime.state.toUtf8())) << log.constData();

    // Selection finds the supervised definition as it finds a LaunchAgent with the same contents.
    const auto selected = OpenClawRuntimeInstallation::managed(home.path(), {});
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->serviceLabel, defaultLabel);
    EXPECT_EQ(selected->port, 19123);
    {
        ScopedServiceManager launchd(GatewayServiceManagerKind::Launchd);
        // Written with the same program arguments and environment as the install used, so the two
        // whole selections can be compared. The inner scope ends before the next start, which
        // needs the supervised kind again.
        fixture.writeService(defaultLabel,
                             {runtime.node, runtime.package + QStringLiteral("/openclaw.mjs"), QStringLiteral("gateway"),
                              QStringLiteral("run"), QStringLiteral("--port"), QStringLiteral("19123")},
                             {{QStringLiteral("OPENCLAW_STATE_DIR"), runtime.state},
                              {QStringLiteral("OPENCLAW_CONFIG_PATH"), runtime.config}});
        EXPECT_EQ(OpenClawRuntimeInstallation::managed(home.path(), {}), selected);
    }

    // Start is idempotent: the running gateway is kept, no second one is started.
    const auto first = record();
    ASSERT_TRUE(first);
    const QJsonObject again = runJson(QStringLiteral("gateway start --json"));
    EXPECT_EQ(again.value(QStringLiteral("result")), QStringLiteral("already-running"));
    EXPECT_EQ(again.value(QStringLiteral("message")),
              QStringLiteral("Gateway service already running (pid %1).").arg(first->pid));
    EXPECT_EQ(record(), first);
    // A second gateway would need a moment to write its line. Without the pause the count could be
    // 1 simply because it was taken too early.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(platform::FileSystem::readRegularFile(SupervisedGateway::logFile(runtime.state), 1 << 20)->count("listening"), 1);
}

TEST_F(SupervisedGatewayTest, StatusRulesTrustOnlyTheSupervisedGateway)
{
    const QString answering = statusFixture();
    InstallerEngine engine;
    // Answering, but started by hand: never a healthy service.
    EXPECT_FALSE(InstallerEngine::gatewayIsHealthy(answering));
    EXPECT_TRUE(InstallerEngine::gatewayIsStopped(answering));
    EXPECT_EQ(engine.gatewayStatusSummary(answering), QStringLiteral("Gateway unknown; RPC answered"));

    ASSERT_EQ(run(QStringLiteral("gateway install --json")).exitCode, 0);
    ASSERT_TRUE(waitForLog("listening"));
    EXPECT_TRUE(InstallerEngine::gatewayIsHealthy(answering));
    EXPECT_FALSE(InstallerEngine::gatewayIsStopped(answering));
    EXPECT_EQ(engine.gatewayStatusSummary(answering),
              QStringLiteral("Gateway running (supervised by Quillmere) and RPC healthy"));
    // Alive but not answering: running, and the RPC failure is what the summary reports.
    QString failing = answering;
    failing.replace(QStringLiteral("\"rpc\": {\n    \"ok\": true"),
                    QStringLiteral("\"rpc\": {\n    \"error\": \"timeout\",\n    \"ok\": false"));
    // The replacement depends on the fixture's exact spacing. If it matched nothing, the checks
    // below would run on the healthy text.
    ASSERT_NE(failing, answering);
    EXPECT_FALSE(InstallerEngine::gatewayIsHealthy(failing));
    EXPECT_EQ(engine.gatewayStatusSummary(failing),
              QStringLiteral("Gateway running (supervised by Quillmere); RPC failed: timeout"));

    // Restart gives a new process and ends the old group.
    const auto before = record();
    const QJsonObject restarted = runJson(QStringLiteral("gateway restart --json"));
    EXPECT_EQ(restarted.value(QStringLiteral("result")), QStringLiteral("restarted"));
    const auto after = record();
    ASSERT_TRUE(before && after);
    EXPECT_NE(after->pid, before->pid);
    // A negative pid addresses the process group of that number, and signal 0 only asks whether it
    // exists. The check therefore covers the grandchild as well, and relies on the gateway leading
    // its own group.
    EXPECT_NE(::kill(-before->pid, 0), 0) << "the old gateway and its grandchild are gone";
    ASSERT_TRUE(waitForLog("listening", 2));

    // Stop ends the gateway and the grandchild that holds its output, promptly.
    const auto began = std::chrono::steady_clock::now();
    const QJsonObject stopped = runJson(QStringLiteral("gateway stop --force --json"));
    // The grandchild sleeps for 300 seconds with the output open, so a stop that ended only the
    // gateway and waited for its output to close would miss this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 12s) << "rather than the stop's grace";
    EXPECT_EQ(stopped.value(QStringLiteral("result")), QStringLiteral("stopped"));
    EXPECT_NE(::kill(-after->pid, 0), 0);
    EXPECT_EQ(record(), std::nullopt);
    EXPECT_FALSE(InstallerEngine::gatewayIsHealthy(answering));
    EXPECT_TRUE(InstallerEngine::gatewayIsStopped(answering));
}

// The steps share one home and run in order, so each relies on what the earlier ones left: moving
// or removing one can change the answers after it.
TEST_F(SupervisedGatewayTest, EveryCommandAnswersInTheToolsShape)
{
    struct Step
    {
        QString arguments;
        int exitCode;
        QString output; // the plain answer, or the JSON's "result" / "error"
    };
    const QString definition = home.filePath(
        QStringLiteral(".local/share/Quillmere/GatewayServices/ai.openclaw.gateway.plist"));
    const QString nonInteractiveStop = QStringLiteral(
        "This stops the operator's running gateway service. Use an isolated dev gateway (openclaw gateway run --dev, "
        "or --profile <name> with a free port) for testing, or re-run with --force if you really mean it.");
    // Before an install, start and restart fail with 1 while a forced stop succeeds with
    // not-loaded. Port 70000 is above 65535 and is refused. After the install a repeated stop
    // answers stopped, because the definition is still there, and the later start needs it. A
    // second uninstall still succeeds.
    const QList<Step> steps = {
        {QStringLiteral("gateway start"), 1, QStringLiteral("Gateway service disabled.\nTip: openclaw gateway install")},
        {QStringLiteral("gateway start --json"), 1, QStringLiteral("error: Gateway service disabled.")},
        {QStringLiteral("gateway restart --json"), 1, QStringLiteral("error: Gateway service disabled.")},
        // Like the tool from a shell without a terminal: no stop without --force.
        {QStringLiteral("gateway stop"), 1, nonInteractiveStop},
        {QStringLiteral("gateway stop --json"), 1, QStringLiteral("error: ") + nonInteractiveStop},
        {QStringLiteral("gateway stop --force"), 0, QStringLiteral("Gateway service disabled.")},
        {QStringLiteral("gateway stop --force --json"), 0, QStringLiteral("result: not-loaded")},
        {QStringLiteral("gateway install --port 70000 --json"), 1, QStringLiteral("error: Invalid port: 70000")},
        {QStringLiteral("gateway install --port 19200"), 0,
         QStringLiteral("Installed supervised gateway service: ") + definition},
        {QStringLiteral("gateway stop --force 2>&1"), 0, QStringLiteral("Stopped supervised gateway: ai.openclaw.gateway")},
        {QStringLiteral("gateway stop --force --json"), 0, QStringLiteral("result: stopped")},
        {QStringLiteral("gateway start --json"), 0, QStringLiteral("result: started")},
        {QStringLiteral("gateway uninstall"), 0, QStringLiteral("Removed supervised gateway service: ") + definition},
        {QStringLiteral("gateway uninstall --json"), 0, QStringLiteral("result: uninstalled")},
    };
    for (const Step &step : steps) {
        const ShellResult result = run(step.arguments);
        EXPECT_EQ(result.exitCode, step.exitCode) << step.arguments.toStdString() << "\n" << result.output.toStdString();
        QString shown = result.output;
        if (step.arguments.contains(QLatin1String("--json"))) {
            const QJsonObject answer = QJsonDocument::fromJson(result.output.toUtf8()).object();
            EXPECT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(step.exitCode == 0)) << step.arguments.toStdString();
            EXPECT_EQ(answer.value(QStringLiteral("action")), step.arguments.split(QLatin1Char(' ')).at(1));
            // Folds both JSON shapes into one prefixed text, so an error cannot pass for a result.
            shown = answer.contains(QStringLiteral("error"))
                ? QStringLiteral("error: ") + answer.value(QStringLiteral("error")).toString()
                : QStringLiteral("result: ") + answer.value(QStringLiteral("result")).toString();
        }
        // The table holds this command twice. The exit code picks the later one, which starts a
        // process; the first fails because nothing is installed.
        if (step.arguments == QLatin1String("gateway start --json") && step.exitCode == 0) {
            EXPECT_TRUE(waitForLog("listening", 2));
        }
        EXPECT_EQ(shown, step.output) << step.arguments.toStdString();
    }
    EXPECT_FALSE(QFile::exists(definition));
    EXPECT_EQ(record(), std::nullopt);

    // Everything else is the real tool's to run.
    for (const char *other : {"gateway status --json --require-rpc --timeout 5000 2>&1", "gateway run", "agents list",
                              "gateway", "gateway install-completions"})
        EXPECT_EQ(gateway.route(QString::fromLatin1(other), runtime), std::nullopt) << other;
}

// The offline backup stops the supervised gateway like a service, and after a failed backup starts
// it again.
TEST_F(SupervisedGatewayTest, OfflineBackupStopsTheGatewayAndStartsItAgainAfterAFailure)
{
    runJson(QStringLiteral("gateway install --force --json"));
    ASSERT_TRUE(waitForLog("listening"));
    const auto first = record();
    ASSERT_TRUE(first);
    runtime.serviceLabel = defaultLabel;
    QDir().mkpath(home.filePath(QStringLiteral("backups")));

    QStringList commands;
    // Stands in for the shell: lsof answers 1 with no output, as it does when it finds nothing,
    // and everything else fails with 2, the number expected in the error message. The lambda
    // refers to commands, which therefore has to outlive the maintenance object.
    OpenClawRuntimeMaintenance maintenance(home.path(), {}, [&](const QString &command) {
        commands.append(command);
        if (command.contains(QLatin1String("lsof")))
            return ShellResult{1, QString()};
        return ShellResult{2, QStringLiteral("scripted failure")};
    });
    // 1 << 50 bytes is one pebibyte, so the outcome does not hang on the free space of the machine
    // running the test.
    maintenance.freeBytes = [](const QString &) { return quint64(1) << 50; };
    // Stays empty if nothing is thrown, and the startsWith check then fails, so a backup that
    // unexpectedly succeeds is caught.
    QString failure;
    try {
        maintenance.offlineBackup(runtime, home.filePath(QStringLiteral("backups/state.tgz")));
    } catch (const MaintenanceError &error) {
        failure = error.message();
    }
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Back up migrated state failed (2)."))) << failure.toStdString();
    // Stopped for the backup, started again for the failure: a new gateway runs.
    const auto second = record();
    ASSERT_TRUE(second);
    // The same pid would mean that the gateway was not stopped for the backup.
    EXPECT_NE(second->pid, first->pid);
    EXPECT_TRUE(commands.filter(QStringLiteral("gateway start")).isEmpty()) << "the tool's own start cannot serve here";
}

} // namespace
