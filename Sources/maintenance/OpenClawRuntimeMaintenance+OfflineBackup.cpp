/*
 * Makes a backup of OpenClaw's state while nothing has its data files open. Paths and free space
 * are checked first, while the gateway may still run; then a loaded service is stopped, open files
 * are waited for and the archive is created. A failure after the stop leads to an attempt to start
 * the service again. Each service question is answered by the manager in use: launchd, systemd or
 * Quillmere's own supervisor.
 */
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "engine/GatewayStatusService.h"
#include "engine/OpenClawStateInspection.h"
#include "engine/SupervisedGateway.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawCommandLine.h"
#include "maintenance/OpenClawOfflineBackup.h"
#include "platform/GatewayServiceManager.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"
#include "recovery/OpenClawStorageRecovery.h"

#include <QtCore/QFileInfo>

#include <unistd.h>

namespace {

using platform::GatewayServiceManager;
using platform::GatewayServiceManagerKind;

// Counts the first look as well: up to four repeats follow, one second apart.
constexpr int kOfflineBackupOpenFileChecks = 5;
constexpr int kOfflineBackupOwnersShown = 8;

QString systemdGatewayUnit(const QString &label)
{
    return platform::shellQuote(GatewayServiceManager::definitionFileName(GatewayServiceManagerKind::Systemd, label));
}

// Lists at most eight handles to keep the message readable. With 11 owners it shows eight lines
// and then "And 3 more open file handles."
QString openDataFilesMessage(const QList<OpenClawStateInspection::Owner> &owners)
{
    QStringList lines;
    for (const auto &owner : owners.mid(0, kOfflineBackupOwnersShown))
        lines.append(owner.command + QStringLiteral(" (PID ") + QString::number(owner.pid) + QStringLiteral("), FD ")
                     + owner.descriptor + QStringLiteral(": ") + owner.path);
    QString message = QStringLiteral("OpenClaw data files are still open. Close the listed app or stop its task, then "
                                     "retry. No process was killed and no runtime was replaced.\n")
        + lines.join(QLatin1Char('\n'));
    if (owners.size() > kOfflineBackupOwnersShown)
        message += QStringLiteral("\nAnd ") + QString::number(owners.size() - kOfflineBackupOwnersShown)
            + QStringLiteral(" more open file handles.");
    return message;
}

} // namespace

// Answers true or false only when the service manager clearly said so and throws otherwise. A
// wrong "not loaded" would make offlineBackup skip the stop and, after a failure, the restart.
bool OpenClawRuntimeMaintenance::gatewayServiceLoaded(const QString &label) const
{
    const QString unconfirmed = QStringLiteral("Could not confirm the Gateway service state.\n");
    switch (GatewayServiceManager::current()) {
    case GatewayServiceManagerKind::Launchd: {
        // The error stream is joined to the output because the text that tells an unknown service
        // from another failure is searched for there.
        const ShellResult printed = m_run(platform::shellQuote(platform::ToolPaths::path(platform::Tool::Launchctl))
                                          + QStringLiteral(" print ") + platform::shellQuote(GatewayServiceManager::launchdServiceTarget(label))
                                          + QStringLiteral(" 2>&1"));
        if (printed.exitCode == 0)
            return true;
        if (printed.output.contains(QLatin1String("Could not find service")))
            return false;
        throw MaintenanceError(unconfirmed + printed.output);
    }
    case GatewayServiceManagerKind::Systemd: {
        // is-active answers "inactive" (or "failed") for a unit that is not running or not known;
        // anything else, a bus that cannot be reached above all, tells nothing.
        const ShellResult active = m_run(QStringLiteral("systemctl --user is-active ") + systemdGatewayUnit(label)
                                         + QStringLiteral(" 2>&1"));
        const QString answer = active.output.trimmed();
        if (active.exitCode == 0 && answer == QLatin1String("active"))
            return true;
        // Exit code and word must agree. An empty answer or a connection error matches neither
        // branch and throws.
        if (active.exitCode != 0 && (answer == QLatin1String("inactive") || answer == QLatin1String("failed")))
            return false;
        throw MaintenanceError(unconfirmed + active.output);
    }
    case GatewayServiceManagerKind::Supervised:
        return SupervisedGateway(m_home, m_environment).running().has_value();
    }
    throw MaintenanceError(unconfirmed);
}

void OpenClawRuntimeMaintenance::stopGatewayService(const OpenClawRuntimeInstallation &runtime, const QString &label) const
{
    const GatewayStatusService::Change change(true, GatewayStatusService::Intent::Stop);
    const QString stage = QStringLiteral("Stop incompatible Gateway");
    switch (GatewayServiceManager::current()) {
    case GatewayServiceManagerKind::Launchd:
        checked(platform::shellQuote(platform::ToolPaths::path(platform::Tool::Launchctl)) + QStringLiteral(" bootout ")
                    + platform::shellQuote(GatewayServiceManager::launchdServiceTarget(label)),
                stage);
        return;
    case GatewayServiceManagerKind::Systemd:
        checked(*GatewayServiceManager::unloadCommand(GatewayServiceManagerKind::Systemd, label), stage);
        return;
    case GatewayServiceManagerKind::Supervised: {
        // No answer from the supervisor counts as a failure with exit code 1, so the backup cannot
        // go on with a gateway that was not stopped.
        const auto stopped = SupervisedGateway(m_home, m_environment).route(OpenClawCommandLine::gatewayStop(), runtime);
        if (!stopped || stopped->exitCode != 0)
            throw MaintenanceError(QStringLiteral("%1 failed (%2).\n").arg(stage).arg(stopped ? stopped->exitCode : 1)
                                   + (stopped ? stopped->output : QString()));
        return;
    }
    }
}

// Returns whether a loaded gateway was stopped. After a successful backup it stays stopped, so
// starting it again is left to the caller.
bool OpenClawRuntimeMaintenance::offlineBackup(const OpenClawRuntimeInstallation &runtime, const QString &archive) const
{
    if (!runtime.serviceLabel)
        throw MaintenanceError(QStringLiteral("Offline database recovery requires an identified Gateway service. No data was changed."));
    const QString state = OpenClawRuntimeInstallation::canonicalPath(runtime.state);
    // The slash makes this a test for a path inside the directory: with the state in
    // /home/u/.openclaw, the path /home/u/.openclaw-old/a does not match.
    const QString inside = state + QLatin1Char('/');
    // The configuration must lie inside the state directory to be covered by its backup, and the
    // archive outside it, or the backup would be written into the very directory it copies.
    if (!OpenClawRuntimeInstallation::canonicalPath(runtime.config).startsWith(inside)
        || QFileInfo(archive).absoluteFilePath().startsWith(inside) || !QFileInfo::exists(state))
        throw MaintenanceError(QStringLiteral("The custom state/config paths need a separate verified backup. Automatic recovery stopped."));

    report(QStringLiteral("Checking space for the offline backup before stopping the Gateway..."));
    // Done before the stop, so that a full disk ends the attempt with the gateway still running.
    const OpenClawOfflineBackup::Inventory items = OpenClawOfflineBackup::inventory(runtime.state);
    OpenClawStorageRecovery::requireSpace(QFileInfo(archive).absolutePath(), items.requiredFreeBytes(),
                                          freeBytes ? freeBytes : OpenClawOfflineBackup::availableBytes);

    // Remembered because a gateway that was not loaded before must not be started by the
    // compensation below.
    const bool loaded = gatewayServiceLoaded(*runtime.serviceLabel);
    if (loaded)
        stopGatewayService(runtime, *runtime.serviceLabel);

    try {
        report(QStringLiteral("Checking for processes with open OpenClaw data files..."));
        const QString lsof = OpenClawStateInspection::command(state);
        ShellResult listed = m_run(lsof);
        OpenClawStateInspection inspection = OpenClawStateInspection::parse(listed.exitCode, listed.output);
        // Only a busy answer is worth waiting for, as a stopping process may still be closing its
        // files. A failed inspection leaves the loop at once and is reported below.
        for (int check = 1; check < kOfflineBackupOpenFileChecks && inspection.isBusy(); ++check) {
            wait(1.0);
            listed = m_run(lsof);
            inspection = OpenClawStateInspection::parse(listed.exitCode, listed.output);
        }
        if (inspection.isBusy())
            throw MaintenanceError(openDataFilesMessage(inspection.owners()));
        if (inspection.isFailed())
            throw MaintenanceError(QStringLiteral("Quillmere could not verify whether OpenClaw data files are in use. This "
                                                  "does not confirm a database lock. Backup and update stopped.\n")
                                   + inspection.message());

        OpenClawOfflineBackup::create(
            state, archive,
            [this](const QString &command) {
                return runWithProgressPulse(command, QStringLiteral("Offline recovery backup is still running"));
            },
            [this](const QString &line) { report(line); });
    } catch (const MaintenanceError &failure) {
        if (loaded && !OpenClawActivationBlock::isPresent(m_home, runtime))
            compensateOfflineBackup(runtime, failure);
        throw;
    }
    return loaded;
}

// Starts the gateway again after a failed backup and never returns normally. If its health is
// verified, the backup's own failure is thrown unchanged; if not, the error joins that failure
// with the output of start and status.
void OpenClawRuntimeMaintenance::compensateOfflineBackup(const OpenClawRuntimeInstallation &runtime,
                                                         const MaintenanceError &failure) const
{
    report(QStringLiteral("Offline backup failed after stopping the Gateway. Restoring and verifying the previous service..."));
    const ShellResult started = gatewayServiceCommand(runtime, OpenClawCommandLine::gatewayStart(), 90);

    // Stands in the final message when the start itself failed, since no status is asked for then.
    QString statusText = QStringLiteral("Gateway start failed before RPC verification.");
    if (started.exitCode == 0) {
        const ShellResult status = m_run(bounded(runtime.command(OpenClawCommandLine::gatewayStatus()), 30));
        // A successful start command is not enough: the status command must also succeed and its
        // text must describe a healthy gateway.
        if (status.exitCode == 0 && InstallerEngine::gatewayIsHealthy(status.output)) {
            report(QStringLiteral("The previous Gateway service was restored and RPC health was verified."));
            throw failure;
        }
        statusText = status.output;
    }
    throw MaintenanceError(failure.message()
                           + QStringLiteral("\nThe previously loaded Gateway was stopped for the backup and could not be "
                                            "restored with verified RPC health.\nStart: ")
                           + started.output + QStringLiteral("\nStatus: ") + statusText);
}
