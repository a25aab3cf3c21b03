#pragma once

#include "agents/AgentInfo.h"
#include "agents/AgentScreenRules.h"
#include "automation/AutomationReceipt.h"
#include "automation/CronJobInfo.h"
#include "automation/CronRunInfo.h"
#include "channels/ChannelInfo.h"
#include "engine/GatewayState.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

// What the Cron Jobs screen shows of the job inventory: which jobs the list keeps, which have an
// issue, the readiness texts, the counts, each row's badges and next run, the two panels and the
// run lines. Colours are palette roles ("green", "orange", "blue", "red", "accent", "muted") that
// the views map to their palette. Pure, so that each is a table.
namespace CronScreenRules {

// A capsule badge: its text, the symbol before it and its colour role, as on the Agents screen.
using Badge = AgentScreenRules::Badge;

// What a job's issue depends on beyond the job itself.
struct Context
{
    QList<AgentInfo> agents;
    bool agentsIsLoading = false;
    QList<ChannelInfo> channels;
};

// "All", "Active", "Paused", "Issues", in the picker's order.
QStringList listFilters();

// A job whose agent is not in a loaded agent list, or that delivers to a channel that is missing,
// idle or lacks a target.
bool hasIssue(const CronJobInfo &job, const Context &context);
// The query, trimmed and lower-cased, stands in the job's name, description, agent, message,
// delivery channel and target joined by spaces; an empty query matches every job.
bool matchesSearch(const CronJobInfo &job, const QString &query);
bool passesFilter(const CronJobInfo &job, const QString &filter, const Context &context);
// The indexes of the jobs shown, in inventory order.
QList<int> filteredRows(const QList<CronJobInfo> &jobs, const QString &query, const QString &filter,
                        const Context &context);

// The gateway is named only when an answer said it is down, or its status did not answer.
QStringList readinessIssues(GatewayState gateway, const QList<CronJobInfo> &jobs, const Context &context);
QString emptyListMessage(bool jobsLoading, bool hasJobs);

struct Metrics
{
    int jobs = 0;
    int active = 0;
    int disabled = 0;
    int scheduled = 0;
    friend bool operator==(const Metrics &, const Metrics &) = default;
};
Metrics metrics(const QList<CronJobInfo> &jobs);

// The agent the job names, exactly; none for an absent or empty id.
std::optional<AgentInfo> cronAgent(const CronJobInfo &job, const QList<AgentInfo> &agents);
QString cronRuntimeLabel(const CronJobInfo &job, const QList<AgentInfo> &agents, bool agentsIsLoading);
std::optional<QString> cronModelLabel(const CronJobInfo &job, const QList<AgentInfo> &agents);
// The row's badges after the name: state, then agent and runtime when the job names an agent.
QList<Badge> rowBadges(const CronJobInfo &job, const QList<AgentInfo> &agents, bool agentsIsLoading);
// The model line, else the orange warning of an agent not found, else nothing.
struct ModelLine
{
    QString text;
    bool isWarning = false;
    friend bool operator==(const ModelLine &, const ModelLine &) = default;
};
ModelLine modelLine(const CronJobInfo &job, const QList<AgentInfo> &agents, bool agentsIsLoading);

// The five readings of a next-run text, strictly and untrimmed; zone-less texts are local time.
std::optional<QDateTime> parseCronDate(const QString &text);
// "in 5 min", "2 hr. ago", "now".
QString relativePhrase(const QDateTime &moment, const QDateTime &now);
struct NextRunPreview
{
    QString relative;
    QString exact;
    friend bool operator==(const NextRunPreview &, const NextRunPreview &) = default;
};
NextRunPreview cronNextRunPreview(const CronJobInfo &job, const QDateTime &now = QDateTime::currentDateTime());

// The readiness panel: checking, ready or the issues.
struct ReadinessState
{
    QString icon;
    QString tint;
    QString line;
    bool offersCheckAgain = false;
    friend bool operator==(const ReadinessState &, const ReadinessState &) = default;
};
ReadinessState readinessState(const QStringList &issues, bool isChecking);

QString automationReceiptTint(AutomationReceipt::Status status);
QString receiptIcon(AutomationReceipt::Status status);
QString receiptHeading(const AutomationReceipt &receipt);
QString receiptDetailLine(const AutomationReceipt &receipt);
// The error when present (an empty one hides the line), else the summary.
struct OutcomeLine
{
    QString text;
    bool isError = false;
    friend bool operator==(const OutcomeLine &, const OutcomeLine &) = default;
};
OutcomeLine receiptOutcome(const AutomationReceipt &receipt);
// The whole latest-run panel of a receipt, as a screen model publishes it.
struct ReceiptPanel
{
    QString heading;
    QString status;
    QString icon;
    QString tint = QStringLiteral("muted");
    QString detail;
    OutcomeLine outcome;
};
ReceiptPanel receiptPanel(const AutomationReceipt &receipt);

// A run's status badge: each word capitalised, green check for a success or "ok".
Badge runBadge(const CronRunInfo &run);

// The delete sheet: the typed word, trimmed, is exactly "DELETE"; the button waits while a delete runs.
bool deleteConfirmed(const QString &typed);
bool deleteEnabled(const QString &typed, bool deleting);
QString deleteButtonLabel(bool deleting);

} // namespace CronScreenRules
