// The repair entry points: thin front doors to runtime maintenance. Each builds a fresh maintenance
// object for its one call, decides from cheap checks whether the verified transaction is needed, and
// takes the maintenance lock only around that transaction.
#include "engine/InstallerEngine.h"

#include "engine/GatewayProbe.h"
#include "engine/GatewayStatusService.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/SecretRedactor.h"
#include "maintenance/GatewayStartWatch.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/OpenClawSchemaMismatch.h"
#include "platform/Environment.h"
#include "platform/Paths.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

const QString repairStatusArguments = QStringLiteral("gateway status --json --require-rpc --timeout 5000 2>&1");
constexpr int repairVerificationAttempts = 8;
// One status's limit: a start of the tool on a busy machine takes a minute and more.
constexpr int repairStatusSeconds = 150;
// Between two checks of a gateway still starting past the scheduled ones.
constexpr double repairStartingPause = 5;

// The installed release, or none when the runtime cannot be resolved or its version read.
std::optional<QString> repairRuntimeVersion(const OpenClawRuntimeMaintenance &maintenance)
{
    try {
        return maintenance.installation().version();
    } catch (const MaintenanceError &) {
        return std::nullopt;
    }
}

} // namespace

OpenClawRuntimeMaintenance InstallerEngine::repairMaintenance(const Progress &report, bool streamDiagnostics) const
{
    const Progress diagnostics = streamDiagnostics ? report : Progress();
    OpenClawRuntimeMaintenance maintenance(
        platform::Paths::home(), platform::currentEnvironment(),
        [this, diagnostics](const QString &line) { return runShell(line, true, true, diagnostics); }, report,
        [this](double seconds) { repairWait(seconds); });
    if (m_repairTransactions.clock)
        maintenance.clock = m_repairTransactions.clock;
    return maintenance;
}

void InstallerEngine::repairWait(double seconds) const
{
    if (m_repairTransactions.wait) {
        m_repairTransactions.wait(seconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

StepResult InstallerEngine::runRepairUpdate(OpenClawRuntimeMaintenance &maintenance, bool forceCurrentRelease) const
{
    // One try, never a wait: a second maintenance operation must not queue behind a transaction
    // that may run for many minutes. The guard releases the lock on every way out.
    std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock(), std::try_to_lock);
    if (!held.owns_lock())
        return StepResult::fail(QStringLiteral("Another OpenClaw maintenance operation is running."));
    if (m_repairTransactions.update)
        return m_repairTransactions.update(maintenance, forceCurrentRelease);
    return maintenance.updateUnlocked(false, false, forceCurrentRelease);
}

StepResult InstallerEngine::runRepairPreparation(OpenClawRuntimeMaintenance &maintenance, bool allowRuntimeUpdate) const
{
    // The preparation takes the maintenance lock itself; holding it here would make it refuse.
    if (m_repairTransactions.prepare)
        return m_repairTransactions.prepare(maintenance, allowRuntimeUpdate);
    return maintenance.prepareGateway(allowRuntimeUpdate);
}

StepResult InstallerEngine::runDoctorRepair() const
{
    OpenClawRuntimeMaintenance maintenance = repairMaintenance();
    // Cheapest first; the first that answers yes decides.
    if (maintenance.hasPendingUpdate() || maintenance.schemaMismatch() || maintenance.configurationNeedsRepair()
        || maintenance.execApprovalsNeedMigration())
        return runRepairUpdate(maintenance, false);
    if (OpenClawRuntimeMaintenance::supportsPostCoreRepair(repairRuntimeVersion(maintenance)))
        return runRepairUpdate(maintenance, true);

    // Older or unreadable runtimes: OpenClaw's own doctor, without the lock.
    const ShellResult doctor = gatewayCLI(QStringLiteral("doctor --fix --yes --non-interactive 2>&1"), 300);
    if (doctor.exitCode != 0)
        return StepResult::fail(SecretRedactor::redactConfigText(doctor.output));
    return StepResult::ok(QStringLiteral("Doctor repair completed"));
}

StepResult InstallerEngine::updateOpenClawIfInstalled(const Progress &report) const
{
    if (!hasCommand(QStringLiteral("openclaw")))
        return StepResult::skip(QStringLiteral("OpenClaw not installed"));
    const StepResult node = installNodeIfNeeded();
    if (node.state == InstallState::Fail)
        return StepResult::fail(QStringLiteral("Node setup failed before OpenClaw update.\n") + node.message);
    OpenClawRuntimeMaintenance maintenance = repairMaintenance(report, true);
    return runRepairUpdate(maintenance, false);
}

StepResult InstallerEngine::prepareChatGateway(bool allowRuntimeUpdate, const Progress &report) const
{
    OpenClawRuntimeMaintenance maintenance = repairMaintenance(report);
    GatewayStatusService &statuses = GatewayStatusService::shared();
    const QString gateway = GatewayStatusService::currentKey();
    // A turn right after a healthy answer (a status, or the last turn) is sent at once; a repair
    // asked for by the user always checks.
    bool takenAtItsWord = false;
    if (!allowRuntimeUpdate)
        maintenance.answeredHealthyRecently = [&statuses, &takenAtItsWord, gateway] {
            return takenAtItsWord = statuses.recentlyHealthy(gateway);
        };
    const auto askedAt = GatewayStatusService::Clock::now();
    const StepResult prepared = runRepairPreparation(maintenance, allowRuntimeUpdate);
    // Only a preparation that checked is a new answer.
    if (prepared.state == InstallState::Ok && !takenAtItsWord)
        statuses.noteTurn(gateway, askedAt, true);
    return prepared;
}

StepResult InstallerEngine::quickRepairOpenClawGateway(OpenClawRuntimeMaintenance *given) const
{
    std::optional<OpenClawRuntimeMaintenance> built;
    if (!given)
        built.emplace(repairMaintenance());
    OpenClawRuntimeMaintenance &maintenance = given ? *given : *built;

    const StepResult prepared = runRepairPreparation(maintenance, false);
    if (prepared.state != InstallState::Fail)
        return prepared;
    // A CLI bound to another gateway is not ours to repair locally.
    if (prepared.message.contains(QLatin1String("CLI targets a different Gateway")))
        return prepared;

    // Appended start-up logs quote old lines: only the failure itself decides.
    const QString head = OpenClawRuntimeMaintenance::primarySection(prepared.message);
    if (OpenClawSchemaMismatch::detect(head) || maintenance.schemaMismatch())
        return runRepairUpdate(maintenance, false);

    OpenClawRuntimeInstallation runtime;
    try {
        runtime = maintenance.installation();
    } catch (const MaintenanceError &) {
        return prepared;
    }
    if (!runtime.serviceLabel
        && head.startsWith(QLatin1String("Gateway recovery stopped: The Gateway service is missing.")))
        return runRepairPreparation(maintenance, true);
    if (!OpenClawRuntimeMaintenance::supportsPostCoreRepair(runtime.version()))
        return prepared;
    return runRepairUpdate(maintenance, true);
}

QString InstallerEngine::gatewayConnectionDiagnostic() const
{
    return repairMaintenance().gatewayDiagnostic();
}

StepResult InstallerEngine::verifyOpenClawSetup() const
{
    return verifyGateway(nullptr);
}

StepResult InstallerEngine::verifyStartedGateway() const
{
    // The logs' sizes now: what the gateway writes from here on shows whether it is still at work.
    // Without a runtime to find them, its status alone says whether its process runs.
    const OpenClawRuntimeMaintenance maintenance = repairMaintenance();
    std::optional<OpenClawRuntimeInstallation> runtime;
    try {
        runtime = maintenance.installation();
    } catch (const MaintenanceError &) {
    }
    const QMap<QString, quint64> baseline = runtime ? maintenance.startupLogSizes(*runtime) : QMap<QString, quint64>();
    GatewayStartWatch watch(runtime ? OpenClawRuntimeMaintenance::startupLogPaths(*runtime, maintenance.home())
                                    : QStringList(),
                            baseline, maintenance.clock(), OpenClawRuntimeMaintenance::gatewayHealthDeadlineSeconds,
                            OpenClawRuntimeMaintenance::gatewayStartBoundSeconds);
    return verifyGateway([&](const QString &status) {
        const double now = maintenance.clock();
        watch.observe(status, runtime ? maintenance.startupLogEvidence(*runtime, baseline) : QString(), now);
        return watch.stillStarting(now) ? std::optional<double>(watch.deadline() - now) : std::nullopt;
    });
}

StepResult InstallerEngine::verifyGateway(const std::function<std::optional<double>(const QString &)> &stillStarting) const
{
    const ShellResult version = gatewayCLI(QStringLiteral("--version"), 25);
    if (version.exitCode != 0)
        return StepResult::fail(QStringLiteral("OpenClaw CLI check failed: ")
                                + SecretRedactor::redactConfigText(version.output));

    ShellResult status;
    for (int attempt = 1;; ++attempt) {
        // The gateway's own readiness answer verifies it without a start of the tool; one that
        // says it is still starting is waited for without a status either.
        const GatewayProbe::Reading reading = GatewayProbe::shared().freshRead();
        if (reading.ready())
            return StepResult::ok(QStringLiteral("OpenClaw ready (") + version.output.section(QLatin1Char('\n'), 0, 0)
                                  + QStringLiteral("); gateway RPC healthy"));
        status = reading.state == GatewayProbe::State::Starting ? ShellResult{}
                                                                 : gatewayCLI(repairStatusArguments, repairStatusSeconds);
        // A newer database never heals by waiting.
        if (const auto mismatch = OpenClawSchemaMismatch::detect(status.output))
            return StepResult::fail(mismatch->explanation());
        if (status.exitCode == 0 && gatewayIsHealthy(status.output))
            return StepResult::ok(QStringLiteral("OpenClaw ready (") + version.output.section(QLatin1Char('\n'), 0, 0)
                                  + QStringLiteral("); gateway RPC healthy"));
        const std::optional<double> left = stillStarting ? stillStarting(status.output) : std::nullopt;
        if (attempt < repairVerificationAttempts)
            repairWait(1);
        else if (left)
            repairWait(std::min(*left, repairStartingPause));
        else
            break;
    }
    return StepResult::fail(gatewayStatusSummary(status.output));
}
