/*
 * Keeps a filtered copy of the workspace's projects and turns row actions into calls on the
 * workspace. There are two kinds of refresh: reload() rebuilds the rows when the project list or
 * the current path changes, while marksChanged() only announces new selection and editing marks,
 * which data() reads live from the workspace. Row actions leave m_projects alone; they look the
 * row up through at() and hand the change to the workspace, whose signals lead back to the
 * refreshes. A row out of range or a missing workspace makes them do nothing.
 */
#include "developer/views/DeveloperProjectListModel.h"

#include "chat/views/ChatSidebarModel.h"
#include "developer/views/DeveloperScreenRules.h"
#include "developer/DeveloperController.h"

#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

DeveloperProjectListModel::DeveloperProjectListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DeveloperProjectListModel::setState(DeveloperController *state)
{
    if (!m_state.relink(state, {&DeveloperController::developerProjectsChanged, &DeveloperController::developerProjectPathChanged},
                        this, &DeveloperProjectListModel::reload))
        return;
    if (m_state) {
        // These two signals affect only marks that data() computes on request, so they need
        // neither a model reset nor another look at the disk.
        for (auto signal : {&DeveloperController::selectedDeveloperProjectIDChanged,
                            &DeveloperController::editingDeveloperProjectIDChanged})
            connect(m_state.get(), signal, this, &DeveloperProjectListModel::marksChanged);
    }
    reload();
    emit stateChanged();
}

void DeveloperProjectListModel::reload()
{
    QList<DeveloperProject> listed;
    if (m_state) {
        for (const DeveloperProject &project : m_state->developerProjects()) {
            // Skipping a project shifts the rows after it: with A, B and C stored and B's folder
            // missing, row 1 is C. Rows must therefore be looked up in m_projects, not in the
            // workspace's list.
            if (QFileInfo::exists(project.path))
                listed.append(project);
        }
    }
    const int before = count();
    beginResetModel();
    m_projects = std::move(listed);
    endResetModel();
    if (before != count())
        emit countChanged();
}

void DeveloperProjectListModel::marksChanged()
{
    // An empty list has no first or last index to announce. Otherwise the whole range is sent,
    // which covers both the row losing a mark and the row gaining it.
    if (!m_projects.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {SelectedRole, EditingRole});
}

// Returns null for a row out of range. The pointer leads into m_projects, so it must not be kept
// past the next reload(), which replaces that list.
const DeveloperProject *DeveloperProjectListModel::at(int row) const
{
    return row >= 0 && row < count() ? &m_projects.at(row) : nullptr;
}

QStringList DeveloperProjectListModel::iconChoices()
{
    return {u"curlybraces.square"_s, u"folder"_s, u"globe"_s, u"paintbrush"_s,
            u"app"_s,                u"bolt"_s,   u"hammer"_s, u"terminal"_s};
}

QStringList DeveloperProjectListModel::colorChoices()
{
    return {u"red"_s, u"orange"_s, u"yellow"_s, u"green"_s, u"blue"_s, u"purple"_s, u"gray"_s};
}

QString DeveloperProjectListModel::colorTitle(const QString &colorName)
{
    // Only the first letter changes, so "red" becomes "Red"; an empty name comes back as it is.
    return colorName.isEmpty() ? colorName : colorName.left(1).toUpper() + colorName.mid(1);
}

void DeveloperProjectListModel::open(int row)
{
    // A row being renamed does not open, so a press on it leaves the edit in place.
    if (const DeveloperProject *project = at(row); project && m_state
        && m_state->editingDeveloperProjectID() != project->id)
        m_state->openDeveloperProject(*project);
}

void DeveloperProjectListModel::startRename(int row)
{
    if (const DeveloperProject *project = at(row); project && m_state) {
        // The name goes in before the ID because the ID is what turns the row's editing mark on;
        // by then the text to edit is already there.
        m_state->setEditingDeveloperProjectName(project->name);
        m_state->setEditingDeveloperProjectID(project->id);
    }
}

void DeveloperProjectListModel::commitRename()
{
    if (m_state)
        m_state->commitEditingDeveloperProject();
}

void DeveloperProjectListModel::cancelRename()
{
    if (m_state) {
        // The ID is cleared first, which ends the editing mark before the name is emptied.
        m_state->setEditingDeveloperProjectID({});
        m_state->setEditingDeveloperProjectName({});
    }
}

void DeveloperProjectListModel::setEditingName(const QString &name)
{
    if (m_state)
        m_state->setEditingDeveloperProjectName(name);
}

void DeveloperProjectListModel::setIcon(int row, const QString &icon)
{
    // Only the icon is passed on; nullopt takes the place of the colour, which was not picked
    // here. setColor() does the reverse.
    if (const DeveloperProject *project = at(row); project && m_state)
        m_state->updateDeveloperProjectStyle(project->id, icon, std::nullopt);
}

void DeveloperProjectListModel::setColor(int row, const QString &colorName)
{
    if (const DeveloperProject *project = at(row); project && m_state)
        m_state->updateDeveloperProjectStyle(project->id, std::nullopt, colorName);
}

QString DeveloperProjectListModel::path(int row) const
{
    const DeveloperProject *project = at(row);
    return project ? project->path : QString();
}

void DeveloperProjectListModel::requestRemove(int row)
{
    if (const DeveloperProject *project = at(row); project && m_state) {
        // Nothing is removed yet: this records the candidate, and
        // DeveloperScreenModel::confirmRemove() carries the removal out. The name is set first, so
        // it is ready when the ID changes.
        m_state->setDeveloperProjectDeleteCandidateName(project->name);
        m_state->setDeveloperProjectDeleteCandidateID(project->id);
    }
}

int DeveloperProjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant DeveloperProjectListModel::data(const QModelIndex &index, int role) const
{
    // The workspace is required as well as a valid index, because the selected and editing marks
    // are compared with its current values.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_state)
        return {};
    const DeveloperProject &project = m_projects.at(index.row());
    switch (role) {
    case ProjectIDRole:
        return project.id;
    case NameRole:
        return project.name;
    case PathRole:
        return project.path;
    case IconRole:
        return project.icon;
    case ColorRole:
        return ChatSidebarModel::chatProjectColor(project.colorName);
    case SelectedRole:
        return DeveloperScreenRules::projectRowSelected(project.id, project.path, m_state->selectedDeveloperProjectID(),
                                                        m_state->developerProjectPath());
    case EditingRole:
        return project.id == m_state->editingDeveloperProjectID();
    default:
        return {};
    }
}

QHash<int, QByteArray> DeveloperProjectListModel::roleNames() const
{
    return {{ProjectIDRole, "projectID"}, {NameRole, "name"},         {PathRole, "path"},      {IconRole, "projectIcon"},
            {ColorRole, "colorRole"},     {SelectedRole, "selected"}, {EditingRole, "editing"}};
}
