#pragma once

#include "agents/OpenClawSkill.h"

#include <QtCore/QAbstractListModel>

// Skills for a list view (installed skills, a filtered view of them, or ClawHub hits): one row per
// skill with its fields and readings as roles. A flag that OpenClaw left out reads false.
class SkillListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1, DescriptionRole, EmojiRole, EligibleRole, DisabledRole, ModelVisibleRole,
        UserInvocableRole, CommandVisibleRole, SourceRole, SourceLabelRole, BundledRole, HomepageRole,
        IsActiveRole, ClawHubOriginRole, LacksRequirementsRole, MissingSummaryRole, FooterRole
    };

    using QAbstractListModel::QAbstractListModel;

    void setSkills(const QList<OpenClawSkill> &skills);
    const QList<OpenClawSkill> &skills() const { return m_skills; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<OpenClawSkill> m_skills;
};
