/*
 * Derives the badges, counts and setup panel texts of the Agents screen from the values passed in,
 * and keeps no state between calls. For an agent's routes, Assignments::of first tallies the job
 * and card lists by agent id, and routes then looks up the agent's share through
 * agentScreenAssignedCount. statusBadge, roleLine and outlineTint rest on the same two facts, the
 * default flag and the bindings, so a row's badge, text and outline agree.
 */
#include "agents/AgentScreenRules.h"

#include "platform/ShellQuote.h"

#include <QtCore/QSet>

namespace AgentScreenRules {

QVariantMap Badge::toVariant() const
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("icon"), icon}, {QStringLiteral("tint"), tint}};
}

Counts counts(const QList<AgentInfo> &agents)
{
    Counts result;
    result.agents = int(agents.size());
    QSet<QString> models;
    for (const AgentInfo &agent : agents) {
        // One agent can add to both counts: a default agent with 2 bindings is active and routed,
        // one without bindings only active.
        if (agent.isActive())
            ++result.active;
        if (agent.bindings > 0)
            ++result.routed;
        // The set keeps one of each text, so three agents with the models "a", "a" and none give
        // 1.
        if (agent.model)
            models.insert(*agent.model);
    }
    result.models = int(models.size());
    return result;
}

Badge statusBadge(const AgentInfo &agent)
{
    // The default flag is tested first, so a default agent that also has bindings shows "Active
    // default" and not "Active route". roleLine keeps the same order.
    if (agent.isDefault)
        return {QStringLiteral("Active default"), QStringLiteral("star.fill"), QStringLiteral("green")};
    if (agent.bindings > 0)
        return {QStringLiteral("Active route"), QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("green")};
    return {QStringLiteral("Available"), QStringLiteral("circle"), QStringLiteral("accent")};
}

QString roleLine(const AgentInfo &agent)
{
    if (agent.isDefault)
        return QStringLiteral("Main assistant");
    if (agent.bindings > 0)
        return QStringLiteral("Routed agent");
    return QStringLiteral("Isolated agent");
}

QString outlineTint(const AgentInfo &agent)
{
    return agent.isActive() ? QStringLiteral("green") : QStringLiteral("accent");
}

Assignments Assignments::of(const QStringList &jobAgentIDs, const QStringList &cardAgentIDs)
{
    Assignments result;
    // operator[] starts an unknown id at 0, so its first item makes 1. Trimming lets " work" and
    // "work" share a count and gathers blank ids under the empty key, which
    // agentScreenAssignedCount gives to the main agent.
    for (const QString &id : jobAgentIDs)
        ++result.jobs[id.trimmed()];
    for (const QString &id : cardAgentIDs)
        ++result.cards[id.trimmed()];
    return result;
}

bool isMainAgent(const AgentInfo &agent)
{
    // Two agents pass when the default one has an id other than "main" and an agent "main" is
    // listed too; each of them then shows the items that name no agent.
    return agent.isDefault || agent.id.trimmed() == QLatin1String("main");
}

namespace {

int agentScreenAssignedCount(const QHash<QString, int> &byAgent, const QString &key, bool main)
{
    const QString mainID = QStringLiteral("main");
    // The empty key holds the items that name no agent, so an agent with a blank id that is not
    // main gets 0 instead of those. value() gives 0 for an id that has no items.
    if (!main)
        return key.isEmpty() ? 0 : byAgent.value(key);
    // A default agent with an id of its own also takes what is assigned to that id: nothing else
    // could take it.
    int count = byAgent.value(QString()) + byAgent.value(mainID);
    // The empty key and "main" are already in the count and must not be added twice. With 2 items
    // naming no agent, 1 for "main" and 3 for "work", a default agent "work" gets 2 + 1 + 3 = 6.
    if (!key.isEmpty() && key != mainID)
        count += byAgent.value(key);
    return count;
}

} // namespace

QList<Badge> routes(const AgentInfo &agent, const Assignments &assignments)
{
    // Trimmed the same way as the keys in Assignments::of; otherwise an id with blanks around it
    // would miss its own items.
    const QString key = agent.id.trimmed();
    const bool main = isMainAgent(agent);
    QList<Badge> list;
    if (main) {
        list << Badge{QStringLiteral("OpenClaw Chat"), QStringLiteral("bubble.left.and.bubble.right.fill"), QStringLiteral("blue")}
             << Badge{QStringLiteral("Developer"), QStringLiteral("curlybraces.square.fill"), QStringLiteral("accent")};
    }
    if (const int jobs = agentScreenAssignedCount(assignments.jobs, key, main); jobs > 0)
        list << Badge{QStringLiteral("Cron Jobs ") + QString::number(jobs), QStringLiteral("calendar.badge.clock"), QStringLiteral("purple")};
    if (const int cards = agentScreenAssignedCount(assignments.cards, key, main); cards > 0)
        list << Badge{QStringLiteral("Kanban ") + QString::number(cards), QStringLiteral("rectangle.3.group.fill"), QStringLiteral("green")};
    if (agent.bindings > 0)
        list << Badge{QStringLiteral("Routes ") + QString::number(agent.bindings), QStringLiteral("arrow.triangle.branch"), QStringLiteral("orange")};
    return list;
}

Badge notAssignedBadge()
{
    return {QStringLiteral("Not assigned yet"), QStringLiteral("circle.dashed"), QStringLiteral("muted")};
}

QStringList emojiChoices()
{
    return {QStringLiteral("\u26A1"), QStringLiteral("\u2728"), QStringLiteral("\U0001F9E0"), QStringLiteral("\U0001F6E0\uFE0F"),
            QStringLiteral("\U0001F4AC"), QStringLiteral("\U0001F50D"), QStringLiteral("\U0001F4DA"), QStringLiteral("\U0001F9EA"),
            QStringLiteral("\U0001F9ED"), QStringLiteral("\U0001F3AF"), QStringLiteral("\U0001F680"), QStringLiteral("\U0001F4BC"),
            QStringLiteral("\U0001F9E9"), QStringLiteral("\U0001F6E1\uFE0F"), QStringLiteral("\U0001F4CA"), QStringLiteral("\U0001F9F0")};
}

Badge setupHeader(const QString &editingID)
{
    if (editingID.isEmpty())
        return {QStringLiteral("New agent"), QStringLiteral("person.badge.plus"), QStringLiteral("text")};
    return {QStringLiteral("Edit agent"), QStringLiteral("slider.horizontal.3"), QStringLiteral("text")};
}

QString saveLabel(const QString &editingID, bool running)
{
    // Tested first, so a running save shows the same label for a new and an existing agent.
    if (running)
        return QStringLiteral("Saving...");
    return editingID.isEmpty() ? QStringLiteral("Create Agent") : QStringLiteral("Save Agent");
}

QString setupStatusText(const QString &status)
{
    return status.isEmpty() ? QStringLiteral("Create and configure OpenClaw agents without leaving Quillmere.") : status;
}

bool setupStatusIsFailure(const QString &status)
{
    // Goes by wording alone: each failure line of AgentSaveChain contains "failed", and one
    // reworded without it would no longer count as an error here.
    return status.contains(QLatin1String("failed"), Qt::CaseInsensitive);
}

QStringList modelPickerEntries(const QStringList &choices)
{
    return QStringList{QStringLiteral("OpenClaw default")} + choices;
}

int modelPickerIndex(const QStringList &choices, const QString &model)
{
    if (model.isEmpty())
        return 0;
    const qsizetype at = choices.indexOf(model);
    // Entry 0 is "OpenClaw default", so the choices sit one further down: with the choices "a" and
    // "b", the model "b" is found at 1 and gives 2. An unlisted model must stay -1, as adding 1 to
    // it would select the default entry.
    return at < 0 ? -1 : int(at) + 1;
}

QString deleteMessage(const QString &candidateName, const QString &candidateID)
{
    return QStringLiteral("Deleting ") + (candidateName.isEmpty() ? candidateID : candidateName)
        + QStringLiteral(" also removes its OpenClaw state/workspace and any routes that depend on it. This cannot be undone.");
}

QString openDocsCommand(const QString &opener, const QString &address)
{
    // With "|| true" the line ends with exit code 0 even when the opener fails.
    return platform::shellQuote(opener) + QLatin1Char(' ') + platform::shellQuote(address) + QStringLiteral(" || true");
}

} // namespace AgentScreenRules
