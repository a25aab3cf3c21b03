/*
 * Presents a list of skill records to a view as flat rows, each field or reading under its own
 * role. The records are replaced as a whole through setSkills(), and data() works out derived
 * readings on each request from the stored record, so nothing can go stale between resets. A new
 * role needs an entry in the enum, in data() and in roleNames().
 */
#include "agents/SkillListModel.h"

#include "agents/SkillScreenRules.h"

void SkillListModel::setSkills(const QList<OpenClawSkill> &skills)
{
    // The list may change only between the two reset calls, so that views drop their old rows and
    // indexes before they read again.
    beginResetModel();
    m_skills = skills;
    endResetModel();
}

int SkillListModel::rowCount(const QModelIndex &parent) const
{
    // The rows have no children, so a valid parent must report none.
    return parent.isValid() ? 0 : static_cast<int>(m_skills.size());
}

QVariant SkillListModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid indexes, rows out of range and indexes with a parent, so the at() below
    // gets an existing row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OpenClawSkill &skill = m_skills.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return skill.name;
    case DescriptionRole:
        return skill.description.value_or(QString());
    case EmojiRole:
        return skill.emoji.value_or(QString());
    case EligibleRole:
        return skill.eligible.value_or(false);
    case DisabledRole:
        return skill.disabled.value_or(false);
    case ModelVisibleRole:
        return skill.modelVisible.value_or(false);
    case UserInvocableRole:
        return skill.userInvocable.value_or(false);
    case CommandVisibleRole:
        return skill.commandVisible.value_or(false);
    case SourceRole:
        return skill.source.value_or(QString());
    case SourceLabelRole:
        return skill.sourceLabel();
    case BundledRole:
        return skill.bundled.value_or(false);
    case HomepageRole:
        return skill.homepage.value_or(QString());
    case IsActiveRole:
        return skill.isActive();
    case ClawHubOriginRole:
        return skill.hasClawHubOrigin();
    case LacksRequirementsRole:
        return skill.lacksRequirements();
    case MissingSummaryRole:
        // Without a record this is empty while the footer says "Ready"; a record of empty lists
        // gives "Ready" in both.
        return skill.missing ? skill.missing->summary() : QString();
    case FooterRole:
        return SkillScreenRules::footer(skill);
    default:
        return {};
    }
}

QHash<int, QByteArray> SkillListModel::roleNames() const
{
    // This replaces the base class's names, so a delegate reaches the name through "name" and has
    // no "display" role.
    return {{NameRole, "name"}, {DescriptionRole, "description"}, {EmojiRole, "emoji"}, {EligibleRole, "eligible"},
            {DisabledRole, "disabled"}, {ModelVisibleRole, "modelVisible"}, {UserInvocableRole, "userInvocable"},
            {CommandVisibleRole, "commandVisible"}, {SourceRole, "source"}, {SourceLabelRole, "sourceLabel"},
            {BundledRole, "bundled"}, {HomepageRole, "homepage"}, {IsActiveRole, "isActive"},
            {ClawHubOriginRole, "clawHubOrigin"}, {LacksRequirementsRole, "lacksRequirements"},
            {MissingSummaryRole, "missingSummary"}, {FooterRole, "footer"}};
}
