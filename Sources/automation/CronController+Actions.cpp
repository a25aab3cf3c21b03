/*
 * Checks a request, marks it as under way where there is a flag for it, and hands
 * OpenClawAction::start two functions: one runs the command, the other takes its ShellResult. The
 * first works on copies made at the start, so fields edited meanwhile do not change what is sent.
 * The second logs the outcome and branches on the exit code: 124 means unknown, 0 done, anything
 * else failed, except that a manual run is also judged by its printed answer. The job list itself
 * is not edited here; it changes when a refreshed inventory arrives.
 */
#include "automation/CronController.h"

#include "agents/AgentsController.h"
#include "automation/AutomationReceiptStore.h"
#include "automation/CronCommandLines.h"
#include "core/ApplicationCore.h"
#include "core/OpenClawAction.h"
#include "core/ViewModelUtilities.h"

// What the user does to a scheduled job: save the form, run a job now, pause or resume it, delete
// it. Each is one bounded `cron` command that is never repeated: after a time limit the gateway
// may have done it, so the state is reported unknown and the inventory is asked again.

namespace {

// The command's answer: a time limit that ran out reads as the unknown-state text, everything
// else as printed (trimmed, secrets masked).
QString cronActionOutput(const ShellResult &result, int limitSeconds)
{
    if (result.exitCode == 124)
        return CronCommandLines::timeoutText(limitSeconds);
    return OpenClawAction::shown(result.output.trimmed()).trimmed();
}

ShellResult cronActionRun(const QString &command, int limitSeconds)
{
    // The four actions all run through here, so each is cancellable and bound by its caller's
    // limit.
    return ViewModelUtilities::shellCancellable(command, limitSeconds);
}

} // namespace

void CronController::createCronJobFromForm()
{
    const QString name = m_cronCreateName.trimmed();
    QString value = m_cronCreateScheduleValue.trimmed();
    const QString message = m_cronCreateMessage.trimmed();
    const bool channelDelivery = m_cronCreateDeliveryMode == QLatin1String("channel");
    // Tested on the trimmed copies, so a field holding only spaces counts as missing. Each early
    // return starts nothing and leaves the fields as typed.
    if (name.isEmpty() || value.isEmpty() || message.isEmpty()) {
        setCronCreateError(QStringLiteral("Name, schedule and message are required."));
        return;
    }
    if (channelDelivery && m_cronCreateDeliveryChannel.trimmed().isEmpty()) {
        setCronCreateError(QStringLiteral("Pick a delivery channel, or choose Last channel / No delivery."));
        return;
    }
    // deliveryArguments drops a blank destination without complaint, so it has to be caught before
    // the command is built.
    if (channelDelivery && m_cronCreateDeliveryTo.trimmed().isEmpty()) {
        setCronCreateError(QStringLiteral("Enter a destination for this channel, or choose Last used channel."));
        return;
    }
    // A relative time loses its leading plus: `+20m` and `+ 20m` are both sent as `20m`. An
    // absolute time starts with a digit and passes unchanged.
    if (m_cronCreateScheduleKind == QLatin1String("at") && value.startsWith(QLatin1Char('+')))
        value = value.mid(1).trimmed();

    // Kept for the answer, because the form may hold another job, or none, by the time the command
    // ends.
    const bool editing = !m_cronEditingJobID.isEmpty();
    setCronCreateIsRunning(true);
    setCronCreateError(QString());
    appendCronLog((editing ? QStringLiteral("Updating") : QStringLiteral("Creating")) + QStringLiteral(" cron job ") + name
                  + QStringLiteral("..."));
    // JobSave is filled by position and its members are all strings, so two swapped values would
    // still compile.
    const QString command = CronCommandLines::saveCommand({m_cronEditingJobID, name, m_cronCreateAgentID, message,
                                                           m_cronCreateScheduleKind, value, m_cronCreateTimeZoneID,
                                                           cronDeliveryCommandArguments()});
    // Captured once, so the text after a time limit names the same seconds the runner was given.
    const int limit = CronCommandLines::runnerLimit(CronCommandLines::limits().change);
    // The form's prepare and reset methods raise this counter; comparing the captured number later
    // tells whether the answer still belongs to the form on screen.
    const quint64 generation = m_cronFormGeneration;
    OpenClawAction::start(
        this, [command, limit](InstallerEngine &) { return cronActionRun(command, limit); },
        [this, name, editing, limit, generation](const ShellResult &result) {
            setCronCreateIsRunning(false);
            const QString output = cronActionOutput(result, limit);
            // The form was closed (and perhaps opened again) since: the answer is no longer its own.
            const bool formMoved = generation != m_cronFormGeneration;
            // The job may or may not have been saved, so the form is not reset. The log line and
            // the new inventory come in either case, the form error only while the form is still
            // the one that sent the command.
            if (result.exitCode == 124) {
                if (!formMoved)
                    setCronCreateError(output);
                setCronJobLogs(m_cronJobLogs + QStringLiteral("\nCron job ")
                               + (editing ? QStringLiteral("update") : QStringLiteral("creation"))
                               + QStringLiteral(" state is unknown for ") + name + QStringLiteral(". No retry was started."));
                refreshCronJobs(false);
                return;
            }
            if (result.exitCode == 0) {
                bool updated = editing;
                if (!formMoved) {
                    setShowCronJobCreator(false);
                    // Read before the reset below clears the id; afterwards an update would be
                    // logged as created.
                    updated = !m_cronEditingJobID.isEmpty();
                    resetCronJobCreator();
                }
                setCronJobLogs(m_cronJobLogs + QLatin1Char('\n') + (updated ? QStringLiteral("Updated") : QStringLiteral("Created"))
                               + QStringLiteral(" cron job ") + name + QLatin1Char('.'));
                if (!output.isEmpty())
                    setCronJobLogs(m_cronJobLogs + QLatin1Char('\n') + output);
                refreshCronJobs(false);
                return;
            }
            // A tool that fails without printing anything still needs a sentence, or the form
            // would show no reason.
            const QString error = !output.isEmpty() ? output
                                  : editing         ? QStringLiteral("Cron job update failed.")
                                                    : QStringLiteral("Cron job creation failed.");
            if (!formMoved)
                setCronCreateError(error);
            setCronJobLogs(m_cronJobLogs + QStringLiteral("\nFailed to ") + (editing ? QStringLiteral("update") : QStringLiteral("create"))
                           + QStringLiteral(" cron job ") + name + QStringLiteral(": ") + error);
            // While the form is still its own, the error stands there and can be corrected, so no
            // inventory is asked for.
            if (formMoved)
                refreshCronJobs(false);
        });
}

void CronController::runCronJobNow(const QString &jobID)
{
    // The id stays in the set until the answer arrives, so a second request for the same job is
    // only logged. Different jobs may run side by side.
    if (m_cronManualRunInFlightJobIDs.contains(jobID)) {
        appendCronLog(QStringLiteral("Cron job ") + jobID + QStringLiteral(" is already running manually. No duplicate run was started."));
        return;
    }
    QSet<QString> inFlight = m_cronManualRunInFlightJobIDs;
    inFlight.insert(jobID);
    setCronManualRunInFlightJobIDs(inFlight);
    appendCronLog(QStringLiteral("Running cron job ") + jobID + QStringLiteral("..."));

    // Points into m_cronJobs and holds only while that list is unchanged, so it serves to fill the
    // receipt and is not captured by the functions below.
    const CronJobInfo *job = nullptr;
    for (const CronJobInfo &listed : m_cronJobs) {
        if (listed.id == jobID) {
            job = &listed;
            break;
        }
    }
    AutomationReceipt receipt;
    receipt.id = QUuid::createUuid();
    receipt.source = AutomationReceipt::Source::cron;
    receipt.sourceID = jobID;
    // A job that is not in the list is still run: its id stands in for the title and `main` for
    // the agent.
    receipt.title = job ? job->name : jobID;
    receipt.startedAt = platform::ReferenceDate::now();
    receipt.agentID = job && job->agentID ? *job->agentID : QStringLiteral("main");
    // The model is the one the agent has in the list now; for an agent that is not listed it is
    // left unset here.
    for (const AgentInfo &agent : m_agents.agents()) {
        if (agent.id == receipt.agentID) {
            receipt.modelID = agent.model;
            break;
        }
    }
    if (job)
        receipt.destination = job->deliveryLabel ? job->deliveryLabel : job->deliveryChannel;
    // restoreAutomationReceipts replaces the whole list, so stored receipts must be in place
    // before the new one is put in front; restoring later would lose it.
    m_core.ensureRecordsRestored();
    QList<AutomationReceipt> receipts = m_automationReceipts;
    receipts.prepend(receipt);
    setAutomationReceipts(receipts);
    // With 100 receipts already there the new one makes 101, and the last in the list is cut.
    if (m_automationReceipts.size() > AutomationReceiptStore::receiptLimit)
        setAutomationReceipts(m_automationReceipts.first(AutomationReceiptStore::receiptLimit));

    // The tool counts its wait once it has queued the run; the runner's limit adds the tool's start,
    // so that a busy machine's slow start of Node never reads as a run that timed out.
    const int wait = CronCommandLines::limits().run;
    // By default 120 seconds of waiting and 120 for the start give 240, so the tool's own wait can
    // end before the runner cuts it off.
    const int limit = CronCommandLines::runnerLimit(wait);
    // The receipt is found again by its id when the run ends, since its place in the list may have
    // shifted by then.
    const QUuid receiptID = receipt.id;
    OpenClawAction::start(
        this, [jobID, wait, limit](InstallerEngine &) { return cronActionRun(CronCommandLines::runNow(jobID, wait), limit); },
        [this, jobID, limit, receiptID](const ShellResult &result) {
            const QString output = cronActionOutput(result, limit);
            setCronJobLogs(m_cronJobLogs + QLatin1Char('\n') + output);
            // Takes the raw output: the shown text is masked, and after a time limit replaced by a
            // sentence, so the JSON answer may no longer be in it.
            const AutomationReceipt::Status status = CronCommandLines::runOutcome(result.exitCode, result.output);
            finishAutomationReceipt(receiptID, status, output);
            if (result.exitCode == 124)
                setCronJobLogs(m_cronJobLogs + QStringLiteral("\nCron run completion is unknown. No retry was started; check run history first."));
            // This load is marked with the last run the present list shows. If the inventory asked
            // for next brings a newer one, that job's history is asked for again.
            refreshCronRunHistory(jobID, false);
            refreshCronJobs(false);
            // Read afresh, because other jobs may have started or ended since; writing back the
            // set from the start would undo their changes.
            QSet<QString> inFlight = m_cronManualRunInFlightJobIDs;
            inFlight.remove(jobID);
            setCronManualRunInFlightJobIDs(inFlight);
        });
}

void CronController::setCronJob(const QString &jobID, bool enabled)
{
    appendCronLog((enabled ? QStringLiteral("Starting") : QStringLiteral("Stopping")) + QStringLiteral(" cron job ") + jobID
                  + QStringLiteral("..."));
    const int limit = CronCommandLines::runnerLimit(CronCommandLines::limits().change);
    OpenClawAction::start(
        this,
        [jobID, enabled, limit](InstallerEngine &) { return cronActionRun(CronCommandLines::setEnabled(jobID, enabled), limit); },
        [this, enabled, limit](const ShellResult &result) {
            const QString subcommand = enabled ? QStringLiteral("enable") : QStringLiteral("disable");
            const QString output = cronActionOutput(result, limit);
            if (result.exitCode == 124)
                setCronJobLogs(m_cronJobLogs + QStringLiteral("\nCron ") + subcommand
                               + QStringLiteral(" state is unknown. No retry was started; refreshing the authoritative inventory."));
            else if (!output.isEmpty())
                setCronJobLogs(m_cronJobLogs + QLatin1Char('\n') + output);
            else
                setCronJobLogs(m_cronJobLogs + (enabled ? QStringLiteral("\nCron job started.") : QStringLiteral("\nCron job stopped.")));
            // Asked for after each of the endings above, failure included, since nothing here
            // marks the job as paused or resumed.
            refreshCronJobs(false);
        });
}

void CronController::requestDeleteCronJob(const CronJobInfo &job)
{
    // The answer to a running deletion writes the error and clears the candidate, so another job
    // must not take its place before then.
    if (m_cronDeleteIsRunning)
        return;
    setCronDeleteCandidate(job);
    setCronDeleteConfirmText(QString());
    setCronDeleteError(QString());
}

void CronController::cancelCronDelete()
{
    // The command is already sent and closing the question would not stop it, so the candidate
    // stays until the answer comes.
    if (m_cronDeleteIsRunning)
        return;
    setCronDeleteCandidate(std::nullopt);
    setCronDeleteConfirmText(QString());
    setCronDeleteError(QString());
}

void CronController::deletePendingCronJob()
{
    // The typed word must match in case, while spaces around it are ignored: ` DELETE ` passes,
    // `delete` does not. A refused call changes nothing and reports nothing.
    if (m_cronDeleteIsRunning || m_cronDeleteConfirmText.trimmed() != QLatin1String("DELETE") || !m_cronDeleteCandidate)
        return;
    // Copied, because the member is cleared on success while the name is still needed for the log.
    const CronJobInfo candidate = *m_cronDeleteCandidate;
    setCronDeleteIsRunning(true);
    setCronDeleteError(QString());
    appendCronLog(QStringLiteral("Deleting cron job ") + candidate.name + QStringLiteral("..."));
    const int limit = CronCommandLines::runnerLimit(CronCommandLines::limits().change);
    OpenClawAction::start(
        this, [id = candidate.id, limit](InstallerEngine &) { return cronActionRun(CronCommandLines::remove(id), limit); },
        [this, name = candidate.name, limit](const ShellResult &result) {
            setCronDeleteIsRunning(false);
            const QString output = cronActionOutput(result, limit);
            if (result.exitCode == 124) {
                // The candidate and the typed word stay, since the job may still exist; the user
                // can look at the refreshed list before deciding.
                setCronDeleteError(output);
                setCronJobLogs(m_cronJobLogs + QStringLiteral("\nCron deletion state is unknown for ") + name
                               + QStringLiteral(". No retry was started."));
                refreshCronJobs(false);
            } else if (result.exitCode == 0) {
                setCronJobLogs(m_cronJobLogs + QStringLiteral("\nDeleted cron job ") + name + QLatin1Char('.'));
                if (!output.isEmpty())
                    setCronJobLogs(m_cronJobLogs + QLatin1Char('\n') + output);
                setCronDeleteCandidate(std::nullopt);
                setCronDeleteConfirmText(QString());
                refreshCronJobs(false);
            } else {
                // A failed deletion keeps the candidate and the typed word too, so the user can
                // try again without starting over, and asks for no inventory.
                const QString error = output.isEmpty() ? QStringLiteral("Cron job deletion failed.") : output;
                setCronDeleteError(error);
                setCronJobLogs(m_cronJobLogs + QStringLiteral("\nFailed to delete cron job ") + name + QStringLiteral(": ") + error);
            }
        });
}
