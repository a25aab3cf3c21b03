/*
 * Offers the git status's changed files as a flat list with one role, plus a total counted apart
 * from the rows. Each status change, or a new state object, runs `update()`, which compares before
 * it notifies.
 */
#include "developer/views/DeveloperChangedFilesModel.h"

#include "developer/views/DeveloperScreenRules.h"
#include "developer/DeveloperController.h"

DeveloperChangedFilesModel::DeveloperChangedFilesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DeveloperChangedFilesModel::setState(DeveloperController *state)
{
    if (!m_state.relink(state, {&DeveloperController::developerGitStatusChanged}, this, &DeveloperChangedFilesModel::update))
        return;
    update();
    emit stateChanged();
}

void DeveloperChangedFilesModel::update()
{
    // With no state the list is empty, which clears the rows and sets the total to 0.
    const QStringList changed = m_state ? m_state->developerGitStatus().changedFiles : QStringList();
    QStringList shown = DeveloperScreenRules::shownChangedFiles(changed);
    // A reset makes views rebuild their rows, so an unchanged list skips it.
    if (shown != m_shown) {
        beginResetModel();
        m_shown = std::move(shown);
        endResetModel();
    }
    // Counts the full list, so it can change while the shown rows stay the same.
    if (m_total != changed.size()) {
        m_total = int(changed.size());
        emit totalChanged();
    }
}

int DeveloperChangedFilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant DeveloperChangedFilesModel::data(const QModelIndex &index, int role) const
{
    // Also rejects rows out of range, which `at()` below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != EntryRole)
        return {};
    return m_shown.at(index.row());
}

QHash<int, QByteArray> DeveloperChangedFilesModel::roleNames() const
{
    return {{EntryRole, "entry"}};
}
