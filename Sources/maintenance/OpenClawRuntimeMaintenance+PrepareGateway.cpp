// Making the selected gateway ready before a chat request is handed to it. Nothing is sent,
// replayed or interrupted here: a running process is only waited for, a stopped service is
// started, and anything that needs a repair either hands over to the verified transaction (when the
// caller allows it) or refuses with a text that says no request was sent.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "engine/OpenClawConfigWriter.h"
#include "engine/SecretRedactor.h"
#include "maintenance/GatewayStartWatch.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawCommandLine.h"
#include "maintenance/OpenClawRecoveryDiagnostic.h"
#include "maintenance/OpenClawUpdateCheckpoint.h"
#include "maintenance/OpenClawUpdateResult.h"
#include "platform/FileSystem.h"

#include <QtCore/QJsonDocument>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

// Waits before each poll of a gateway that was started or is already starting; a gateway still
// starting after them is polled at the last wait until the health deadline.
constexpr double prepareGatewayPolls[] = {0, 1, 2, 3, 5, 5};

// The limit of one status, and how many more times a status that ran into it is asked before the
// preparation gives up waiting: a start of the tool on a busy machine takes a minute and more.
constexpr int prepareGatewayStatusSeconds = 150;
constexpr int prepareGatewaySlowStatusRetries = 1;

bool prepareGatewayTimedOut(const ShellResult &status)
{
    return status.exitCode == InstallerEngine::alarmExitCode;
}

const QString prepareGatewayNothingSent = QStringLiteral(" No request was sent.");

StepResult prepareGatewayStopped(const QString &message)
{
    return StepResult::fail(SecretRedactor::redactConfigText(
        QStringLiteral("Gateway recovery stopped: ") + message
        + QStringLiteral("\nNo chat request was replayed. Your configuration and project files were not reset.")));
}

// The freshly installed service is the runtime that was prepared: same package, Node, state,
// configuration and profile, and its port unless the runtime left the port open.
bool prepareGatewayBoundAsExpected(const OpenClawRuntimeInstallation &service, const OpenClawRuntimeInstallation &runtime)
{
    const QString defaultProfile = QStringLiteral("default");
    return OpenClawRuntimeMaintenance::sameInstallationLocations(service, runtime, true)
        && service.profile().value_or(defaultProfile) == runtime.profile().value_or(defaultProfile)
        && (!runtime.port || service.port == runtime.port);
}

// The start command failed: a non-zero exit, or an answer whose "ok" is false.
bool prepareGatewayStartFailed(const ShellResult &start)
{
    if (start.exitCode != 0)
        return true;
    const std::optional<QByteArray> data = InstallerEngine::firstJSONData(start.output);
    if (!data)
        return false;
    const QJsonDocument answer = QJsonDocument::fromJson(*data);
    return answer.isObject() && answer.object().value(QLatin1String("ok")) == QJsonValue(false);
}

} // namespace

StepResult OpenClawRuntimeMaintenance::prepareGateway(bool allowRuntimeUpdate)
{
    std::unique_lock<MaintenanceLock> held(lock(), std::try_to_lock);
    if (!held.owns_lock())
        return StepResult::fail(QStringLiteral("Another OpenClaw maintenance operation is running. No request was sent."));

    const auto handOver = [this](bool requiresOfflineBackup, bool repairConfiguration) {
        return updateUnlocked(requiresOfflineBackup, repairConfiguration, false);
    };

    OpenClawRuntimeInstallation runtime;
    try {
        runtime = installation();
    } catch (const MaintenanceError &error) {
        return prepareGatewayStopped(error.message());
    }

    if (OpenClawActivationBlock::isPresent(m_home, runtime)) {
        if (OpenClawActivationBlock::requiresManualRecovery(m_home, runtime))
            return StepResult::fail(QStringLiteral(
                "OpenClaw's last update left an unverified or unsafe runtime state. Automatic retry and Gateway "
                "activation are blocked. Preserve the existing recovery backup and inspect the native update result "
                "before manual recovery. No request was sent."));
        if (allowRuntimeUpdate)
            return handOver(false, false);
        return StepResult::fail(QStringLiteral("OpenClaw plugin repair is pending. Review Plugin Permissions, then use "
                                               "Repair Gateway to finish verification. No request was sent."));
    }
    if (OpenClawUpdateCheckpoint::load(m_home, runtime)) {
        if (allowRuntimeUpdate)
            return handOver(false, false);
        return StepResult::fail(
            QStringLiteral("OpenClaw post-update repair is pending. Use Repair Gateway to finish. No request was sent."));
    }

    // Only 2026.8.1 still reads legacy approvals files; a later release has migrated them itself.
    const bool legacyApprovalFiles =
        runtime.version() == QLatin1String("2026.8.1") && hasLegacyExecApprovalFiles(runtime);
    // A full status costs seconds of the tool's start; a gateway that answered moments ago is
    // taken at its word, and a request that then finds it down takes the chat's repair path.
    if (!legacyApprovalFiles && answeredHealthyRecently && answeredHealthyRecently())
        return StepResult::ok(QStringLiteral("Gateway RPC is healthy. No running task was interrupted or replayed."));

    // The gateway's own answer first: a ready gateway needs no status before a chat request, and
    // one that says it is starting is waited for. A repair the user asked for always checks.
    const auto probe = [this] { return probeGateway ? probeGateway() : GatewayProbe::Reading{}; };
    const GatewayProbe::Reading firstProbe = allowRuntimeUpdate ? GatewayProbe::Reading{} : probe();
    if (firstProbe.ready() && !legacyApprovalFiles)
        return StepResult::ok(QStringLiteral("Gateway RPC is healthy. No running task was interrupted or replayed."));
    const bool probeSaysStarting = firstProbe.state == GatewayProbe::State::Starting && !legacyApprovalFiles;

    ShellResult first;
    const QString statusCommand = bounded(runtime.command(OpenClawCommandLine::gatewayStatus()), prepareGatewayStatusSeconds);
    if (!probeSaysStarting) {
        // A slow status is waited for, with its progress shown; the line is short: the chat's
        // header shows it.
        const QString checking = QStringLiteral("Checking the Gateway used by this chat");
        report(checking + QStringLiteral("..."));
        first = runWithProgressPulse(statusCommand, checking);
    }
    // A status cut off by its limit is no answer, and a slow gateway is not a stopped one: the
    // gateway is asked itself, then its status again, before anything is validated, started or
    // repaired.
    for (int retry = 1; prepareGatewayTimedOut(first) && retry <= prepareGatewaySlowStatusRetries; ++retry) {
        if (probe().ready() && !legacyApprovalFiles)
            return StepResult::ok(QStringLiteral("Gateway RPC is healthy. No running task was interrupted or replayed."));
        const QString waiting = QStringLiteral("Waiting for a slow Gateway (%1 of %2)").arg(retry).arg(prepareGatewaySlowStatusRetries);
        report(waiting + QStringLiteral("..."));
        first = runWithProgressPulse(statusCommand, waiting);
    }
    if (prepareGatewayTimedOut(first) && !allowRuntimeUpdate)
        return StepResult::fail(
            QStringLiteral("The Gateway did not answer its status within %1 seconds. It may still be busy, so it was "
                           "neither checked further nor restarted. No request was sent.")
                .arg(prepareGatewayStatusSeconds * (prepareGatewaySlowStatusRetries + 1)));
    if (first.exitCode == 0 && InstallerEngine::gatewayIsHealthy(first.output) && !legacyApprovalFiles)
        return StepResult::ok(QStringLiteral("Gateway RPC is healthy. No running task was interrupted or replayed."));

    if (InstallerEngine::gatewayStatusTargetsOtherGateway(first.output))
        return prepareGatewayStopped(
            QStringLiteral("The CLI targets a different Gateway. Local service recovery was not attempted.\n")
            + first.output);
    if (const auto mismatch = OpenClawSchemaMismatch::detect(first.output)) {
        if (allowRuntimeUpdate)
            return handOver(true, false);
        return StepResult::fail(SecretRedactor::redactConfigText(
            mismatch->explanation() + prepareGatewayNothingSent
            + QStringLiteral(" Use Update OpenClaw to repair the runtime.")));
    }
    if (OpenClawRecoveryDiagnostic::hasLegacyExecApprovals(first.output) || legacyApprovalFiles) {
        if (allowRuntimeUpdate)
            return handOver(true, false);
        return StepResult::fail(QStringLiteral(
            "Legacy exec approvals exist and need migration. No request was sent. Use Repair Gateway to back up the "
            "state and migrate the existing permissions without resetting them."));
    }

    // A gateway that answers its probe as starting has read its configuration already.
    if (!probeSaysStarting) {
        const ShellResult validation = m_run(bounded(runtime.command(OpenClawCommandLine::configValidate()), 30));
        if (OpenClawRecoveryDiagnostic::hasInvalidConfiguration(validation.output))
            return configurationRecovery(runtime, validation.output, allowRuntimeUpdate);
    }

    const QMap<QString, quint64> baseline = startupLogSizes(runtime);
    const bool waiting = probeSaysStarting || InstallerEngine::gatewayProcessRunning(first.output);
    QString startOutput;
    if (waiting) {
        report(QStringLiteral("The Gateway process is running. Waiting for RPC without restarting it..."));
    } else {
        if (!runtime.serviceLabel) {
            if (!allowRuntimeUpdate)
                return prepareGatewayStopped(
                    QStringLiteral("The Gateway service is missing. Use Repair Gateway to install it.\n") + first.output);
            report(QStringLiteral("Installing the Gateway service from the selected runtime..."));
            try {
                checkedOutput(gatewayServiceCommand(runtime, OpenClawCommandLine::gatewayInstall(), 90),
                              QStringLiteral("Install Gateway service"));
                const std::optional<OpenClawRuntimeInstallation> service =
                    OpenClawRuntimeInstallation::managed(m_home, runtime.applying(m_environment));
                if (!service || !prepareGatewayBoundAsExpected(*service, runtime))
                    return prepareGatewayStopped(QStringLiteral("The Gateway service did not bind to the expected installation."));
                runtime = *service;
            } catch (const MaintenanceError &error) {
                return prepareGatewayStopped(error.message());
            }
        }

        report(QStringLiteral("Starting the existing Gateway service..."));
        const ShellResult start = gatewayServiceCommand(runtime, OpenClawCommandLine::gatewayStart(), 45);
        startOutput = start.output;
        if (prepareGatewayStartFailed(start)) {
            if (const auto mismatch = OpenClawSchemaMismatch::detect(start.output)) {
                if (allowRuntimeUpdate)
                    return handOver(true, false);
                return StepResult::fail(
                    SecretRedactor::redactConfigText(mismatch->explanation() + prepareGatewayNothingSent));
            }
            if (OpenClawRecoveryDiagnostic::hasInvalidConfiguration(start.output))
                return configurationRecovery(runtime, start.output, allowRuntimeUpdate);
            if (OpenClawRecoveryDiagnostic::needsAmbientAgentOwner(start.output))
                return ambientAgentOwnerRecovery(runtime, allowRuntimeUpdate);
            if (allowRuntimeUpdate && supportsPostCoreRepair(runtime.version())
                && OpenClawUpdateResult::needsPluginApproval(start.output))
                return handOver(false, false);
            return prepareGatewayStopped(QStringLiteral("Gateway start failed (") + QString::number(start.exitCode)
                                         + QStringLiteral(").\n") + start.output + QLatin1Char('\n')
                                         + gatewayFailureDetails(runtime, first.output));
        }
    }

    // Two healthy polls in a row: a gateway that is still starting can answer once and then fail.
    // Past the scheduled polls, a gateway that is still starting (GatewayStartWatch: its process
    // runs, its logs show no failed start, it wrote a new start-up line lately) is polled on rather
    // than reported as broken while it loads its plugins on a busy machine. The warnings of a
    // healthy start (a catalogue it cannot fetch offline) do not end the wait.
    GatewayStartWatch watch(startupLogPaths(runtime, m_home), baseline, clock(), gatewayHealthDeadlineSeconds,
                            gatewayStartBoundSeconds);
    const double lastPause = std::end(prepareGatewayPolls)[-1];
    bool previousHealthy = false;
    QString lastStatus;
    // Polls past the scheduled ones that are owed to a status that ran out of its time.
    int slowPolls = 0;
    bool lastTimedOut = false;
    for (std::size_t poll = 0;; ++poll) {
        const bool scheduled = poll < std::size(prepareGatewayPolls);
        const bool slow = !scheduled && lastTimedOut && slowPolls < prepareGatewaySlowStatusRetries;
        if (!scheduled && !watch.stillStarting(clock()) && !slow)
            break;
        if (slow)
            ++slowPolls;
        wait(scheduled ? prepareGatewayPolls[poll] : std::clamp(watch.deadline() - clock(), 0.0, lastPause));
        // The gateway's readiness answer ends the wait; one that says it is still starting needs no
        // status (which costs a start of the tool on the processors the gateway needs).
        const GatewayProbe::Reading reading = probe();
        if (reading.ready())
            return StepResult::ok(QStringLiteral(
                "Gateway service is running and answered its readiness check. No chat request was replayed."));
        const bool starting = reading.state == GatewayProbe::State::Starting;
        const ShellResult status = starting
            ? ShellResult{}
            : m_run(bounded(runtime.command(OpenClawCommandLine::gatewayStatus()), prepareGatewayStatusSeconds));
        lastTimedOut = prepareGatewayTimedOut(status);
        if (lastTimedOut)
            report(QStringLiteral("Waiting for a slow Gateway..."));
        lastStatus = status.output;
        const QString evidence = startupLogEvidence(runtime, baseline);
        const QString text = status.output + QLatin1Char('\n') + evidence;
        if (const auto mismatch = OpenClawSchemaMismatch::detect(text)) {
            if (allowRuntimeUpdate)
                return handOver(true, false);
            return StepResult::fail(SecretRedactor::redactConfigText(mismatch->explanation() + prepareGatewayNothingSent));
        }
        if (OpenClawRecoveryDiagnostic::hasInvalidConfiguration(text))
            return configurationRecovery(runtime, text, allowRuntimeUpdate);
        if (OpenClawRecoveryDiagnostic::needsAmbientAgentOwner(text))
            return ambientAgentOwnerRecovery(runtime, allowRuntimeUpdate);
        const bool healthy = !starting && status.exitCode == 0 && InstallerEngine::gatewayIsHealthy(status.output);
        if (healthy && previousHealthy)
            return StepResult::ok(QStringLiteral(
                "Gateway service is running and RPC passed two health checks. No chat request was replayed."));
        // A status cut off by its limit says nothing either way: it neither breaks nor makes a pair.
        if (!lastTimedOut && !starting)
            previousHealthy = healthy;
        watch.observe(status.output, evidence, clock());
        if (poll + 1 >= std::size(prepareGatewayPolls) && watch.stillStarting(clock()))
            if (const QString waitingFor = watch.newWaiting(); !waitingFor.isEmpty())
                report(waitingFor);
    }
    return prepareGatewayStopped((waiting ? QStringLiteral("The running process was left untouched.")
                                          : QStringLiteral("The service start did not restore RPC health."))
                                 + QLatin1Char('\n') + startOutput + QLatin1Char('\n')
                                 + gatewayFailureDetails(runtime, lastStatus));
}

StepResult OpenClawRuntimeMaintenance::configurationRecovery(const OpenClawRuntimeInstallation &runtime,
                                                             const QString &evidence, bool allowed)
{
    if (!allowed)
        return StepResult::fail(SecretRedactor::redactConfigText(
            QStringLiteral("OpenClaw config is invalid for runtime ") + runtime.version().value_or(QStringLiteral("unknown"))
            + QStringLiteral(". No request was sent. Use Repair Gateway to back up the state and run current "
                             "configuration migrations.\n")
            + evidence));
    report(QStringLiteral("Configuration blocks startup. Preparing backup-first runtime and configuration repair..."));
    return updateUnlocked(true, true, false);
}

StepResult OpenClawRuntimeMaintenance::ambientAgentOwnerRecovery(const OpenClawRuntimeInstallation &runtime, bool allowed)
{
    if (!allowed)
        return StepResult::fail(QStringLiteral(
            "OpenClaw cannot start because multiple agents have no explicit system owner (AgentSelectionRequiredError). "
            "No request was sent. Use Repair Gateway to assign Quillmere's main agent without resetting the fleet."));
    const auto bytes = platform::FileSystem::readRegularFile(runtime.config, OpenClawConfigWriter::largestFile);
    const QJsonDocument configuration = bytes ? QJsonDocument::fromJson(*bytes) : QJsonDocument();
    if (!configuration.isObject() || !missingAmbientAgentOwner(configuration.object()))
        return StepResult::fail(QStringLiteral(
            "OpenClaw cannot start because multiple agents have no explicit system owner (AgentSelectionRequiredError). "
            "Quillmere could not safely choose an owner because this profile has no unambiguous main agent. No "
            "configuration was changed and no request was replayed."));
    report(QStringLiteral("Gateway startup needs an explicit system-agent owner. Preparing a scoped configuration "
                          "repair..."));
    return updateUnlocked(false, false, false);
}
