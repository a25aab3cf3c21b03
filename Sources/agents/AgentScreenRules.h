#pragma once

#include "agents/AgentInfo.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

// What the Agents screen shows of its agents: the four counts, each row's badge, role line and
// outline, and where each agent is used. Colours are palette roles ("green", "blue", "purple",
// "orange", "accent", "muted") that the views map to their palette. Pure, so that each is a table.
namespace AgentScreenRules {

// A capsule badge: its text, the system symbol before it and its colour role. The Skills screen's
// badges are the same.
struct Badge
{
    QString label;
    QString icon;
    QString tint;

    // {label, icon, tint} for a view.
    QVariantMap toVariant() const;

    friend bool operator==(const Badge &, const Badge &) = default;
};

struct Counts
{
    int agents = 0;
    int active = 0;
    int routed = 0;
    // Distinct models among the agents that name one; an empty model is a model of its own.
    int models = 0;

    friend bool operator==(const Counts &, const Counts &) = default;
};
Counts counts(const QList<AgentInfo> &agents);

// "Active default", "Active route" or "Available".
Badge statusBadge(const AgentInfo &agent);
// "Main assistant", "Routed agent" or "Isolated agent".
QString roleLine(const AgentInfo &agent);
// Green for an active agent, the accent otherwise.
QString outlineTint(const AgentInfo &agent);

// The scheduled jobs and task-board cards by the agent id they name, trimmed; made once per change
// of either list, so that each row's routes are a few look-ups however many jobs there are.
struct Assignments
{
    QHash<QString, int> jobs;
    QHash<QString, int> cards;

    // An absent agent id is passed as an empty text.
    static Assignments of(const QStringList &jobAgentIDs, const QStringList &cardAgentIDs);
};

// The agent is the main one when its trimmed id is "main" or it is the default agent.
bool isMainAgent(const AgentInfo &agent);

// Where the agent works, in badge order: "OpenClaw Chat" and "Developer" for the main agent,
// "Cron Jobs n", "Kanban n" and "Routes n" where n is above 0. The main agent takes the items that
// name no agent, "main", or its own id; any other agent those that name its trimmed id. An agent
// whose id is blank takes nothing but what being the default agent gives it.
QList<Badge> routes(const AgentInfo &agent, const Assignments &assignments);

// The "Used in" badge of an agent with no route.
Badge notAssignedBadge();

// The emoji the setup panel offers, in order; the first is a new agent's.
QStringList emojiChoices();

// The setup panel: "New agent" or "Edit agent" with its symbol, and the save button's label.
Badge setupHeader(const QString &editingID);
QString saveLabel(const QString &editingID, bool running);
// The footer line: the status, or the panel's invitation while there is none; a status that says
// something failed, in any letter case, is shown as an error.
QString setupStatusText(const QString &status);
bool setupStatusIsFailure(const QString &status);
// The model picker's entries: "OpenClaw default" (the empty model), then the mode's choices; and
// the entry the typed model selects, -1 when it is none of them.
QStringList modelPickerEntries(const QStringList &choices);
int modelPickerIndex(const QStringList &choices, const QString &model);

// The deletion alert's message, naming the agent by its name, else its id.
QString deleteMessage(const QString &candidateName, const QString &candidateID);

// The documentation page of the agents command, opened through the system's opener: the line the
// login shell runs, its result not looked at.
QString openDocsCommand(const QString &opener, const QString &address);

} // namespace AgentScreenRules
