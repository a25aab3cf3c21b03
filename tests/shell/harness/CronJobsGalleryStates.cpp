/*
 * Fills the state object for the Cron Jobs pages by writing canned values straight through the
 * setters of its cron, agents, channels and core parts, so no gateway is asked. The two base
 * situations are the recorded jobs and the empty state, and the form openers start from one of
 * them, then reset the form, fill it and show it last. The methods keep nothing in this object:
 * all state lives in the model passed in, so whatever a method doesn't set stays as the previous
 * call left it.
 */
#include "shell/harness/CronJobsGalleryStates.h"

#include "shell/InstallerViewModel.h"

#include <QtCore/QFile>
#include <QtCore/QTimeZone>
#include <QtQml/qqml.h>

namespace viewtest {

void CronJobsGalleryStates::registerForPages()
{
    // The initialiser of a local static runs once per process, so further calls register nothing
    // again.
    static const bool registered = [] {
        // The engine calls this factory when a page first uses the singleton, and then owns the
        // object it returns.
        qmlRegisterSingletonType<CronJobsGalleryStates>("Quillmere.ViewTest", 1, 0, "CronJobsStates",
                                                        [](QQmlEngine *, QJSEngine *) -> QObject * { return new CronJobsGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

void CronJobsGalleryStates::showRecordedJobs(InstallerViewModel *state)
{
    // The folder macro must expand to a string literal, because it is joined to the path at
    // compile time.
    QFile recorded(QStringLiteral(QUILLMERE_GALLERY_FIXTURES_DIR "/openclaw/cron-list-all.json"));
    QList<CronJobInfo> jobs;
    // If the file can't be opened or its text can't be read as an inventory, the list stays empty
    // and the job added below becomes the first one.
    if (recorded.open(QIODevice::ReadOnly)) {
        if (const auto inventory = CronInventory::read(QString::fromUtf8(recorded.readAll())))
            jobs = inventory->jobs;
    }
    // This job names the agent "writer", while only "main" is listed further down, which makes it
    // the job with a missing agent. It is appended last so that a recorded job, when there is one,
    // stays first and receives the runs and the receipt.
    CronJobInfo orphan;
    orphan.id = QStringLiteral("a1c9e0f2-5b1d-4d7e-9b8c-2f6f0e3c7d41");
    orphan.name = QStringLiteral("Weekly digest");
    orphan.description = QStringLiteral("Summarise the week's notes for the team.");
    orphan.enabled = false;
    // The expression means minute 0 of hour 9 on weekday 1: Mondays at 9:00.
    orphan.scheduleLabel = QStringLiteral("Cron: 0 9 * * 1 · Europe/Paris");
    orphan.message = QStringLiteral("Write the weekly digest.");
    orphan.agentID = QStringLiteral("writer");
    orphan.deliveryMode = QStringLiteral("channel");
    orphan.deliveryChannel = QStringLiteral("telegram");
    orphan.deliveryTo = QStringLiteral("@team");
    jobs << orphan;
    state->cron()->setCronJobs(jobs);
    // The count includes the job added here: three recorded jobs would give "4 jobs".
    state->cron()->setCronJobsStatus(QStringLiteral("%1 jobs").arg(jobs.size()));
    state->cron()->setCronJobsIsLoading(false);
    state->cron()->setAutomationReadinessIsLoading(false);

    AgentInfo main;
    main.id = QStringLiteral("main");
    main.isDefault = true;
    main.model = QStringLiteral("lmstudio/qwen/qwen3-8b");
    state->agents()->agentsModel()->setAgents({main});
    ChannelInfo telegram;
    telegram.id = QStringLiteral("telegram");
    telegram.running = true;
    state->channels()->setChannels({telegram});
    state->core()->setGatewayIsRunning(true);

    if (!jobs.isEmpty()) {
        // The two runs differ in their optional parts: this one has a model but no destination or
        // error, the failed one the reverse. The newer run goes first in the history, 16:20:03
        // before 15:50:03.
        CronRunInfo ok;
        ok.id = QStringLiteral("run-ok");
        ok.status = QStringLiteral("ok");
        ok.startedAt = QStringLiteral("2026-12-12T16:20:03Z");
        ok.duration = QStringLiteral("12.4s");
        ok.model = QStringLiteral("lmstudio/qwen/qwen3-8b");
        CronRunInfo failed;
        failed.id = QStringLiteral("run-failed");
        failed.status = QStringLiteral("error");
        failed.startedAt = QStringLiteral("2026-12-12T15:50:03Z");
        failed.duration = QStringLiteral("850ms");
        failed.destination = QStringLiteral("telegram:@me");
        failed.error = QStringLiteral("The model did not answer within the time limit.");
        state->cron()->setCronRunHistory({{jobs.first().id, {ok, failed}}});
        // The same job has a history and a manual run in flight, so one job shows both.
        state->cron()->setCronManualRunInFlightJobIDs({jobs.first().id});
    }

    AutomationReceipt receipt;
    receipt.id = QUuid::createUuid();
    receipt.title = jobs.isEmpty() ? QStringLiteral("Job") : jobs.first().name;
    receipt.status = AutomationReceipt::Status::failed;
    receipt.agentID = QStringLiteral("main");
    receipt.modelID = QStringLiteral("lmstudio/qwen/qwen3-8b");
    receipt.error = QStringLiteral("openclaw: gateway closed the connection");
    state->cron()->setAutomationReceipts({receipt});
    state->cron()->setCronJobLogs(QStringLiteral("Running cron job inventory...\nCron jobs refreshed: %1 jobs.").arg(jobs.size()));
}

void CronJobsGalleryStates::holdForDeletion(InstallerViewModel *state)
{
    // Needs a job list set beforehand; with an empty one, as after showNothing, the call does
    // nothing.
    if (!state->cron()->cronJobs().isEmpty())
        state->cron()->requestDeleteCronJob(state->cron()->cronJobs().first());
}

void CronJobsGalleryStates::showNothing(InstallerViewModel *state)
{
    // Empties the lists that showRecordedJobs fills, but leaves the gateway flag, the loading
    // flags and the form fields as they are.
    state->cron()->setCronJobs({});
    state->cron()->setCronJobsStatus(QStringLiteral("Not loaded"));
    state->agents()->agentsModel()->setAgents({});
    state->channels()->setChannels({});
    state->cron()->setCronRunHistory({});
    state->cron()->setCronManualRunInFlightJobIDs({});
    state->cron()->setAutomationReceipts({});
    state->cron()->setCronJobLogs(QString());
}

void CronJobsGalleryStates::showReceipt(InstallerViewModel *state, const QString &status)
{
    AutomationReceipt receipt;
    receipt.id = QUuid::createUuid();
    receipt.title = QStringLiteral("Morning inbox check");
    // Text that names no status becomes unknown instead of failing.
    receipt.status = AutomationReceipt::statusFromText(status).value_or(AutomationReceipt::Status::unknown);
    receipt.agentID = QStringLiteral("main");
    receipt.modelID = QStringLiteral("lmstudio/qwen/qwen3-8b");
    // Only a succeeded receipt gets a summary and only a failed one an error; a running or unknown
    // one has neither.
    if (receipt.status == AutomationReceipt::Status::succeeded)
        receipt.summary = QStringLiteral("Three new messages; none needs an answer today.");
    else if (receipt.status == AutomationReceipt::Status::failed)
        receipt.error = QStringLiteral("openclaw: gateway closed the connection");
    state->cron()->setAutomationReceipts({receipt});
}

void CronJobsGalleryStates::showLongActivityLog(InstallerViewModel *state)
{
    QStringList lines;
    // Each entry holds two lines, so the 100 entries make 200 lines of log, numbered on every
    // other line.
    for (int index = 1; index <= 100; ++index)
        lines << QStringLiteral("Running cron job inventory... (%1)\nCron jobs refreshed: 4 jobs.").arg(index);
    state->cron()->setCronJobLogs(lines.join(QLatin1Char('\n')));
}

void CronJobsGalleryStates::openNewJobForm(InstallerViewModel *state)
{
    showRecordedJobs(state);
    state->cron()->setCronCreateIsRunning(false);
    // Resetting before the form is shown keeps values from an earlier page out of it.
    state->cron()->resetCronJobCreator();
    state->cron()->setShowCronJobCreator(true);
}

void CronJobsGalleryStates::openOneShotEdit(InstallerViewModel *state)
{
    showRecordedJobs(state);
    ChannelInfo telegram;
    telegram.id = QStringLiteral("telegram");
    telegram.label = QStringLiteral("Telegram");
    telegram.configured = true;
    telegram.running = true;
    telegram.connected = true;
    // Replaces the channel that showRecordedJobs set, which had only an id and the running flag,
    // with a fully described one.
    state->channels()->setChannels({telegram});
    // Each id is the channel and the target joined by a colon. The form's target below, "5551234",
    // equals the first entry's, so the chosen chat is a known one; the second entry has no handle.
    state->channels()->setCronDeliveryDestinations(
        {{QStringLiteral("telegram:5551234"), QStringLiteral("telegram"), QStringLiteral("5551234"), QStringLiteral("Ada Lovelace"),
          QStringLiteral("@ada")},
         {QStringLiteral("telegram:-100777"), QStringLiteral("telegram"), QStringLiteral("-100777"), QStringLiteral("Family group"),
          std::nullopt}});
    state->cron()->setCronCreateIsRunning(false);
    state->cron()->resetCronJobCreator();
    // The fields must be filled after the reset, which would otherwise undo them.
    state->cron()->setCronEditingJobID(QStringLiteral("6f0c1e5a-reminder"));
    state->cron()->setCronCreateName(QStringLiteral("Dentist reminder"));
    state->cron()->setCronCreateTimeZoneID(QStringLiteral("Europe/Zurich"));
    state->cron()->setCronCreateScheduleKind(QStringLiteral("at"));
    // The time is given in UTC: 7:30 is 8:30 in Zurich in December, half an hour before the
    // appointment in the message.
    state->cron()->setCronCreateAtDate(QDateTime(QDate(2026, 12, 18), QTime(7, 30), QTimeZone::utc()));
    state->cron()->setCronCreateMessage(QStringLiteral("Remind me of the dentist at 9:00 and what to bring."));
    state->cron()->setCronCreateDeliveryMode(QStringLiteral("channel"));
    state->cron()->setCronCreateDeliveryChannel(QStringLiteral("telegram"));
    state->cron()->setCronCreateDeliveryTo(QStringLiteral("5551234"));
    state->cron()->setShowCronJobCreator(true);
}

void CronJobsGalleryStates::openFormWithoutChannels(InstallerViewModel *state)
{
    // Clearing first leaves no channel to choose and no agent listed, so "writer" below matches
    // none while the agents count as loading.
    showNothing(state);
    state->cron()->setCronCreateIsRunning(false);
    state->cron()->resetCronJobCreator();
    state->cron()->setCronEditingJobID(QStringLiteral("a1c9e0f2-5b1d-4d7e-9b8c-2f6f0e3c7d41"));
    state->cron()->setCronCreateName(QStringLiteral("Weekly digest"));
    state->cron()->setCronCreateAgentID(QStringLiteral("writer"));
    state->agents()->setAgentsIsLoading(true);
    state->cron()->setCronCreateScheduleKind(QStringLiteral("cron"));
    state->cron()->setCronCreateScheduleValue(QStringLiteral("0 9 * * 1"));
    state->cron()->setCronCreateDeliveryMode(QStringLiteral("channel"));
    state->cron()->setCronCreateDeliveryChannel(QString());
    state->cron()->setShowCronJobCreator(true);
}

} // namespace viewtest
