// Doctor repair, connection repair and update through the engine's verified maintenance, which
// takes the maintenance lock itself and refuses at once when it is held.
#include "commandcenter/CommandCenterViewModel.h"

namespace {

using LogLevel = CommandCenterViewModel::LogLevel;

} // namespace

void CommandCenterViewModel::runDoctor()
{
    addLog(LogLevel::Command, QStringLiteral("Running verified Doctor repair..."));
    onWorker([calls = engineCalls()] { return calls.doctorRepair(); },
             [this](const StepResult &result) {
                 addLog(result.state == InstallState::Ok ? LogLevel::Success : LogLevel::Error, result.message);
                 checkGatewayStatus({});
             });
}

void CommandCenterViewModel::repairOpenClawConnection()
{
    addLog(LogLevel::Command, QStringLiteral("Repairing OpenClaw connection..."));
    addLog(LogLevel::Info,
           QStringLiteral("Quillmere will identify the installed Gateway, create and verify an offline "
                          "backup, run OpenClaw's migrations, then require version and RPC health proof."));
    runVerifiedOpenClawMaintenance(QStringLiteral("Repair completed and the Gateway passed version and RPC checks."),
                                   true);
}

void CommandCenterViewModel::updateOpenClaw()
{
    addLog(LogLevel::Command, QStringLiteral("Updating OpenClaw..."));
    addLog(LogLevel::Info,
           QStringLiteral("Update is backup-first and remains bound to the installed Gateway runtime, "
                          "profile, state directory, configuration and port."));
    runVerifiedOpenClawMaintenance(
        QStringLiteral("OpenClaw updated; the loaded Gateway version and RPC health were verified."), false);
}

void CommandCenterViewModel::runVerifiedOpenClawMaintenance(const QString &successMessage, bool openDashboardOnSuccess)
{
    // Progress lines come from the worker (and the readers of its commands) while it runs; each is
    // posted here, ahead of the answer, which is posted only when the transaction has returned.
    const InstallerEngine::Progress report = [this, post = poster()](const QString &line) {
        post([this, line] { addLog(LogLevel::Info, line); });
    };
    onWorker([calls = engineCalls(), report] { return calls.verifiedUpdate(report); },
             [this, successMessage, openDashboardOnSuccess](const StepResult &result) {
                 // The screen shows the gateway's real state afterwards, also after a failed run.
                 syncTokenFromConfig([this, result, successMessage, openDashboardOnSuccess] {
                     checkGatewayStatus([this, result, successMessage, openDashboardOnSuccess] {
                         refreshSystemInfo([this, result, successMessage, openDashboardOnSuccess] {
                             if (result.state == InstallState::Ok) {
                                 addLog(LogLevel::Success, successMessage);
                                 if (openDashboardOnSuccess)
                                     openDashboard();
                             } else if (result.state == InstallState::Skip) {
                                 addLog(LogLevel::Warning, result.message);
                             } else {
                                 addLog(LogLevel::Error, result.message);
                             }
                         });
                     });
                 });
             });
}
