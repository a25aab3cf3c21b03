#pragma once

#include "agents/AgentInfo.h"
#include "board/KanbanColumn.h"
#include "channels/ChannelInfo.h"
#include "engine/GatewayState.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

// What the task board screen shows of the board: which cards each column keeps, which cards need
// attention, the counts, the columns' empty states and every text, symbol and colour of a tile.
// Colours are palette roles ("accent", "muted", "blue", "green", "orange", "red", "purple") the
// views map to their palette. Pure, so that each is a table.
namespace KanbanScreenRules {

// What a card's issue and the filters depend on beyond the card.
struct Context
{
    QList<AgentInfo> agents;
    bool agentsIsLoading = false;
    QList<ChannelInfo> channels;
    QSet<QString> runningCardIDs;
};

// The search box, the task filter and the hide-completed switch.
struct ViewSettings
{
    QString searchQuery;
    QString listFilter = QStringLiteral("All");
    bool hideCompleted = false;
};

// "All", "Active", "Scheduled", "Issues", in the picker's order.
QStringList listFilters();

// An agent the loaded list lacks (skipped while it loads), automation on without a job, or a
// channel delivery without a recipient or to a channel that is missing or idle.
bool kanbanCardHasIssue(const KanbanCard &card, const Context &context);
bool kanbanCardIsShown(const KanbanCard &card, const QString &columnID, const ViewSettings &settings, const Context &context);
QList<KanbanCard> filteredKanbanCards(const KanbanColumn &column, const ViewSettings &settings, const Context &context);
int kanbanIssueCount(const QList<KanbanColumn> &columns, const Context &context);
// The gateway is named only when an answer said it is down, or its status did not answer.
QStringList kanbanReadinessIssues(GatewayState gateway, const QList<KanbanColumn> &columns, const Context &context);

struct Metrics
{
    int tasks = 0;
    int inProgress = 0;
    int agents = 1; // never below one: the implicit agent answers
    int schedulable = 0;
    friend bool operator==(const Metrics &, const Metrics &) = default;
};
Metrics metrics(const QList<KanbanColumn> &columns, qsizetype agentCount);

// What a column shows when no tile is visible.
struct EmptyState
{
    bool addsTask = false; // the "Add task" button, else a placeholder
    QString icon;
    QString text;
    friend bool operator==(const EmptyState &, const EmptyState &) = default;
};
EmptyState columnEmptyState(const KanbanColumn &column, const ViewSettings &settings);
QString kanbanColumnDescription(const QString &columnID);

QString kanbanCardStateLabel(const QString &columnID);
QString kanbanCardStateIcon(const QString &columnID);
QString kanbanPriorityColor(const QString &priority);
QString kanbanColor(const QString &colorName);
QString kanbanColumnTint(const QList<KanbanColumn> &columns, const QString &columnID);

// "Claw" for the implicit agent, else the loaded agent's display name, else the id.
QString agentName(const QString &agentID, const QList<AgentInfo> &agents);
// The schedule as stored; a one-shot time with the last piece of its zone ("Zurich").
QString kanbanScheduleLabel(const KanbanCard &card, const QString &systemZoneID);
// "No delivery", "Last channel", or the channel's name with " · set" when a recipient is given.
QString kanbanDeliveryLabel(const KanbanCard &card, const QList<ChannelInfo> &channels);

// The tile's action row.
struct Actions
{
    bool moveLeftDisabled = false;
    bool moveRightDisabled = false;
    bool showsReview = false;
    bool showsStart = false;
    QString scheduleIcon;
    QString scheduleHelp;
    bool scheduleDisabled = false;
    QString runIcon;
    QString runText;
    bool runDisabled = false;
    friend bool operator==(const Actions &, const Actions &) = default;
};
Actions actions(const KanbanCard &card, const QString &columnID, const QList<KanbanColumn> &columns, bool running);

} // namespace KanbanScreenRules
