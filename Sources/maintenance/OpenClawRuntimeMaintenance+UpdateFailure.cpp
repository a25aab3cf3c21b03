// The update transaction's ways out when something failed: an activation block where the result
// cannot be verified, and one failure report that first tries to put the gateway service back
// where nothing forbids it.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "engine/SecretRedactor.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawCommandLine.h"
#include "platform/UserCharacters.h"
#include "recovery/OpenClawStorageRecovery.h"

namespace {

// Length limits for tool output quoted in failure messages. The last part of an output is kept:
// 1000 characters for each of the three outputs in the compensation report, 800 for each of the
// two in the stop note.
constexpr int updateFailureExcerpt = 1000;
constexpr int updateFailureStopExcerpt = 800;

} // namespace

// Builds the error and returns it; the caller has to throw it. The false given to MaintenanceError
// is what updateFailureReport later reads as "no service recovery", so a result that could not be
// verified is not followed by a reinstall and restart.
MaintenanceError OpenClawRuntimeMaintenance::unverifiedNativeUpdate(const OpenClawRuntimeInstallation &runtime,
                                                                    const QString &message, const QString &reason) const
{
    try {
        OpenClawActivationBlock::save(m_home, runtime, reason);
    } catch (const MaintenanceError &error) {
        // When the block cannot be saved, both messages are kept and the flag stays false. The
        // flag then does the work alone, because updateFailureReport would find no saved block to
        // hold it back.
        return MaintenanceError(message
                                    + QStringLiteral("\nAutomatic Gateway activation was not verified, and its activation "
                                                     "block could not be saved: ")
                                    + error.message(),
                                false);
    }
    return MaintenanceError(message + QStringLiteral("\nAutomatic Gateway activation is blocked until its update result "
                                                     "can be verified."),
                            false);
}

MaintenanceError OpenClawRuntimeMaintenance::unverifiedAfterGatewayAction(const OpenClawRuntimeInstallation &runtime,
                                                                          const QString &message) const
{
    // The gateway may be running something unverified: it is stopped before the block is written.
    const ShellResult stop = gatewayServiceCommand(runtime, OpenClawCommandLine::gatewayStop(), 90);
    // The status is asked even when the stop command failed, as its output is needed for the
    // decision and for the note.
    const ShellResult status = m_run(bounded(runtime.command(OpenClawCommandLine::gatewayStatusWithoutProbe()), 25));
    // Both answers must agree. A stop that exits with 0 while the status does not show a stopped
    // gateway still gives the "could not be confirmed" note. The outcome changes only the wording:
    // the activation block is attempted either way.
    const QString note = stop.exitCode == 0 && InstallerEngine::gatewayIsStopped(status.output)
        ? QStringLiteral("The selected Gateway was stopped after this failure.")
        : QStringLiteral("The selected Gateway could not be confirmed stopped; inspect its process before recovery. Stop: ")
            + platform::UserCharacters::last(stop.output, updateFailureStopExcerpt) + QStringLiteral(" Status: ")
            + platform::UserCharacters::last(status.output, updateFailureStopExcerpt);
    return unverifiedNativeUpdate(runtime, message + QLatin1Char('\n') + note);
}

// Turns whatever ended the transaction into one StepResult. updateUnlocked calls it from its
// catch-all handler with the current exception, after the recovery updater's folder was removed.
StepResult OpenClawRuntimeMaintenance::updateFailureReport(std::exception_ptr error,
                                                           const OpenClawUpdateTransaction &transaction) const
{
    QString description;
    // Recovery is allowed unless a MaintenanceError says otherwise, so a standard or unknown
    // exception still leads to compensation once the runtime was marked.
    bool allowsServiceRecovery = true;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const MaintenanceError &failure) {
        description = failure.message();
        allowsServiceRecovery = failure.allowsServiceRecovery();
    } catch (const std::exception &failure) {
        description = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        description = QStringLiteral("An unexpected error occurred.");
    }

    QString compensation;
    // The marker is tested first because the later operands dereference it. Without a marker there
    // is nothing to put back. A saved block stops compensation even if the present error would
    // allow it.
    if (transaction.mutationMarker && allowsServiceRecovery
        && !OpenClawActivationBlock::isPresent(m_home, *transaction.mutationMarker))
        compensation = compensateUpdateFailure(*transaction.mutationMarker);

    QString text;
    // The storage advice goes in front of the error text, so the user reads what to do before the
    // technical description.
    if (OpenClawStorageRecovery::isStorageFailure(description))
        text = QStringLiteral("Disk space is blocking OpenClaw repair. Open Storage Recovery to review space and clear the "
                              "npm download cache with your approval. Models, projects, chats and existing backups are "
                              "not deleted. Free enough space, then retry repair; your message will not be resent.\n\n");
    text += QStringLiteral("OpenClaw maintenance stopped: ") + description;
    if (backupPath)
        text += QStringLiteral("\nRecovery backup: ") + *backupPath;
    // The compensation text brings its own leading line break, so an empty one leaves no blank
    // line.
    text += compensation + QStringLiteral("\nYour database was not deleted or downgraded. No chat request was replayed.");
    // Redaction runs last, over the assembled text, because the description and the compensation
    // can both quote raw command output.
    return StepResult::fail(SecretRedactor::redactConfigText(text));
}

// Tries to bring the marked service back and describes the outcome as text. A command that exits
// with an error does not throw here; it becomes part of the report, so the original failure stays
// the main message.
QString OpenClawRuntimeMaintenance::compensateUpdateFailure(const OpenClawRuntimeInstallation &marked) const
{
    report(QStringLiteral("Maintenance failed after runtime or service mutation. Reinstalling the selected service "
                          "definition and verifying RPC..."));
    // A failed reinstall does not end the attempt: the gateway is still activated from the marked
    // installation, but the result can then no longer count as verified.
    const ShellResult install = gatewayServiceCommand(marked, OpenClawCommandLine::gatewayInstall(), 90);

    // The reinstalled definition may name another Node; it is used when it still serves this
    // package, state and configuration.
    OpenClawRuntimeInstallation runtime = marked;
    if (install.exitCode == 0) {
        if (const auto service = reselectedService(marked); service && sameInstallationLocations(*service, marked, false))
            runtime = *service;
    }

    ShellResult activation = gatewayServiceCommand(runtime, OpenClawCommandLine::gatewayRestart(), 90);
    // Start is the fallback when restart fails. It overwrites the restart's result, so the report
    // quotes only the start's output in that case.
    if (activation.exitCode != 0)
        activation = gatewayServiceCommand(runtime, OpenClawCommandLine::gatewayStart(), 90);
    QString statusText = QStringLiteral("Gateway activation failed before RPC verification.");
    bool verified = false;
    if (activation.exitCode == 0) {
        const ShellResult status = m_run(bounded(runtime.command(OpenClawCommandLine::gatewayStatus()), 30));
        statusText = status.output;
        // A healthy answer is not enough if the reinstall failed, since the gateway could then be
        // running from the earlier service definition.
        verified = install.exitCode == 0 && status.exitCode == 0 && InstallerEngine::gatewayIsHealthy(status.output);
    }
    if (verified)
        return QStringLiteral("\nThe selected Gateway service was reinstalled and RPC health was verified after the failure.");
    return QStringLiteral("\nGateway compensation was attempted but RPC health was not verified. ")
        + (backupPath ? QStringLiteral("OpenClaw data remains backed up")
                      : QStringLiteral("OpenClaw's native update safeguards remain in place"))
        + QStringLiteral("; review these bounded diagnostics before retrying.\nInstall: ")
        + platform::UserCharacters::last(install.output, updateFailureExcerpt) + QStringLiteral("\nActivate: ")
        + platform::UserCharacters::last(activation.output, updateFailureExcerpt) + QStringLiteral("\nStatus: ")
        + platform::UserCharacters::last(statusText, updateFailureExcerpt);
}
