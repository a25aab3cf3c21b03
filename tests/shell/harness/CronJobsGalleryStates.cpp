#include "shell/harness/CronJobsGalleryStates.h"

#include "shell/InstallerViewModel.h"

#include <QtCore/QFile>
#include <QtQml/qqml.h>

namespace viewtest {

void CronJobsGalleryStates::registerForPages()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<CronJobsGalleryStates>("Quillmere.ViewTest", 1, 0, "CronJobsStates",
                                                        [](QQmlEngine *, QJSEngine *) -> QObject * { return new CronJobsGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

void CronJobsGalleryStates::showRecordedJobs(InstallerViewModel *state)
{
    QFile recorded(QStringLiteral(QUILLMERE_GALLERY_FIXTURES_DIR "/openclaw/cron-list-all.json"));
    QList<CronJobInfo> jobs;
    if (recorded.open(QIODevice::ReadOnly)) {
        if (const auto inventory = CronInventory::read(QString::fromUtf8(recorded.readAll())))
            jobs = inventory->jobs;
    }
    CronJobInfo orphan;
    orphan.id = QStringLiteral("a1c9e0f2-5b1d-4d7e-9b8c-2f6f0e3c7d41");
    orphan.name = QStringLiteral("Weekly digest");
    orphan.description = QStringLiteral("Summarise the week's notes for the team.");
    orphan.enabled = false;
    orphan.scheduleLabel = QStringLiteral("Cron: 0 9 * * 1 · Europe/Paris");
    orphan.message = QStringLiteral("Write the weekly digest.");
    orphan.agentID = QStringLiteral("writer");
    orphan.deliveryMode = QStringLiteral("channel");
    orphan.deliveryChannel = QStringLiteral("telegram");
    orphan.deliveryTo = QStringLiteral("@team");
    jobs << orphan;
    state->setCronJobs(jobs);
    state->setCronJobsStatus(QStringLiteral("%1 jobs").arg(jobs.size()));

    AgentInfo main;
    main.id = QStringLiteral("main");
    main.isDefault = true;
    main.model = QStringLiteral("lmstudio/qwen/qwen3-8b");
    state->agentsModel()->setAgents({main});
    ChannelInfo telegram;
    telegram.id = QStringLiteral("telegram");
    telegram.running = true;
    state->setChannels({telegram});
    state->setGatewayIsRunning(true);

    if (!jobs.isEmpty()) {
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
        state->setCronRunHistory({{jobs.first().id, {ok, failed}}});
        state->setCronManualRunInFlightJobIDs({jobs.first().id});
    }

    AutomationReceipt receipt;
    receipt.id = QUuid::createUuid();
    receipt.title = jobs.isEmpty() ? QStringLiteral("Job") : jobs.first().name;
    receipt.status = AutomationReceipt::Status::failed;
    receipt.agentID = QStringLiteral("main");
    receipt.modelID = QStringLiteral("lmstudio/qwen/qwen3-8b");
    receipt.error = QStringLiteral("openclaw: gateway closed the connection");
    state->setAutomationReceipts({receipt});
    state->setCronJobLogs(QStringLiteral("Running cron job inventory...\nCron jobs refreshed: %1 jobs.").arg(jobs.size()));
}

void CronJobsGalleryStates::holdForDeletion(InstallerViewModel *state)
{
    if (!state->cronJobs().isEmpty())
        state->requestDeleteCronJob(state->cronJobs().first());
}

void CronJobsGalleryStates::showNothing(InstallerViewModel *state)
{
    state->setCronJobs({});
    state->setCronJobsStatus(QStringLiteral("Not loaded"));
    state->agentsModel()->setAgents({});
    state->setChannels({});
    state->setCronRunHistory({});
    state->setCronManualRunInFlightJobIDs({});
    state->setAutomationReceipts({});
    state->setCronJobLogs(QString());
}

} // namespace viewtest
