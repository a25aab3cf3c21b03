/*
 * Serves the stored agents to a Qt view, and to QML under the names from roleNames. setAgents
 * replaces the whole list inside a model reset, after which views ask for rows and data again.
 * data hands out plain fields directly and computes labels, badge and tints on request through
 * AgentInfo and AgentScreenRules, so no derived value is kept that could go stale.
 */
#include "agents/AgentListModel.h"

#include "agents/AgentScreenRules.h"


namespace {

QVariant optionalText(const std::optional<QString> &text)
{
    // A missing text becomes an empty string and not an invalid QVariant, which QML would see as
    // undefined.
    return text ? QVariant(*text) : QVariant(QString());
}

} // namespace

void AgentListModel::setAgents(const QList<AgentInfo> &agents)
{
    // The list may change only between these two calls, since views hold indexes into the old rows
    // until the reset tells them to drop these.
    beginResetModel();
    m_agents = agents;
    endResetModel();
}

int AgentListModel::rowCount(const QModelIndex &parent) const
{
    // A list is flat, so a valid parent, which is one of the rows, has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_agents.size());
}

QVariant AgentListModel::data(const QModelIndex &index, int role) const
{
    // Refuses an invalid index or a row out of range, which keeps the at() below within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AgentInfo &agent = m_agents.at(index.row());
    switch (role) {
    case IdRole:
    case AgentIDRole:
        return agent.id;
    case Qt::DisplayRole:
    case DisplayNameRole:
        return agent.displayName();
    case IdentityEmojiRole:
        return optionalText(agent.identityEmoji);
    case GoalRole:
        return optionalText(agent.goal);
    case WorkspaceRole:
        return optionalText(agent.workspace);
    case AgentDirRole:
        return optionalText(agent.agentDir);
    case ModelRole:
        return optionalText(agent.model);
    case BindingsRole:
        return agent.bindings;
    case IsDefaultRole:
        return agent.isDefault;
    case RuntimeLabelRole:
        return agent.runtimeLabel();
    case RuntimeTintRole:
        return agent.runtimeTint();
    case DetailSummaryRole:
        return agent.detailSummary();
    case StatusBadgeRole:
        return AgentScreenRules::statusBadge(agent).toVariant();
    case RoleLineRole:
        return AgentScreenRules::roleLine(agent);
    case OutlineTintRole:
        return AgentScreenRules::outlineTint(agent);
    default:
        return {};
    }
}

QHash<int, QByteArray> AgentListModel::roleNames() const
{
    // QML delegates reach a role only by its name here, so a new role needs an entry here as well
    // as a case in data.
    return {{IdRole, "id"}, {DisplayNameRole, "displayName"}, {IdentityEmojiRole, "identityEmoji"},
            {GoalRole, "goal"}, {WorkspaceRole, "workspace"}, {AgentDirRole, "agentDir"}, {ModelRole, "model"},
            {BindingsRole, "bindings"}, {IsDefaultRole, "isDefault"}, {RuntimeLabelRole, "runtimeLabel"},
            {RuntimeTintRole, "runtimeTint"}, {DetailSummaryRole, "detailSummary"},
            {AgentIDRole, "agentID"}, {StatusBadgeRole, "statusBadge"}, {RoleLineRole, "roleLine"},
            {OutlineTintRole, "outlineTint"}};
}
