/*
 * Holds the decisions behind the Cron Jobs screen as free functions that keep no state between
 * calls and turn jobs, agents, channels and receipts into texts, icons and tints. hasIssue()
 * serves both the Issues filter and the readiness count, so the two agree on which jobs are in
 * trouble. cronAgent() is the lookup behind a row's badges and model line, while parseCronDate()
 * and relativePhrase() together make the next-run preview. receiptPanel() puts the single receipt
 * functions together.
 */
#include "automation/views/CronScreenRules.h"

#include "core/ViewModelUtilities.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <cstdlib>

namespace CronScreenRules {

QStringList listFilters()
{
    // passesFilter() compares with these same texts, and CronJobFilterModel::refilter() with
    // "Issues". A text changed here alone would match no case there and keep every job.
    return {QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Paused"), QStringLiteral("Issues")};
}

// A job has an issue when its agent is not in the list or when its delivery to a channel lacks
// something it needs. The first failing test decides; a job without an agent id passes on to the
// delivery tests.
bool hasIssue(const CronJobInfo &job, const Context &context)
{
    // While the agents load, a job is not blamed for an agent the list may still bring.
    if (job.agentID && !job.agentID->isEmpty() && !context.agentsIsLoading) {
        const bool known = std::any_of(context.agents.cbegin(), context.agents.cend(),
                                       [&](const AgentInfo &agent) { return agent.id == *job.agentID; });
        if (!known)
            return true;
    }
    // The channel fields matter in this delivery mode alone, so a job with another mode is done
    // here.
    if (job.deliveryMode != QLatin1String("channel"))
        return false;
    if (!job.deliveryChannel || job.deliveryChannel->isEmpty())
        return true;
    // Channel ids match whatever their case, so "Main" finds "main", while the agent ids above
    // must match exactly.
    const auto channel = std::find_if(context.channels.cbegin(), context.channels.cend(), [&](const ChannelInfo &c) {
        return c.id.compare(*job.deliveryChannel, Qt::CaseInsensitive) == 0;
    });
    // Running or connected is enough; a channel that is neither counts as an issue, like one that
    // is not in the list.
    if (channel == context.channels.cend() || !(channel->running || channel->connected))
        return true;
    // A recipient made of spaces counts as missing.
    return job.deliveryTo.value_or(QString()).trimmed().isEmpty();
}

bool matchesSearch(const CronJobInfo &job, const QString &query)
{
    // A query of nothing but spaces becomes empty and keeps every job.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    // The fields are joined by one space, so a query can run across two neighbours: a name ending
    // in "backup" before a description starting with "daily" is found by "backup daily".
    const QString haystack = QStringList{job.name,
                                         job.description.value_or(QString()),
                                         job.agentID.value_or(QString()),
                                         job.message,
                                         job.deliveryChannel.value_or(QString()),
                                         job.deliveryTo.value_or(QString())}
                                 .join(QLatin1Char(' '))
                                 .toLower();
    return haystack.contains(needle);
}

bool passesFilter(const CronJobInfo &job, const QString &filter, const Context &context)
{
    if (filter == QLatin1String("Active"))
        return job.enabled;
    if (filter == QLatin1String("Paused"))
        return !job.enabled;
    if (filter == QLatin1String("Issues"))
        return hasIssue(job, context);
    // "All" ends here, and so does a text that is none of the known filters.
    return true;
}

QList<int> filteredRows(const QList<CronJobInfo> &jobs, const QString &query, const QString &filter,
                        const Context &context)
{
    QList<int> rows;
    for (int i = 0; i < jobs.size(); ++i) {
        // The same two tests as in CronJobFilterModel::filterAcceptsRow(); a change to one place
        // has to be made in the other for both to keep the same rows.
        if (matchesSearch(jobs.at(i), query) && passesFilter(jobs.at(i), filter, context))
            rows.append(i);
    }
    return rows;
}

QStringList readinessIssues(GatewayState gateway, const QList<CronJobInfo> &jobs, const Context &context)
{
    QStringList issues;
    if (gateway == GatewayState::Offline)
        issues << QStringLiteral("OpenClaw Gateway is offline");
    else if (gateway == GatewayState::NotAnswering)
        issues << QStringLiteral("OpenClaw Gateway is not answering");
    // While the agents still load, an empty list does not yet mean that there are none.
    if (!context.agentsIsLoading && context.agents.isEmpty())
        issues << QStringLiteral("No agent is available");
    // Paused jobs are left out: of 3 jobs with an issue, 1 of them paused, the line reads "2
    // active jobs need attention".
    const auto count = std::count_if(jobs.cbegin(), jobs.cend(),
                                     [&](const CronJobInfo &job) { return job.enabled && hasIssue(job, context); });
    if (count > 0) {
        // "need" for every count, one included, as the screen has always said it.
        issues << QString::number(count) + QStringLiteral(" active job") + (count == 1 ? QString() : QStringLiteral("s"))
                      + QStringLiteral(" need attention");
    }
    return issues;
}

QString emptyListMessage(bool jobsLoading, bool hasJobs)
{
    // Loading is tested first, since the job list may still change and make either of the other
    // texts wrong.
    if (jobsLoading)
        return QStringLiteral("Checking cron jobs...");
    if (hasJobs)
        return QStringLiteral("No jobs match the current search and filter.");
    return QStringLiteral("No cron jobs configured yet.");
}

// The active and disabled counts add up to the number of jobs, but scheduled overlaps both: a
// paused job with a next run counts in disabled and in scheduled.
Metrics metrics(const QList<CronJobInfo> &jobs)
{
    Metrics result;
    result.jobs = int(jobs.size());
    for (const CronJobInfo &job : jobs) {
        (job.enabled ? result.active : result.disabled) += 1;
        // Either sign of a schedule will do; a label of exactly "Schedule" does not count as one.
        if (job.nextRun || job.scheduleLabel != QLatin1String("Schedule"))
            ++result.scheduled;
    }
    return result;
}

// Null stands both for a job without an agent and for an id the list does not hold, so callers
// that must tell the two apart look at job.agentID themselves.
std::optional<AgentInfo> cronAgent(const CronJobInfo &job, const QList<AgentInfo> &agents)
{
    if (!job.agentID || job.agentID->isEmpty())
        return std::nullopt;
    for (const AgentInfo &agent : agents) {
        if (agent.id == *job.agentID)
            return agent;
    }
    return std::nullopt;
}

QString cronRuntimeLabel(const CronJobInfo &job, const QList<AgentInfo> &agents, bool agentsIsLoading)
{
    // A known agent answers even while a refresh runs; the checking text is for an id that is not
    // found yet.
    if (const auto agent = cronAgent(job, agents))
        return agent->runtimeLabel();
    if (!job.agentID)
        return QStringLiteral("No agent");
    return agentsIsLoading ? QStringLiteral("Checking runtime...") : QStringLiteral("Runtime unknown");
}

std::optional<QString> cronModelLabel(const CronJobInfo &job, const QList<AgentInfo> &agents)
{
    const auto agent = cronAgent(job, agents);
    if (!agent || !agent->model || agent->model->isEmpty())
        return std::nullopt;
    return agent->model;
}

QList<Badge> rowBadges(const CronJobInfo &job, const QList<AgentInfo> &agents, bool agentsIsLoading)
{
    QList<Badge> badges;
    badges << (job.enabled ? Badge{QStringLiteral("Active"), QStringLiteral("checkmark.circle.fill"), QStringLiteral("green")}
                           : Badge{QStringLiteral("Disabled"), QStringLiteral("pause.circle.fill"), QStringLiteral("muted")});
    // Without an agent id the row has this one badge, with one it has three.
    if (!job.agentID)
        return badges;
    const auto agent = cronAgent(job, agents);
    // An agent missing from the list is shown by its raw id, and its runtime badge below turns
    // orange.
    badges << Badge{QStringLiteral("Agent: ") + (agent ? agent->displayName() : *job.agentID),
                    QStringLiteral("person.crop.circle"), QStringLiteral("muted")};
    const QString runtime = cronRuntimeLabel(job, agents, agentsIsLoading);
    badges << Badge{runtime,
                    runtime == QLatin1String("Local LLM") ? QStringLiteral("desktopcomputer") : QStringLiteral("cloud.fill"),
                    agent ? agent->runtimeTint() : QStringLiteral("orange")};
    return badges;
}

ModelLine modelLine(const CronJobInfo &job, const QList<AgentInfo> &agents, bool agentsIsLoading)
{
    if (const auto model = cronModelLabel(job, agents))
        return {*model, false};
    // An empty line and no warning: there is no agent to look for, or the list may still bring it.
    if (!job.agentID || agentsIsLoading)
        return {};
    return {QStringLiteral("Agent runtime not found. Refresh Agents to verify the model before relying on this job."), true};
}

// Reads a next-run stamp in one of two forms: joined by T with a zone, or by a space without one.
// Any other text gives null, and cronNextRunPreview() then shows that text as it is.
std::optional<QDateTime> parseCronDate(const QString &text)
{
    // A date, T or a space, hours and minutes, optional seconds and, after T only, a zone. No
    // fractional seconds: a millisecond stamp is not one of the readings.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})([T ])(\d{2}):(\d{2})(?::(\d{2}))?(Z|[+-]\d{2}:\d{2})?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool joinedByT = match.captured(4) == QLatin1String("T");
    const QString zone = match.captured(8);
    // Refuses the two mixed forms: T without a zone (true == true) and a space with a zone (false
    // == false).
    if (joinedByT == zone.isEmpty())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Seconds left out are captured as an empty string, which toInt() reads as 0.
    const QTime time(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(7).toInt());
    // The pattern checks digits and not ranges, so month 13 or hour 25 gets this far and is
    // refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The form with a space names no zone and is taken as this machine's local time.
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    int offset = 0;
    if (zone != QLatin1String("Z")) {
        // "+05:30" gives (5 * 60 + 30) * 60 = 19800 seconds. The sign is applied afterwards, so
        // that it covers the hours and the minutes alike.
        offset = (zone.mid(1, 2).toInt() * 60 + zone.mid(4, 2).toInt()) * 60;
        if (zone.startsWith(QLatin1Char('-')))
            offset = -offset;
    }
    return QDateTime(date, time, QTimeZone(offset)).toUTC();
}

// Names the distance in its largest whole unit and drops the rest: 5400 seconds ahead is "in 1
// hr.", 172800 seconds back is "2 days ago".
QString relativePhrase(const QDateTime &moment, const QDateTime &now)
{
    const qint64 seconds = now.secsTo(moment);
    const qint64 magnitude = std::llabs(seconds);
    if (magnitude < 1)
        return QStringLiteral("now");
    struct Unit
    {
        qint64 seconds;
        const char *singular;
        const char *plural;
    };
    // Largest first, as the loop takes the first unit that fits. A month is 30 days and a year
    // 365, so 364 days give 364 / 30 = "12 mo." and one day more gives "1 yr.".
    static constexpr Unit units[] = {{365 * 86400, "yr.", "yr."}, {30 * 86400, "mo.", "mo."}, {7 * 86400, "wk.", "wk."},
                                     {86400, "day", "days"},      {3600, "hr.", "hr."},        {60, "min", "min"},
                                     {1, "sec.", "sec."}};
    for (const Unit &unit : units) {
        if (magnitude < unit.seconds)
            continue;
        const qint64 count = magnitude / unit.seconds;
        const QString amount = QString::number(count) + QLatin1Char(' ')
                               + QString::fromLatin1(count == 1 ? unit.singular : unit.plural);
        return seconds > 0 ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
    }
    return QStringLiteral("now");
}

NextRunPreview cronNextRunPreview(const CronJobInfo &job, const QDateTime &now)
{
    // Tested before the date, so a paused job does not show a next run it may still carry.
    if (!job.enabled)
        return {QStringLiteral("Stopped"), QStringLiteral("This job will not run until it is started.")};
    if (!job.nextRun || job.nextRun->isEmpty())
        return {QStringLiteral("Next run unknown"), job.scheduleLabel};
    const auto moment = parseCronDate(*job.nextRun);
    if (!moment)
        return {QStringLiteral("Next run set"), *job.nextRun};
    return {relativePhrase(*moment, now), ViewModelUtilities::shortDateTime(*moment) + QString::fromUtf8(" \u00b7 ")
                                              + QString::fromUtf8(QTimeZone::systemTimeZoneId())};
}

ReadinessState readinessState(const QStringList &issues, bool isChecking)
{
    // Checking hides issues already found, since they may rest on lists that are about to change.
    // The button to check again is offered only when issues are shown.
    if (isChecking)
        return {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("blue"),
                QStringLiteral("Checking Gateway, agents, and delivery channels..."), false};
    if (issues.isEmpty())
        return {QStringLiteral("checkmark.shield.fill"), QStringLiteral("green"),
                QStringLiteral("Gateway, agents, and delivery channels are ready."), false};
    return {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("orange"),
            issues.join(QString::fromUtf8(" \u00b7 ")), true};
}

QString automationReceiptTint(AutomationReceipt::Status status)
{
    // There is no default case, so a compiler can warn when a new status is not handled. An
    // unknown status, or a value outside the enum, ends at orange.
    switch (status) {
    case AutomationReceipt::Status::running:
        return QStringLiteral("blue");
    case AutomationReceipt::Status::succeeded:
        return QStringLiteral("green");
    case AutomationReceipt::Status::failed:
        return QStringLiteral("red");
    case AutomationReceipt::Status::unknown:
        break;
    }
    return QStringLiteral("orange");
}

QString receiptIcon(AutomationReceipt::Status status)
{
    switch (status) {
    case AutomationReceipt::Status::running:
        return QStringLiteral("hourglass");
    case AutomationReceipt::Status::succeeded:
        return QStringLiteral("checkmark.seal.fill");
    case AutomationReceipt::Status::failed:
        return QStringLiteral("xmark.octagon.fill");
    case AutomationReceipt::Status::unknown:
        break;
    }
    return QStringLiteral("questionmark.diamond.fill");
}

QString receiptHeading(const AutomationReceipt &receipt)
{
    return QStringLiteral("Latest ") + AutomationReceipt::sourceText(receipt.source) + QStringLiteral(" run");
}

QString receiptDetailLine(const AutomationReceipt &receipt)
{
    QStringList parts{receipt.title};
    // Absent parts are skipped and not left blank, so no two separators meet: with just a
    // duration, the line is the title, one dot and the duration.
    for (const std::optional<QString> &part :
         {receipt.agentID, receipt.modelID, receipt.destination, receipt.durationLabel()}) {
        if (part)
            parts << *part;
    }
    return parts.join(QString::fromUtf8(" \u00b7 "));
}

OutcomeLine receiptOutcome(const AutomationReceipt &receipt)
{
    // An error wins over a summary, and even an empty one marks the outcome as an error.
    if (receipt.error)
        return {*receipt.error, true};
    return {receipt.summary.value_or(QString()), false};
}

Badge runBadge(const CronRunInfo &run)
{
    // Gives each word a capital and lower-cases the rest, so "TIMED out" becomes "Timed Out". The
    // split keeps empty parts, so repeated spaces survive the join.
    QStringList words = run.status.split(QLatin1Char(' '));
    for (QString &word : words) {
        word = word.toLower();
        // Two spaces in a row give an empty word, which has no first letter to change.
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    }
    const QString lowered = run.status.toLower();
    const bool good = lowered.contains(QLatin1String("success")) || lowered == QLatin1String("ok");
    return {words.join(QLatin1Char(' ')),
            good ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"),
            run.statusTint()};
}

bool deleteConfirmed(const QString &typed)
{
    // Spaces around the word are forgiven but its case is not: " DELETE " confirms, "delete" does
    // not.
    return typed.trimmed() == QLatin1String("DELETE");
}

bool deleteEnabled(const QString &typed, bool deleting)
{
    // While a deletion runs the button stays off even with the word typed, so it cannot start a
    // second one.
    return !deleting && deleteConfirmed(typed);
}

QString deleteButtonLabel(bool deleting)
{
    return deleting ? QStringLiteral("Deleting...") : QStringLiteral("Delete cron job");
}

ReceiptPanel receiptPanel(const AutomationReceipt &receipt)
{
    // The fields are filled by position, so this order must follow the one in ReceiptPanel.
    return {receiptHeading(receipt), AutomationReceipt::statusText(receipt.status), receiptIcon(receipt.status),
            automationReceiptTint(receipt.status), receiptDetailLine(receipt), receiptOutcome(receipt)};
}

} // namespace CronScreenRules
