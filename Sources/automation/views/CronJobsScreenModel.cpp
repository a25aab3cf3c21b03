/*
 * Joins the scheduled jobs' controller to the Cron Jobs screen. setState() connects the signals of
 * the controller, its agents, its channels and the core to handlers that copy values into the list
 * model or into cached members, or just announce a change; the getters then read those caches or
 * ask the controller. Row actions go the other way: they look a job up by id in the unfiltered
 * list and hand it to the controller. Without a controller the refreshes and row actions do
 * nothing.
 */
#include "automation/views/CronJobsScreenModel.h"

#include "agents/AgentScreenRules.h"
#include "core/OpenClawDocs.h"
#include "platform/ToolPaths.h"
#include "core/OpenClawAction.h"

CronJobsScreenModel::CronJobsScreenModel(QObject *parent)
    : QObject(parent)
{
    // The count follows the rows the filter keeps.
    connect(&m_filtered, &QAbstractItemModel::modelReset, this, &CronJobsScreenModel::shownCountChanged);
    connect(&m_filtered, &QAbstractItemModel::layoutChanged, this, &CronJobsScreenModel::shownCountChanged);
    // A new query or filter adds and drops rows without a reset, so modelReset alone would leave
    // the count stale.
    connect(&m_filtered, &QAbstractItemModel::rowsInserted, this, &CronJobsScreenModel::shownCountChanged);
    connect(&m_filtered, &QAbstractItemModel::rowsRemoved, this, &CronJobsScreenModel::shownCountChanged);
}

void CronJobsScreenModel::setState(CronController *state)
{
    // A controller no longer followed leaves the connections to its neighbours behind too.
    if (!m_state.relinkWithNeighbours(state, &CronController::neighbours))
        return;
    // The lambdas below read m_state without a null check, so their connections must not outlive
    // the link to this controller.
    if (m_state) {
        CronController *linked = m_state.get();
        connect(linked, &CronController::cronJobsChanged, this, &CronJobsScreenModel::updateJobs);
        connect(linked->agents()->agentsModel(), &QAbstractItemModel::modelReset, this, &CronJobsScreenModel::updateContext);
        connect(linked->agents(), &AgentsController::agentsIsLoadingChanged, this, &CronJobsScreenModel::updateContext);
        connect(linked->channels(), &ChannelsController::channelsChanged, this, &CronJobsScreenModel::updateContext);
        connect(linked, &CronController::cronRunHistoryChanged, this,
                [this] { m_all.setRunHistory(m_state->cronRunHistory()); });
        connect(linked, &CronController::cronManualRunInFlightJobIDsChanged, this,
                [this] { m_all.setRunsInFlight(m_state->cronManualRunInFlightJobIDs()); });
        connect(linked, &CronController::automationReceiptsChanged, this, &CronJobsScreenModel::updateReceipt);
        connect(linked, &CronController::cronSearchQueryChanged, this,
                [this] { m_filtered.setQuery(m_state->cronSearchQuery()); });
        connect(linked, &CronController::cronListFilterChanged, this,
                [this] { m_filtered.setFilter(m_state->cronListFilter()); });
        for (auto signal : {&CronController::cronJobsIsLoadingChanged, &CronController::automationReadinessIsLoadingChanged})
            connect(linked, signal, this, &CronJobsScreenModel::changed);
        connect(linked->channels(), &ChannelsController::channelsIsLoadingChanged, this, &CronJobsScreenModel::changed);
        for (auto signal : {&ApplicationCore::gatewayIsRunningChanged, &ApplicationCore::gatewayHasAnsweredChanged,
                            &ApplicationCore::gatewayNotAnsweringChanged})
            connect(linked->core(), signal, this, [this] {
                // The gateway state goes into the cached issues, which must be renewed before the
                // signal makes bindings read them.
                updateReadiness();
                emit changed();
            });
        // Signals tell only of later changes, so the values the controller already holds are
        // copied here.
        m_filtered.setQuery(linked->cronSearchQuery());
        m_filtered.setFilter(linked->cronListFilter());
        m_all.setRunHistory(linked->cronRunHistory());
        m_all.setRunsInFlight(linked->cronManualRunInFlightJobIDs());
    }
    // Run for a null controller too, to empty the context, the jobs and the receipt. updateJobs()
    // comes after updateContext(), so its updateReadiness() judges the new jobs with the new
    // context.
    updateContext();
    updateJobs();
    updateReceipt();
    emit stateChanged();
}

void CronJobsScreenModel::updateJobs()
{
    const QList<CronJobInfo> jobs = m_state ? m_state->cronJobs() : QList<CronJobInfo>();
    m_metrics = CronScreenRules::metrics(jobs);
    m_all.setJobs(jobs);
    // Reads the jobs back from m_all, so it has to follow setJobs().
    updateReadiness();
    emit changed();
}

void CronJobsScreenModel::updateContext()
{
    if (m_state)
        m_all.setContext({m_state->agents()->agents(), m_state->agents()->agentsIsLoading(), m_state->channels()->channels()});
    else
        m_all.setContext({});
    // The issue filter takes the context from m_all, so it must run again after setContext() has
    // stored the new one.
    m_filtered.refilter();
    updateReadiness();
    emit changed();
}

void CronJobsScreenModel::updateReceipt()
{
    const std::optional<AutomationReceipt> latest =
        m_state ? m_state->latestAutomationReceipt(AutomationReceipt::Source::cron, std::nullopt) : std::nullopt;
    m_hasReceipt = latest.has_value();
    // Without a receipt the panel is blanked, so no text of an earlier run stays behind.
    m_receipt = latest ? CronScreenRules::receiptPanel(*latest) : CronScreenRules::ReceiptPanel{};
    emit changed();
}

QString CronJobsScreenModel::emptyText() const
{
    // Looks at the whole inventory and not at the filtered rows: with 5 jobs of which the search
    // keeps none, the text speaks of the search and filter, not of missing jobs.
    return CronScreenRules::emptyListMessage(m_state && m_state->cronJobsIsLoading(), m_metrics.jobs > 0);
}

bool CronJobsScreenModel::readinessIsChecking() const
{
    return m_state
           && (m_state->automationReadinessIsLoading() || m_state->cronJobsIsLoading()
               || m_state->agents()->agentsIsLoading() || m_state->channels()->channelsIsLoading()
               || m_state->core()->gatewayState() == GatewayState::Checking);
}

void CronJobsScreenModel::updateReadiness()
{
    m_readinessIssues = m_state ? CronScreenRules::readinessIssues(m_state->core()->gatewayState(), m_all.jobs(), m_all.context())
                                : QStringList();
}

CronScreenRules::ReadinessState CronJobsScreenModel::readiness() const
{
    return CronScreenRules::readinessState(readinessIssues(), readinessIsChecking());
}

void CronJobsScreenModel::shown()
{
    if (!m_state)
        return;
    // Compared with the controllers' status texts, so the wording must stay the same on both
    // sides; a job list in any other status is not refreshed from here.
    const QString notLoaded = QStringLiteral("Not loaded");
    m_state->refreshAutomationReadiness();
    // A loaded but empty inventory is not asked again; empty agents or channels are.
    if (m_state->cronJobsStatus() == notLoaded)
        m_state->refreshCronJobs(false);
    if (m_state->agents()->agentsStatus() == notLoaded || m_state->agents()->agents().isEmpty())
        m_state->agents()->refreshAgents();
    if (m_state->channels()->channelsStatus() == notLoaded || m_state->channels()->channels().isEmpty())
        m_state->channels()->refreshChannels();
}

void CronJobsScreenModel::checkAgain()
{
    if (!m_state)
        return;
    // Unlike shown(), this asks for everything, whatever is already loaded.
    m_state->refreshAutomationReadiness();
    m_state->agents()->refreshAgents();
    m_state->channels()->refreshChannels();
    m_state->refreshCronJobs(true);
}

void CronJobsScreenModel::openDocs()
{
    // Like a browser that does not open, a refusal of the profile guard is not reported.
    const QString command = AgentScreenRules::openDocsCommand(platform::ToolPaths::path(platform::Tool::Open),
                                                              openClawDocsAddress(QStringLiteral("/cli/cron")));
    // The command is captured by value, since this method's locals may be gone when the work runs.
    OpenClawAction::start(
        this, [command](InstallerEngine &) { return OpenClawAction::run(command, OpenClawAction::limits().listing); },
        [](const ShellResult &) {});
}

std::optional<CronJobInfo> CronJobsScreenModel::job(const QString &jobID) const
{
    // Searches the jobs the filter hides as well, and returns a copy, which stays valid when a
    // refresh replaces the list.
    for (const CronJobInfo &candidate : m_all.jobs()) {
        if (candidate.id == jobID)
            return candidate;
    }
    return std::nullopt;
}

void CronJobsScreenModel::editJob(const QString &jobID)
{
    // An id whose job has left the list since its row was drawn finds nothing, and the request is
    // dropped.
    if (const auto found = job(jobID); found && m_state)
        m_state->prepareCronJobEditor(*found);
}

void CronJobsScreenModel::requestDelete(const QString &jobID)
{
    if (const auto found = job(jobID); found && m_state)
        m_state->requestDeleteCronJob(*found);
}
