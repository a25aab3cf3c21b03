/*
 * Presents a list of OpenRouterModel entries as rows that a Qt view or QML picker can show and
 * search. setChoices swaps the whole list, data answers by role, and indexOf and idAt translate
 * between a row and the id it selects.
 */
#include "modelchoice/ModelChoiceModel.h"

ModelChoiceModel::ModelChoiceModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QList<OpenRouterModel> ModelChoiceModel::localModelChoices(const QStringList &keys)
{
    QList<OpenRouterModel> choices;
    for (const QString &key : keys)
        choices.append({key, key});
    if (choices.isEmpty())
        choices.append({QString(), QStringLiteral("No LM Studio model found")});
    return choices;
}

void ModelChoiceModel::setChoices(QList<OpenRouterModel> choices)
{
    // An equal list brings no reset, so attached views keep their current row and scroll position.
    if (choices == m_choices)
        return;
    beginResetModel();
    m_choices = std::move(choices);
    endResetModel();
}

int ModelChoiceModel::indexOf(const QString &id) const
{
    for (qsizetype row = 0; row < m_choices.size(); ++row) {
        if (m_choices[row].id == id)
            return int(row);
    }
    return -1;
}

QString ModelChoiceModel::idAt(int row) const
{
    return row >= 0 && row < m_choices.size() ? m_choices[row].id : QString();
}

int ModelChoiceModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_choices.size());
}

QVariant ModelChoiceModel::data(const QModelIndex &index, int role) const
{
    // Past this check the row lies within m_choices, which the indexing below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OpenRouterModel &choice = m_choices[index.row()];
    switch (role) {
    case IdRole: return choice.id;
    case Qt::DisplayRole:
    case DisplayNameRole: return choice.displayName;
    default: return {};
    }
}

QHash<int, QByteArray> ModelChoiceModel::roleNames() const
{
    return {{IdRole, "id"}, {DisplayNameRole, "displayName"}};
}
