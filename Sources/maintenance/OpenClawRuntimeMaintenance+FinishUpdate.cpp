// The last stage of the verified update: OpenClaw's own update or repair with the gateway stopped,
// and the acceptance of its result. Whatever cannot be proven blocks automatic activation instead
// of being guessed at; the package itself is never rolled back.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawCommandLine.h"
#include "maintenance/OpenClawUpdateCheckpoint.h"
#include "maintenance/OpenClawUpdateResult.h"

namespace {

// Marks the failures that wait on plugin work, a pending approval or a plugin failure, apart from
// the other unverified results, which are thrown without a reason.
const QString finishUpdatePluginReason = QStringLiteral("plugin-repair-pending");

// Waits before each look at whether the stopped gateway has really stopped.
constexpr double finishUpdateStopChecks[] = {0, 0.25, 0.5, 1, 2};

// A missing key and a value of another type both give an empty string, which equals none of the
// statuses, reasons or modes compared below.
QString finishUpdateText(const QJsonObject &envelope, const char *key)
{
    const QJsonValue value = envelope.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// The envelope speaks for this runtime's package, links resolved on both sides.
bool finishUpdateNamesPackage(const std::optional<QJsonObject> &envelope, const OpenClawRuntimeInstallation &runtime)
{
    if (!envelope || envelope->isEmpty())
        return false;
    // Without this match, a result that describes another installation could approve the one being
    // maintained.
    const QJsonValue root = envelope->value(QLatin1String("root"));
    return root.isString()
        && OpenClawRuntimeInstallation::canonicalPath(root.toString())
        == OpenClawRuntimeInstallation::canonicalPath(runtime.package);
}

// OpenClaw did not finish, but says the gateway that ran before is still the installed one and
// safe to start again.
bool finishUpdatePreviousGatewayRestorable(const QJsonObject &envelope, const OpenClawRuntimeInstallation &runtime)
{
    if (finishUpdateText(envelope, "status") != QLatin1String("error"))
        return false;
    const QJsonValue recovery = envelope.value(QLatin1String("recovery"));
    if (!recovery.isObject())
        return false;
    const QJsonObject facts = recovery.toObject();
    const QJsonValue version = facts.value(QLatin1String("version"));
    // The flag must be the boolean true; "true" as text or 1 is not enough. If the runtime's
    // version cannot be read, its empty optional differs from the reported version and the answer
    // is no.
    return facts.value(QLatin1String("serviceRestartSafe")) == QJsonValue(true) && version.isString()
        && std::optional<QString>(version.toString()) == runtime.version();
}

} // namespace

// Stops the gateway, runs OpenClaw's update or, with repairOnly, its repair, and then puts the
// result through a chain of checks, each of which ends the method by throwing. Only a result that
// passes them all reaches activateUpdatedGateway, and the recovery markers are cleared after that.
// The order matters: the later checks rely on what the earlier ones have proven.
StepResult OpenClawRuntimeMaintenance::finishUpdate(const OpenClawRuntimeInstallation &runtime, const QString &target,
                                                    const QString &updater, bool repairOnly) const
{
    report(repairOnly ? QStringLiteral("Finishing Doctor and plugin repair without reinstalling OpenClaw...")
                      : QStringLiteral("Updating the Gateway, synchronizing plugins and checking startup..."));

    // OpenClaw's update replaces files the running gateway holds open: it runs only once the stop
    // is confirmed, never on the stop command's word alone.
    report(QStringLiteral("Stopping the selected Gateway before OpenClaw maintenance..."));
    checkedOutput(gatewayServiceCommand(runtime, OpenClawCommandLine::gatewayStop(), 90),
                  QStringLiteral("Stop selected Gateway for repair"));
    QString stopStatus;
    bool stopped = false;
    // Five looks with pauses of 0, 0.25, 0.5, 1 and 2 seconds, so a gateway that is slow to stop
    // gets 3.75 seconds plus the time the status commands take.
    for (const double pause : finishUpdateStopChecks) {
        wait(pause);
        // The exit code is left out on purpose of the decision: only the text is judged, and a
        // failed status command simply leads to the next look. The last answer is kept for the
        // error message.
        stopStatus = m_run(bounded(runtime.command(OpenClawCommandLine::gatewayStatusWithoutProbe()), 25)).output;
        if ((stopped = InstallerEngine::gatewayIsStopped(stopStatus)))
            break;
    }
    if (!stopped)
        throw MaintenanceError(QStringLiteral("The selected Gateway did not confirm a stopped service before maintenance. "
                                              "No lock file was deleted.\n")
                               + stopStatus);

    const QString native = repairOnly ? OpenClawCommandLine::updateRepair() : OpenClawCommandLine::update(target);
    // The limit is 30 minutes, hence the progress messages meanwhile. The exit code is not judged
    // yet, because the envelope may explain a result other than zero.
    const ShellResult result = runWithProgressPulse(bounded(runtime.command(native, updater, true), 1800),
                                                    QStringLiteral("OpenClaw update and verification are still running"));
    const QString exit = QString::number(result.exitCode);
    const QString output = result.output;

    const std::optional<QJsonObject> found = OpenClawUpdateResult::envelope(output);
    // Comes before any other field is read, as status and recovery facts mean nothing until the
    // envelope is known to be about this package.
    if (!finishUpdateNamesPackage(found, runtime))
        throw unverifiedNativeUpdate(runtime, QStringLiteral("OpenClaw maintenance returned no verifiable result for this "
                                                             "installation (exit ")
                                         + exit + QStringLiteral(").\n") + output);
    const QJsonObject envelope = *found;
    const QString status = finishUpdateText(envelope, "status");
    // Here the command has returned but the update has not ended: a background process still works
    // on the package, so nothing on disk can be judged yet.
    if (status == QLatin1String("skipped")
        && finishUpdateText(envelope, "reason") == QLatin1String("managed-service-handoff-started"))
        throw unverifiedNativeUpdate(runtime, QStringLiteral("OpenClaw transferred this update to a background process. "
                                                             "Wait for its final result before starting the Gateway or "
                                                             "retrying.\n")
                                         + output);
    // The refusal is saved before it is thrown, so that it outlasts this run. offlineBackup looks
    // for the same block and does not start the gateway again while it is present.
    if (const auto refusal = OpenClawUpdateResult::serviceRecoveryRefusal(envelope)) {
        try {
            OpenClawActivationBlock::save(m_home, runtime, *refusal);
        } catch (const MaintenanceError &error) {
            // The refusal stays the first thing in the message even when saving fails; the storage
            // error is only added to it.
            throw MaintenanceError(*refusal + QStringLiteral("\nThe activation refusal could not be saved: ")
                                       + error.message() + QLatin1Char('\n') + output,
                                   false);
        }
        throw MaintenanceError(*refusal + QLatin1Char('\n') + output, false);
    }

    const std::optional<QString> pluginFailure = OpenClawUpdateResult::pluginFailure(envelope);
    // Two results count as advisory: a finalization whose structure says so, or a full update with
    // exit code 0 whose package upgrade is complete but which reports a plugin failure. In the
    // second case the plugin failure does not stop the method; the plugin migration pass below
    // takes it up.
    const bool advisory = OpenClawUpdateResult::isStructurallyAdvisoryFinalization(envelope, result.exitCode)
        || (result.exitCode == 0 && !repairOnly
            && OpenClawUpdateResult::isStructurallyCompletedPackageUpgrade(envelope, true) && pluginFailure);
    const bool consent = isStructurallyResumablePluginConsent(envelope, result.exitCode);
    // Advisory results and pending plugin consent may carry a status other than "ok" and go on to
    // the checks below. For the rest, a previous gateway that OpenClaw vouches for gets its own
    // error, so that it is not reported as an unverified update.
    if (status != QLatin1String("ok") && !advisory && !consent) {
        if (finishUpdatePreviousGatewayRestorable(envelope, runtime))
            throw MaintenanceError(QStringLiteral("OpenClaw did not complete the update, but verified that the previous "
                                                  "Gateway can be restored.\n")
                                   + output);
        throw unverifiedNativeUpdate(runtime, QStringLiteral("OpenClaw did not confirm a completed update (exit ") + exit
                                         + QStringLiteral(").\n") + output);
    }
    // A repair must prove that it only finalized and restarted nothing. An envelope without
    // "restart" fails too, since an undefined value is not the boolean false.
    if (repairOnly
        && (finishUpdateText(envelope, "mode") != QLatin1String("finalize")
            || envelope.value(QLatin1String("restart")) != QJsonValue(false)))
        throw unverifiedNativeUpdate(runtime, QStringLiteral("OpenClaw repair did not confirm finalize-only mode with "
                                                             "service restart disabled. The shared core was not approved "
                                                             "for replacement.\n")
                                         + output);

    // Saved before anything else is verified: the package is in place, so a later failure must
    // resume from here instead of installing again.
    if (runtime.version() == target && backupPath) {
        try {
            OpenClawUpdateCheckpoint::save(m_home, runtime, target, *backupPath);
        } catch (const MaintenanceError &error) {
            throw unverifiedNativeUpdate(runtime, QStringLiteral("The native update finished, but its verified recovery "
                                                                 "checkpoint could not be saved: ")
                                             + error.message());
        }
    }
    // Read from the installed package, not from the envelope. It stands before the plugin checks,
    // so a wrong version is reported as such and not as a missing approval.
    if (runtime.version() != target)
        throw unverifiedNativeUpdate(runtime, QStringLiteral("The Gateway package is not version ") + target
                                         + QStringLiteral(" after updating. No task was replayed.\n") + output);
    // The new package is in place at this point and its checkpoint, if there is a backup, is
    // saved. Approval is therefore the step that remains, not another installation.
    if (consent)
        throw unverifiedNativeUpdate(runtime,
                                     pluginFailure.value_or(QStringLiteral(
                                         "Plugin approval is required before this Gateway can start. Review Plugin "
                                         "Permissions, then Finish Repair.")),
                                     finishUpdatePluginReason);
    if (!advisory && pluginFailure)
        throw unverifiedNativeUpdate(runtime, *pluginFailure, finishUpdatePluginReason);
    // Reached with status "ok" or an advisory result; neither outweighs a failing exit code.
    // Everything below can rely on exit code 0.
    if (result.exitCode != 0)
        throw unverifiedNativeUpdate(runtime, QStringLiteral("OpenClaw ") + target
                                         + QStringLiteral(" is installed, but post-update maintenance did not finish (exit ")
                                         + exit + QStringLiteral(").\n") + output);

    // Advisory results need the extra migration pass before activation. A full update without one
    // must show a complete receipt instead, this time with the stricter argument false. A plain
    // repair needs neither, as its finalize-only mode was proven above.
    if (advisory)
        runPluginMigrationPass(runtime);
    else if (!repairOnly && !OpenClawUpdateResult::isStructurallyCompletedPackageUpgrade(envelope, false))
        throw unverifiedNativeUpdate(runtime, QStringLiteral("OpenClaw installed ") + target
                                         + QStringLiteral(", but its final package-update receipt was incomplete or "
                                                          "unsafe. No Gateway activation was attempted.\n")
                                         + output);

    activateUpdatedGateway(runtime, target, repairOnly);

    // The markers go only after activation has returned, so an activation that throws leaves them
    // for the next attempt. If removing the checkpoint fails, the activation block is kept as
    // well, and the error is one for a gateway that has already been acted on.
    try {
        OpenClawUpdateCheckpoint::remove(m_home, runtime);
        OpenClawActivationBlock::remove(m_home, runtime);
    } catch (const MaintenanceError &error) {
        throw unverifiedAfterGatewayAction(runtime, QStringLiteral("The Gateway passed two RPC checks, but Quillmere "
                                                                   "could not clear its recovery markers: ")
                                                        + error.message());
    }
    return StepResult::ok(
        QStringLiteral("OpenClaw ") + target
        + QStringLiteral(" ready; configuration, Gateway version and two RPC checks verified.")
        + (advisory ? QStringLiteral(" OpenClaw reported advisory Doctor warnings; final Doctor and plugin migrations were "
                                     "checked. Review those warnings separately.")
                    : QString())
        + QLatin1Char('\n')
        + (backupPath ? QStringLiteral("Recovery backup: ") + *backupPath
                      : QStringLiteral("Full state backup: not required for this same-schema OpenClaw 2.0 maintenance."))
        + QStringLiteral("\nNo chat request was replayed."));
}
