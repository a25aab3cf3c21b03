// The repair entry points: thin front doors to runtime maintenance, each with a fresh maintenance
// object for its one call.
#include "engine/InstallerEngine.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/Environment.h"
#include "platform/Paths.h"

#include <chrono>
#include <thread>

OpenClawRuntimeMaintenance InstallerEngine::repairMaintenance(const Progress &report, bool streamDiagnostics) const
{
    Progress diagnostics = streamDiagnostics ? report : Progress();
    OpenClawRuntimeMaintenance maintenance(
        platform::Paths::home(), platform::currentEnvironment(),
        [this, diagnostics](const QString &line) { return runShell(line, true, true, diagnostics); }, report,
        [this](double seconds) { repairWait(seconds); });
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
    if (m_repairTransactions.update)
        return m_repairTransactions.update(maintenance, forceCurrentRelease);
    return maintenance.updateUnlocked(false, false, forceCurrentRelease);
}

StepResult InstallerEngine::runRepairPreparation(OpenClawRuntimeMaintenance &maintenance, bool allowRuntimeUpdate) const
{
    if (m_repairTransactions.prepare)
        return m_repairTransactions.prepare(maintenance, allowRuntimeUpdate);
    return maintenance.prepareGateway(allowRuntimeUpdate);
}

StepResult InstallerEngine::runDoctorRepair() const { return StepResult::fail(QStringLiteral("Not built yet")); }
StepResult InstallerEngine::updateOpenClawIfInstalled(const Progress &) const { return StepResult::fail(QStringLiteral("Not built yet")); }
StepResult InstallerEngine::prepareChatGateway(bool, const Progress &) const { return StepResult::fail(QStringLiteral("Not built yet")); }
StepResult InstallerEngine::quickRepairOpenClawGateway(OpenClawRuntimeMaintenance *) const { return StepResult::fail(QStringLiteral("Not built yet")); }
QString InstallerEngine::gatewayConnectionDiagnostic() const { return QStringLiteral("Not built yet"); }
StepResult InstallerEngine::verifyOpenClawSetup() const { return StepResult::fail(QStringLiteral("Not built yet")); }
StepResult InstallerEngine::finalizeOpenClawRuntime() const { return StepResult::fail(QStringLiteral("Not built yet")); }
StepResult InstallerEngine::recoverOpenClawRuntime(const QString &, bool, bool) const { return StepResult::fail(QStringLiteral("Not built yet")); }
