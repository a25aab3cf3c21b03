/*
 * Decides from plain values which cards a column shows, which need attention, and which texts,
 * symbols and colour roles a tile gets. No function keeps state between calls, so callers must ask
 * again when the cards, the settings or the context change. A single issue test feeds the "Issues"
 * filter, the issue count and the readiness text, which keeps the three in agreement. Column ids
 * and filter names are compared as exact, case-sensitive strings, and an unknown one ends in a
 * default text or in no filtering.
 */
#include "board/views/KanbanScreenRules.h"

#include <QtCore/QRegularExpression>

namespace KanbanScreenRules {

namespace {

const QString kanbanDoneColumnID = QStringLiteral("done");

bool kanbanAgentIsMissing(const QString &agentID, const Context &context)
{
    // An agent that is absent from a list still loading proves nothing, so no card is flagged
    // until loading ends.
    if (context.agentsIsLoading)
        return false;
    // none_of is true for an empty list: once loading has ended without agents, every card counts
    // as missing its agent.
    return std::none_of(context.agents.cbegin(), context.agents.cend(),
                        [&agentID](const AgentInfo &agent) { return agent.id == agentID; });
}

bool kanbanDeliveryIsBroken(const KanbanCard &card, const Context &context)
{
    if (card.deliveryMode != QLatin1String("channel"))
        return false;
    // A recipient made only of blanks counts as none.
    if (card.deliveryTo.trimmed().isEmpty())
        return true;
    // Channel ids match here whatever their case, while kanbanDeliveryLabel compares them exactly.
    const auto channel = std::find_if(context.channels.cbegin(), context.channels.cend(), [&card](const ChannelInfo &info) {
        return info.id.compare(card.deliveryChannel, Qt::CaseInsensitive) == 0;
    });
    // The end check must come first, as the right side dereferences the iterator. Either flag is
    // enough: a channel that runs without being connected still counts as usable.
    return channel == context.channels.cend() || !(channel->connected || channel->running);
}

bool kanbanMatchesSearch(const KanbanCard &card, const QString &query)
{
    // The query must arrive trimmed and in lower case, as kanbanCardIsShown passes it, because
    // only the card's side is lowered here.
    if (query.isEmpty())
        return true;
    // Joining the fields with a blank lets a query span two neighbours: title "Fix login" and
    // detail "Retry twice" give "fix login retry twice ...", which "login retry" matches.
    const QString haystack = QStringList{card.title, card.detail, card.priority, card.agentID, card.deliveryChannel, card.deliveryTo}
                                 .join(QLatin1Char(' '))
                                 .toLower();
    return haystack.contains(query);
}

} // namespace

QStringList listFilters()
{
    return {QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Scheduled"), QStringLiteral("Issues")};
}

bool kanbanCardHasIssue(const KanbanCard &card, const Context &context)
{
    return kanbanAgentIsMissing(card.agentID, context) || (card.cronEnabled && card.cronJobID.isEmpty())
           || kanbanDeliveryIsBroken(card, context);
}

bool kanbanCardIsShown(const KanbanCard &card, const QString &columnID, const ViewSettings &settings, const Context &context)
{
    // Hiding wins over everything after it: a card in "done" stays hidden even while it runs and
    // the filter is "Active".
    if (settings.hideCompleted && columnID == kanbanDoneColumnID)
        return false;
    if (!kanbanMatchesSearch(card, settings.searchQuery.trimmed().toLower()))
        return false;
    // A running card is active in whichever column it sits, so one started from "backlog" appears
    // here too.
    if (settings.listFilter == QLatin1String("Active"))
        return columnID == QLatin1String("doing") || columnID == QLatin1String("review") || context.runningCardIDs.contains(card.id);
    // The linked job decides, not cronEnabled. A card with automation on but no job is left out
    // here and appears under "Issues".
    if (settings.listFilter == QLatin1String("Scheduled"))
        return !card.cronJobID.isEmpty();
    if (settings.listFilter == QLatin1String("Issues"))
        return kanbanCardHasIssue(card, context);
    // Reached for "All" and for any filter name not handled above, so an unknown filter hides
    // nothing.
    return true;
}

QList<KanbanCard> filteredKanbanCards(const KanbanColumn &column, const ViewSettings &settings, const Context &context)
{
    QList<KanbanCard> shown;
    for (const KanbanCard &card : column.cards)
        if (kanbanCardIsShown(card, column.id, settings, context))
            shown.append(card);
    return shown;
}

int kanbanIssueCount(const QList<KanbanColumn> &columns, const Context &context)
{
    int count = 0;
    // Goes over the columns' full card lists, so the count ignores search and filters. A card with
    // several issues adds one.
    for (const KanbanColumn &column : columns)
        for (const KanbanCard &card : column.cards)
            count += kanbanCardHasIssue(card, context) ? 1 : 0;
    return count;
}

QStringList kanbanReadinessIssues(GatewayState gateway, const QList<KanbanColumn> &columns, const Context &context)
{
    QStringList issues;
    if (gateway == GatewayState::Offline)
        issues.append(QStringLiteral("OpenClaw Gateway is offline"));
    else if (gateway == GatewayState::NotAnswering)
        issues.append(QStringLiteral("OpenClaw Gateway is not answering"));
    // The same loading rule as for a single card: an empty list is reported only after loading has
    // ended.
    if (!context.agentsIsLoading && context.agents.isEmpty())
        issues.append(QStringLiteral("No agent is available"));
    if (const int count = kanbanIssueCount(columns, context); count > 0)
        issues.append(QString::number(count) + QStringLiteral(" task") + (count == 1 ? QString() : QStringLiteral("s"))
                      + QStringLiteral(" need attention"));
    return issues;
}

Metrics metrics(const QList<KanbanColumn> &columns, qsizetype agentCount)
{
    Metrics counted;
    // The template argument is spelled out because qsizetype and the int literal would not deduce
    // to one type. An agentCount of 0 gives 1.
    counted.agents = int(std::max<qsizetype>(agentCount, 1));
    bool inProgressCounted = false;
    for (const KanbanColumn &column : columns) {
        counted.tasks += int(column.cards.size());
        // Only the first column with the id "doing" sets inProgress, while tasks adds up all
        // columns, repeated ids included.
        if (column.id == QLatin1String("doing") && !inProgressCounted) {
            counted.inProgress = int(column.cards.size());
            inProgressCounted = true;
        }
        // Counts cards with automation on, whether or not a job is linked to them yet.
        for (const KanbanCard &card : column.cards)
            counted.schedulable += card.cronEnabled ? 1 : 0;
    }
    return counted;
}

// The visible rows are not looked at: a column with cards and no filter would still get "No
// matching tasks". The result therefore only makes sense when the filter keeps no row.
EmptyState columnEmptyState(const KanbanColumn &column, const ViewSettings &settings)
{
    if (settings.hideCompleted && column.id == kanbanDoneColumnID)
        return {false, QStringLiteral("eye.slash"), QStringLiteral("Completed tasks hidden")};
    // The typed search counts here, blanks and all: a column the user emptied by searching says so.
    if (column.cards.isEmpty() && settings.searchQuery.isEmpty() && settings.listFilter == QLatin1String("All"))
        return {true, QStringLiteral("plus.circle"), QStringLiteral("Add task")};
    return {false, QStringLiteral("line.3.horizontal.decrease.circle"), QStringLiteral("No matching tasks")};
}

QString kanbanColumnDescription(const QString &columnID)
{
    if (columnID == QLatin1String("backlog"))
        return QStringLiteral("Ideas and tasks. Not started.");
    if (columnID == QLatin1String("ready"))
        return QStringLiteral("Prioritized and waiting.");
    if (columnID == QLatin1String("doing"))
        return QStringLiteral("Work has started.");
    if (columnID == QLatin1String("review"))
        return QStringLiteral("Waiting for validation.");
    if (columnID == kanbanDoneColumnID)
        return QStringLiteral("Finished work.");
    return QStringLiteral("Kanban stage.");
}

QString kanbanCardStateLabel(const QString &columnID)
{
    if (columnID == QLatin1String("backlog"))
        return QStringLiteral("Not started");
    if (columnID == QLatin1String("ready"))
        return QStringLiteral("Ready");
    if (columnID == QLatin1String("doing"))
        return QStringLiteral("Started");
    if (columnID == QLatin1String("review"))
        return QStringLiteral("Review");
    if (columnID == kanbanDoneColumnID)
        return QStringLiteral("Done");
    return QStringLiteral("Task");
}

QString kanbanCardStateIcon(const QString &columnID)
{
    if (columnID == QLatin1String("backlog"))
        return QStringLiteral("tray.full");
    if (columnID == QLatin1String("ready"))
        return QStringLiteral("checklist");
    if (columnID == QLatin1String("doing"))
        return QStringLiteral("play.fill");
    if (columnID == QLatin1String("review"))
        return QStringLiteral("eye.fill");
    if (columnID == kanbanDoneColumnID)
        return QStringLiteral("checkmark.seal.fill");
    return QStringLiteral("rectangle.stack.fill");
}

QString kanbanPriorityColor(const QString &priority)
{
    if (priority == QLatin1String("Urgent"))
        return QStringLiteral("red");
    if (priority == QLatin1String("High"))
        return QStringLiteral("orange");
    if (priority == QLatin1String("Low"))
        return QStringLiteral("muted");
    return QStringLiteral("accent");
}

QString kanbanColor(const QString &colorName)
{
    // Three names are palette roles already and pass through. "red" becomes "accent", and any
    // other name, "gray" and an empty one included, becomes "muted".
    if (colorName == QLatin1String("blue") || colorName == QLatin1String("green") || colorName == QLatin1String("purple"))
        return colorName;
    if (colorName == QLatin1String("red"))
        return QStringLiteral("accent");
    return QStringLiteral("muted");
}

QString kanbanColumnTint(const QList<KanbanColumn> &columns, const QString &columnID)
{
    for (const KanbanColumn &column : columns)
        if (column.id == columnID)
            return kanbanColor(column.colorName);
    // A column id not on the board ends as "muted", since kanbanColor does not know "gray".
    return kanbanColor(QStringLiteral("gray"));
}

QString agentName(const QString &agentID, const QList<AgentInfo> &agents)
{
    // Tested before the list, so "main" reads "Claw" even when a loaded agent has that id.
    if (agentID.isEmpty() || agentID == QLatin1String("main"))
        return QStringLiteral("Claw");
    for (const AgentInfo &agent : agents)
        if (agent.id == agentID)
            return agent.displayName();
    // The raw id stands in for an agent the list lacks, for example while the list is still
    // loading.
    return agentID;
}

QString kanbanScheduleLabel(const KanbanCard &card, const QString &systemZoneID)
{
    if (card.scheduleKind != QLatin1String("at"))
        return card.reviewSchedule;
    // The card's own zone wins, and the system's zone serves only when the card names none.
    const QString zone = card.scheduleTimeZoneID.isEmpty() ? systemZoneID : card.scheduleTimeZoneID;
    // "America/Argentina/Buenos_Aires" gives three pieces and shows "Buenos_Aires", underscore
    // kept. "UTC" is a single piece and shows whole.
    const QStringList pieces = zone.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // An empty zone, or one of slashes only, leaves no pieces, and last() must not be called on an
    // empty list.
    return card.reviewSchedule + QStringLiteral(" \u00B7 ") + (pieces.isEmpty() ? zone : pieces.last());
}

QString kanbanDeliveryLabel(const KanbanCard &card, const QList<ChannelInfo> &channels)
{
    // These tests come before "last", so a card with automation off, or with mode "last" and
    // channel "none", reads "No delivery".
    if (!card.cronEnabled || card.deliveryMode == QLatin1String("none") || card.deliveryChannel == QLatin1String("none"))
        return QStringLiteral("No delivery");
    if (card.deliveryMode == QLatin1String("last") || card.deliveryChannel == QLatin1String("last"))
        return QStringLiteral("Last channel");
    QString name;
    const auto listed = std::find_if(channels.cbegin(), channels.cend(),
                                     [&card](const ChannelInfo &channel) { return channel.id == card.deliveryChannel; });
    if (listed != channels.cend()) {
        name = listed->label;
    } else {
        // An unlisted channel gets a name built from its id: "nextcloud-talk" becomes "Nextcloud
        // Talk". The copy is needed because replace() edits in place and the card is const.
        QStringList words = QString(card.deliveryChannel).replace(QLatin1Char('-'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString &word : words)
            word = word.left(1).toUpper() + word.mid(1).toLower();
        name = words.join(QLatin1Char(' '));
    }
    // The recipient itself is not shown, only that one is set.
    return card.deliveryTo.isEmpty() ? name : name + QStringLiteral(" \u00B7 set");
}

Actions actions(const KanbanCard &card, const QString &columnID, const QList<KanbanColumn> &columns, bool running)
{
    Actions row;
    // The isEmpty() tests guard first() and last(). With a single column both moves are disabled.
    row.moveLeftDisabled = columns.isEmpty() || columns.first().id == columnID;
    row.moveRightDisabled = columns.isEmpty() || columns.last().id == columnID;
    row.showsReview = columnID == QLatin1String("review");
    // Every other column offers a start, "review" included, so a card there shows both the review
    // and the start action.
    row.showsStart = columnID != QLatin1String("doing") && columnID != kanbanDoneColumnID;
    const bool bound = !card.cronJobID.isEmpty();
    row.scheduleIcon = bound ? QStringLiteral("calendar.badge.clock") : QStringLiteral("calendar.badge.plus");
    row.scheduleHelp = bound ? QStringLiteral("Edit linked Cron Job") : QStringLiteral("Schedule as Cron Job");
    // Follows the automation switch, not the link: a card with a job but automation off keeps the
    // edit icon and help, yet the action is disabled.
    row.scheduleDisabled = !card.cronEnabled;
    row.runIcon = running ? QStringLiteral("hourglass") : QStringLiteral("paperplane.fill");
    row.runText = running ? QStringLiteral("Running") : QStringLiteral("Run now");
    row.runDisabled = running;
    return row;
}

} // namespace KanbanScreenRules
