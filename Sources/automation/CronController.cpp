#include "automation/CronController.h"

#include "core/ApplicationCore.h"

#include "automation/AutomationReceiptStore.h"
#include "automation/CronCommandLines.h"
#include "automation/CronRunHistoryStore.h"
#include "engine/GatewayStatusService.h"
#include "platform/Preferences.h"
#include "core/OpenClawAction.h"
#include "core/ViewModelUtilities.h"

// The scheduled jobs as OpenClaw holds them: the inventory, each job's recent runs and whether the
// gateway answers. OpenClaw's inventory is the authority; of it only the run histories read are
// stored, with the last run each was read at, so that a later start does not ask for them again.

namespace {

// At most this many history loads run side by side; an inventory asks for twelve.
constexpr qsizetype cronHistoryParallelLoads = 3;
constexpr qsizetype cronHistoryJobsPerInventory = 12;

struct CronInventoryAnswer
{
    ShellResult result;
    std::optional<CronInventory> inventory;
    QMap<QString, QString> kanbanBindings; // card id to job id, read beside the inventory
};

struct CronHistoryAnswer
{
    ShellResult result;
    QList<CronRunInfo> runs;
};

// A limit that ran out is an ordinary failure of a listing, said in a plain sentence.
QString cronListingFailureText(const ShellResult &result, int limitSeconds)
{
    if (result.exitCode == 124)
        return QStringLiteral("OpenClaw did not answer within ") + QString::number(limitSeconds) + QStringLiteral("s.");
    // The shell's words for a missing tool ("zsh:1: command not found: openclaw") say it as the
    // health check does.
    if (result.exitCode == 127 || result.output.contains(QLatin1String("command not found"), Qt::CaseInsensitive))
        return QStringLiteral("OpenClaw CLI was not found in PATH");
    return OpenClawAction::shown(result.output.trimmed()).trimmed();
}

} // namespace

CronController::CronController(ApplicationCore &core, AgentsController &agents, ChannelsController &channels, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_agents(agents)
    , m_channels(channels)
{
}

QList<QObject *> CronController::neighbours() const
{
    return {&m_core, &m_agents, m_agents.agentsModel(), &m_channels};
}

void CronController::appendCronLog(const QString &line)
{
    setCronJobLogs(OpenClawAction::appendedLine(m_cronJobLogs, line));
}

void CronController::refreshCronJobs(bool silent)
{
    if (m_cronJobsIsLoading)
        return;
    setCronJobsIsLoading(true);
    setCronJobsStatus(QStringLiteral("Checking cron jobs..."));
    if (!silent)
        appendCronLog(QStringLiteral("Running cron inventory..."));
    const int limit = CronCommandLines::limits().listing;
    OpenClawAction::start(
        this,
        [limit, readBindings = m_cardBindingsReader](InstallerEngine &) {
            CronInventoryAnswer answer;
            answer.result = ViewModelUtilities::shellCancellable(CronCommandLines::listJobs(), limit);
            if (answer.result.exitCode == 0) {
                answer.inventory = CronInventory::read(answer.result.output);
                if (readBindings)
                    answer.kanbanBindings = readBindings(answer.result.output);
            }
            return answer;
        },
        [this, silent, limit](const CronInventoryAnswer &answer) {
            setCronJobsIsLoading(false);
            if (!answer.inventory) {
                setCronJobsStatus(QStringLiteral("Could not load cron jobs"));
                setCronJobLogs(m_cronJobLogs + QStringLiteral("\nFailed to load cron jobs: ")
                               + cronListingFailureText(answer.result, limit));
                return;
            }
            const CronInventory &inventory = *answer.inventory;
            setCronJobs(inventory.jobs);
            Q_EMIT cronInventoryListed(inventory, answer.kanbanBindings);
            setCronJobsStatus(inventory.statusText());
            // Each history costs a start of the tool: one already read, in this run or an earlier
            // one, is asked again only when its job has run since, and a job that never ran has none
            // to ask for (the user's "Refresh history" always asks).
            m_core.ensureRecordsRestored();
            CronRunHistory history = m_cronRunHistory;
            bool noneToAsk = false;
            for (qsizetype index = 0; index < std::min(inventory.jobs.size(), cronHistoryJobsPerInventory); ++index) {
                const CronJobInfo &job = inventory.jobs.at(index);
                const auto read = m_cronHistoryReadAtRun.constFind(job.id);
                if (read != m_cronHistoryReadAtRun.cend() && *read == job.lastRun)
                    continue;
                if (job.lastRun) {
                    refreshCronRunHistory(job.id, true);
                } else if (!m_cronHistoryRunning.contains(job.id)) {
                    m_cronHistoryReadAtRun.insert(job.id, std::nullopt);
                    if (!history.contains(job.id)) {
                        history.insert(job.id, {});
                        noneToAsk = true;
                    }
                }
            }
            if (noneToAsk) {
                setCronRunHistory(history);
                storeCronRunHistories();
            }
            if (silent)
                return;
            if (!inventory.hasMore && inventory.jobs.size() >= inventory.total)
                setCronJobLogs(m_cronJobLogs + QStringLiteral("\nCron inventory refreshed."));
            else
                setCronJobLogs(m_cronJobLogs + QStringLiteral("\nCron inventory refreshed, but OpenClaw returned ")
                               + QString::number(inventory.jobs.size()) + QStringLiteral(" of ")
                               + QString::number(inventory.total) + QStringLiteral(" jobs."));
        });
}

void CronController::refreshCronRunHistory(const QString &jobID, bool silent)
{
    for (auto &[queuedID, queuedSilent] : m_cronHistoryQueue) {
        if (queuedID == jobID) {
            queuedSilent = queuedSilent && silent; // one load serves both; a loud one logs its failure
            return;
        }
    }
    m_cronHistoryQueue.append({jobID, silent});
    const auto job = std::find_if(m_cronJobs.cbegin(), m_cronJobs.cend(),
                                  [&jobID](const CronJobInfo &listed) { return listed.id == jobID; });
    m_cronHistoryReadAtRun.insert(jobID, job == m_cronJobs.cend() ? std::nullopt : job->lastRun);
    startQueuedCronHistories();
}

void CronController::startQueuedCronHistories()
{
    for (qsizetype index = 0; index < m_cronHistoryQueue.size() && m_cronHistoryRunning.size() < cronHistoryParallelLoads;) {
        const auto [jobID, silent] = m_cronHistoryQueue.at(index);
        if (m_cronHistoryRunning.contains(jobID)) { // waits for the load of the same job to end
            ++index;
            continue;
        }
        m_cronHistoryQueue.removeAt(index);
        m_cronHistoryRunning.insert(jobID);
        const int limit = CronCommandLines::limits().listing;
        OpenClawAction::start(
            this,
            [jobID, limit](InstallerEngine &) {
                CronHistoryAnswer answer;
                answer.result = ViewModelUtilities::shellCancellable(CronCommandLines::runHistory(jobID), limit);
                if (answer.result.exitCode == 0)
                    answer.runs = CronRunInfo::parseCronRuns(answer.result.output);
                return answer;
            },
            [this, jobID, silent, limit](const CronHistoryAnswer &answer) {
                m_cronHistoryRunning.remove(jobID);
                if (answer.result.exitCode == 0) {
                    CronRunHistory history = m_cronRunHistory;
                    history.insert(jobID, answer.runs);
                    setCronRunHistory(history);
                    storeCronRunHistories();
                } else {
                    m_cronHistoryReadAtRun.remove(jobID); // the next inventory asks again
                }
                if (answer.result.exitCode != 0 && !silent) {
                    setCronJobLogs(m_cronJobLogs + QStringLiteral("\nCould not load run history for ") + jobID
                                   + QStringLiteral(": ") + cronListingFailureText(answer.result, limit));
                }
                startQueuedCronHistories();
            });
    }
}

void CronController::applyStoredCronRunHistories(const QList<CronRunHistoryRecord> &records)
{
    CronRunHistory history = m_cronRunHistory;
    bool added = false;
    for (const CronRunHistoryRecord &record : records) {
        if (m_cronHistoryReadAtRun.contains(record.jobID) || history.contains(record.jobID))
            continue;
        m_cronHistoryReadAtRun.insert(record.jobID, record.readAtRun);
        history.insert(record.jobID, record.runs);
        added = true;
    }
    if (added)
        setCronRunHistory(history);
}

void CronController::storeCronRunHistories()
{
    QList<CronRunHistoryRecord> records;
    for (const CronJobInfo &job : std::as_const(m_cronJobs)) {
        const auto read = m_cronHistoryReadAtRun.constFind(job.id);
        const auto runs = m_cronRunHistory.constFind(job.id);
        const bool queued = std::any_of(m_cronHistoryQueue.cbegin(), m_cronHistoryQueue.cend(),
                                        [&job](const auto &waiting) { return waiting.first == job.id; });
        // A history being read again is stored once it is read, with the run it was asked at.
        if (read == m_cronHistoryReadAtRun.cend() || runs == m_cronRunHistory.cend() || queued
            || m_cronHistoryRunning.contains(job.id))
            continue;
        records.append({job.id, *read, *runs});
    }
    CronRunHistoryStore::save(records, platform::Preferences::standard());
}

void CronController::refreshAutomationReadiness()
{
    if (m_automationReadinessIsLoading)
        return;
    setAutomationReadinessIsLoading(true);
    // The shared status: its command line and limit are the readiness check's own.
    OpenClawAction::start(
        this, [](InstallerEngine &engine) { return GatewayStatusService::status(engine); },
        [this](const GatewayStatusService::Answer &answer) {
            m_core.publishGatewayHealth(answer.healthy, answer.askedAt, answer.timedOut);
            setAutomationReadinessIsLoading(false);
        });
}

void CronController::finishAutomationReceipt(const QUuid &id, AutomationReceipt::Status status, const QString &output)
{
    m_core.ensureRecordsRestored();
    QList<AutomationReceipt> receipts = m_automationReceipts;
    AutomationReceipt::finishAutomationReceipt(receipts, id, status, output);
    if (receipts != m_automationReceipts)
        setAutomationReceipts(receipts);
}

std::optional<AutomationReceipt> CronController::latestAutomationReceipt(AutomationReceipt::Source source,
                                                                             const std::optional<QString> &sourceID) const
{
    return AutomationReceipt::latestAutomationReceipt(m_automationReceipts, source, sourceID);
}

void CronController::restoreAutomationReceipts(const QList<AutomationReceipt> &receipts)
{
    m_automationReceipts = receipts;
    Q_EMIT automationReceiptsChanged();
}

void CronController::storeAutomationReceipts()
{
    AutomationReceiptStore::save(m_automationReceipts, platform::Preferences::standard());
}
