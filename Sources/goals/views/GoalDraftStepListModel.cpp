/*
 * Keeps the draft plan's steps as list rows and tells views the smallest change that explains a
 * new list. setSteps compares the ids in order, then reports changed fields, one moved row, one
 * appended row or, failing those, a full reset. Text, numbering and the move and remove
 * permissions are worked out in data() from the current list.
 */
#include "goals/views/GoalDraftStepListModel.h"

#include "goals/views/GoalScreenRules.h"

namespace {

QStringList goalDraftStepIDs(const QList<GoalPlanStep> &steps)
{
    QStringList ids;
    for (const GoalPlanStep &step : steps)
        ids.append(step.id);
    return ids;
}

// The one row that moved, as (from, to) in QAbstractItemModel's terms; none when the new order is
// not the old one with a single row moved.
std::optional<std::pair<int, int>> goalDraftSingleMove(const QStringList &before, const QStringList &after)
{
    // A move keeps the number of rows, and an unchanged order has no move to report.
    if (before.size() != after.size() || before == after)
        return std::nullopt;
    for (int from = 0; from < before.size(); ++from) {
        for (int to = 0; to < before.size(); ++to) {
            if (from == to)
                continue;
            QStringList moved = before;
            moved.move(from, to);
            // Qt names the row before which the item lands, counted before the move. Moving row 0
            // of three to index 1 therefore gives (0, 2), while moving row 2 to index 0 gives (2,
            // 0).
            if (moved == after)
                return std::pair{from, to > from ? to + 1 : to};
        }
    }
    return std::nullopt;
}

} // namespace

void GoalDraftStepListModel::setSteps(const QList<GoalPlanStep> &steps)
{
    const QStringList before = goalDraftStepIDs(m_steps);
    const QStringList after = goalDraftStepIDs(steps);
    // Same ids in the same order means only fields can differ, so rows stay in place and are
    // refreshed.
    if (before == after) {
        m_steps = steps;
        if (!m_steps.isEmpty())
            emit dataChanged(index(0), index(int(m_steps.size()) - 1));
        return;
    }
    if (const auto move = goalDraftSingleMove(before, after)) {
        beginMoveRows({}, move->first, move->first, {}, move->second);
        // The list must change between the begin and end calls, as views rely on the old rows
        // before and the new ones after.
        m_steps = steps;
        endMoveRows();
        // A move also alters the numbers and move permissions of other rows, so the whole list is
        // refreshed.
        emit dataChanged(index(0), index(int(m_steps.size()) - 1));
        return;
    }
    if (after.size() == before.size() + 1 && after.mid(0, before.size()) == before) {
        beginInsertRows({}, int(before.size()), int(before.size()));
        m_steps = steps;
        endInsertRows();
        // Earlier rows change too: the former last row can now move down, and going from two steps
        // to three makes each row removable.
        emit dataChanged(index(0), index(int(m_steps.size()) - 1));
        return;
    }
    // Removals, insertions before the end and larger reorderings land here, and views rebuild
    // their rows.
    beginResetModel();
    m_steps = steps;
    endResetModel();
}

int GoalDraftStepListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_steps.size());
}

QVariant GoalDraftStepListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GoalPlanStep &step = m_steps.at(index.row());
    const int count = int(m_steps.size());
    switch (role) {
    case StepIDRole:
        return step.id;
    case NumberRole:
        return index.row() + 1;
    case TitleRole:
        return step.title;
    case OutcomeRole:
        return step.outcome;
    case CriteriaRole:
        return GoalScreenRules::stepCriteriaText(step.completionCriteria);
    case CanMoveUpRole:
        return index.row() > 0;
    case CanMoveDownRole:
        return index.row() + 1 < count;
    case CanRemoveRole:
        // Removal needs at least three steps, so that two remain afterwards.
        return count >= 3;
    default:
        return {};
    }
}

QHash<int, QByteArray> GoalDraftStepListModel::roleNames() const
{
    return {{StepIDRole, "stepID"},          {NumberRole, "number"},       {TitleRole, "title"},
            {OutcomeRole, "outcome"},        {CriteriaRole, "criteria"},   {CanMoveUpRole, "canMoveUp"},
            {CanMoveDownRole, "canMoveDown"}, {CanRemoveRole, "canRemove"}};
}
