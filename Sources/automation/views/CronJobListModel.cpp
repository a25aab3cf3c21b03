/*
 * Serves the scheduled jobs as rows whose values data() works out from four stored pieces: the
 * jobs, the context, the run history and the ids of runs in flight. New jobs reset the whole
 * model, while a change to one of the other three announces just the roles that read it. The proxy
 * model reads the jobs and the context straight from the source model instead of through roles.
 */
#include "automation/views/CronJobListModel.h"

void CronJobListModel::setJobs(const QList<CronJobInfo> &jobs)
{
    // The list is swapped between the two reset calls, as the row count may change and views must
    // drop the indexes they hold.
    beginResetModel();
    m_jobs = jobs;
    endResetModel();
}

void CronJobListModel::setContext(const CronScreenRules::Context &context)
{
    m_context = context;
    // These are the roles that read the context in data(); a new one that does so has to be added
    // here, or views keep showing its old value.
    refreshRows({BadgesRole, ModelLineRole, ModelLineIsWarningRole});
}

void CronJobListModel::setRunHistory(const QHash<QString, QList<CronRunInfo>> &history)
{
    m_history = history;
    refreshRows({RunsRole});
}

void CronJobListModel::setRunsInFlight(const QSet<QString> &jobIDs)
{
    m_inFlight = jobIDs;
    refreshRows({RunInFlightRole});
}

void CronJobListModel::refreshRows(const QList<int> &roles)
{
    // An empty list has no first or last row to name. The caller's value is stored all the same
    // and is read once jobs arrive.
    if (!m_jobs.isEmpty())
        emit dataChanged(index(0), index(int(m_jobs.size()) - 1), roles);
}

int CronJobListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_jobs.size());
}

namespace {

QVariantList cronListBadges(const QList<CronScreenRules::Badge> &badges)
{
    QVariantList list;
    for (const CronScreenRules::Badge &badge : badges)
        list << badge.toVariant();
    return list;
}

// A run line: its badge and each text that is present (an absent one is null, so the line leaves it out).
QVariantMap cronListRun(const CronRunInfo &run)
{
    const auto text = [](const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); };
    QVariantMap line = CronScreenRules::runBadge(run).toVariant();
    line.insert(QStringLiteral("runID"), run.id);
    line.insert(QStringLiteral("startedAt"), text(run.startedAt));
    line.insert(QStringLiteral("duration"), text(run.duration));
    line.insert(QStringLiteral("model"), text(run.model));
    line.insert(QStringLiteral("destination"), run.destination ? QVariant(QStringLiteral("to ") + *run.destination) : QVariant());
    line.insert(QStringLiteral("error"), text(run.error));
    return line;
}

} // namespace

QVariant CronJobListModel::data(const QModelIndex &index, int role) const
{
    // Turns away the root index, rows out of range and indexes of other models, so at() below
    // stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const CronJobInfo &job = m_jobs.at(index.row());
    switch (role) {
    case JobIDRole:
        return job.id;
    case NameRole:
        return job.name;
    case DescriptionRole:
        return job.description.value_or(QString());
    case EnabledRole:
        return job.enabled;
    case DetailSummaryRole:
        return job.detailSummary();
    case BadgesRole:
        return cronListBadges(CronScreenRules::rowBadges(job, m_context.agents, m_context.agentsIsLoading));
    case NextRunRelativeRole:
        return CronScreenRules::cronNextRunPreview(job).relative;
    case NextRunExactRole:
        return CronScreenRules::cronNextRunPreview(job).exact;
    case ModelLineRole:
        return CronScreenRules::modelLine(job, m_context.agents, m_context.agentsIsLoading).text;
    case ModelLineIsWarningRole:
        return CronScreenRules::modelLine(job, m_context.agents, m_context.agentsIsLoading).isWarning;
    case RunInFlightRole:
        return m_inFlight.contains(job.id);
    case RunsRole: {
        QVariantList runs;
        // A job without history gives an empty list here, so the role is then an empty list and
        // not a null value.
        for (const CronRunInfo &run : m_history.value(job.id))
            runs << cronListRun(run);
        return runs;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> CronJobListModel::roleNames() const
{
    // QML delegates reach a role by the name given here, so a new role needs an entry, and
    // renaming one breaks the bindings that use it.
    return {{JobIDRole, "jobID"},
            {NameRole, "name"},
            {DescriptionRole, "jobDescription"},
            {EnabledRole, "enabled"},
            {DetailSummaryRole, "detailSummary"},
            {BadgesRole, "badges"},
            {NextRunRelativeRole, "nextRunRelative"},
            {NextRunExactRole, "nextRunExact"},
            {ModelLineRole, "modelLine"},
            {ModelLineIsWarningRole, "modelLineIsWarning"},
            {RunInFlightRole, "runInFlight"},
            {RunsRole, "runs"}};
}

CronJobFilterModel::CronJobFilterModel(CronJobListModel *jobs, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_jobs(jobs)
{
    setSourceModel(jobs);
}

void CronJobFilterModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    invalidateFilter();
}

void CronJobFilterModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    invalidateFilter();
}

void CronJobFilterModel::refilter()
{
    // The other filters and the search look at the job alone, so new agents or channels cannot
    // change what they keep.
    if (m_filter == QLatin1String("Issues"))
        invalidateFilter();
}

bool CronJobFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const CronJobInfo &job = m_jobs->jobs().at(sourceRow);
    return CronScreenRules::matchesSearch(job, m_query) && CronScreenRules::passesFilter(job, m_filter, m_jobs->context());
}
