#pragma once

#include "agents/AgentInfo.h"

#include <QtCore/QAbstractListModel>

// The agents for a list view: one row per agent with its fields and readings as roles.
class AgentListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1, DisplayNameRole, IdentityEmojiRole, GoalRole, WorkspaceRole, AgentDirRole,
        ModelRole, BindingsRole, IsDefaultRole, RuntimeLabelRole, RuntimeTintRole, DetailSummaryRole,
        // The Agents screen's row: the id again (a QML delegate cannot name a property "id"), its
        // status badge, role line and outline colour.
        AgentIDRole, StatusBadgeRole, RoleLineRole, OutlineTintRole
    };

    using QAbstractListModel::QAbstractListModel;

    void setAgents(const QList<AgentInfo> &agents);
    const QList<AgentInfo> &agents() const { return m_agents; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<AgentInfo> m_agents;
};
