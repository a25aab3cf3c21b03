/*
 * Flattens the controller's projects and discussions into one list of rows, each tagged with a
 * kind that says what it stands for. A watched controller signal leads to update(), which builds
 * the whole list afresh, compares it with the shown one, and then resets the model or reports the
 * rows that differ. Actions on a row check its number and kind, turn it into an ID or a project,
 * and pass that to the controller; m_rows itself is written only in update(). Rows hold copies of
 * a few fields, so a method that needs the whole project looks it up in the controller by ID.
 */
#include "chat/views/ChatSidebarModel.h"

#include "chat/views/ChatScreenRules.h"

#include <algorithm>

ChatSidebarModel::ChatSidebarModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ChatSidebarModel::setState(ChatController *state)
{
    if (!m_state.relink(state, {&ChatController::chatSessionsChanged, &ChatController::chatProjectsChanged,
                                &ChatController::expandedChatProjectIDsChanged,
                                &ChatController::selectedChatSessionIDChanged,
                                &ChatController::editingChatProjectIDChanged},
                        this, &ChatSidebarModel::update))
        return;
    // With a null state update() builds no rows, so the list empties instead of keeping those of
    // the former state.
    update();
    emit stateChanged();
}

void ChatSidebarModel::update()
{
    QList<Row> rows;
    if (m_state) {
        const QString active = m_state->activeChatSessionID();
        // The caller passes the project ID: the enclosing project's for a filed discussion, an
        // empty string for one outside every project.
        const auto sessionRow = [&active](const ChatSession &session, const QString &projectID) {
            Row row{QStringLiteral("session"), session.id, session.title, 0, false, session.id == active, projectID};
            // Always the plural, also for one message.
            row.detail = QStringLiteral("%1 messages • %2").arg(session.messageCount()).arg(session.subtitle);
            return row;
        };
        for (const ChatProject &project : m_state->chatProjects()) {
            const QList<ChatSession> sessions = m_state->chatSessions(project);
            const bool expanded = m_state->expandedChatProjectIDs().contains(project.id);
            const bool editing = m_state->editingChatProjectID() == project.id;
            // The count is set before the expanded test below, so a collapsed project still tells
            // how many discussions it holds.
            Row header{QStringLiteral("project"), project.id, project.title, int(sessions.size()), expanded, false, project.id};
            header.icon = project.icon;
            header.colorRole = chatProjectColor(project.colorName);
            header.editing = editing;
            rows.append(header);
            // A collapsed project gives its header alone, even while it is being edited; the
            // header's editing flag is then the only sign of it.
            if (!expanded)
                continue;
            // The editor takes the place of the brief. With two discussions and a brief, the rows
            // are project, brief, session, session; during editing they are project, editor,
            // session, session.
            if (editing)
                rows.append({QStringLiteral("editor"), project.id, QString(), 0, true, false, project.id});
            else if (!project.brief.trimmed().isEmpty())
                rows.append({QStringLiteral("brief"), project.id, project.brief, 0, true, false, project.id});
            for (const ChatSession &session : sessions)
                rows.append(sessionRow(session, project.id));
            // This row has no item ID, so its project ID is what tells the "empty" rows of two
            // projects apart when lists are compared.
            if (sessions.isEmpty())
                rows.append({QStringLiteral("empty"), QString(), QStringLiteral("Drop chats here"), 0, false, false, project.id});
        }
        const QList<ChatSession> unfiled = m_state->unfiledChatSessions();
        // With no unfiled discussion the heading is left out too.
        if (!unfiled.isEmpty()) {
            rows.append({QStringLiteral("heading"), QString(), ChatScreenRules::unfiledHeading(int(m_state->chatProjects().size()))});
            for (const ChatSession &session : unfiled)
                rows.append(sessionRow(session, QString()));
        }
    }
    // The same rows in the same order (another discussion selected, a message count grown): the
    // rows that changed say so and the list keeps its rows. Made anew on every selection, the
    // rows on view cost each switch more the more discussions there were.
    const bool sameRows = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), [](const Row &now, const Row &shown) {
               // These three fields are a row's identity. Title, count, selection and style are
               // left out, so a change in them alone goes through dataChanged. Expanding a project
               // adds at least one row, its discussions or the "empty" one, and starting to edit
               // one with a visible brief swaps "brief" for "editor"; either fails this test and
               // resets the list.
               return now.kind == shown.kind && now.itemID == shown.itemID && now.projectID == shown.projectID;
           });
    if (!sameRows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (qsizetype at = 0; at < rows.size(); ++at) {
        if (rows[at] == m_rows[at])
            continue;
        m_rows[at] = rows[at];
        // No roles are named, which tells a view to take them all as changed.
        emit dataChanged(index(int(at)), index(int(at)));
    }
}

QString ChatSidebarModel::chatProjectColor(const QString &colorName)
{
    static const QStringList systemColors = {QStringLiteral("orange"), QStringLiteral("yellow"), QStringLiteral("green"),
                                             QStringLiteral("blue"),   QStringLiteral("purple"), QStringLiteral("gray")};
    // A name outside the list, such as "red" or an empty one, gives "accent".
    return systemColors.contains(colorName) ? colorName : QStringLiteral("accent");
}

QStringList ChatSidebarModel::projectIcons()
{
    return {QStringLiteral("folder"), QStringLiteral("briefcase"),     QStringLiteral("sparkles"),
            QStringLiteral("cpu"),    QStringLiteral("hammer"),        QStringLiteral("graduationcap"),
            QStringLiteral("paintpalette")};
}

QStringList ChatSidebarModel::projectColorNames()
{
    return {QStringLiteral("red"),  QStringLiteral("orange"), QStringLiteral("yellow"), QStringLiteral("green"),
            QStringLiteral("blue"), QStringLiteral("purple"), QStringLiteral("gray")};
}

QString ChatSidebarModel::projectColorLabel(const QString &colorName)
{
    // "blue" becomes "Blue"; the rest of the name keeps its case.
    return colorName.isEmpty() ? colorName : colorName.left(1).toUpper() + colorName.mid(1);
}

std::optional<ChatProject> ChatSidebarModel::projectAt(int row) const
{
    // The test of m_state here also serves the callers: a project comes back only when a state is
    // set, so they use m_state without testing it again.
    if (!m_state || row < 0 || row >= m_rows.size() || m_rows[row].kind != QLatin1String("project"))
        return std::nullopt;
    for (const ChatProject &project : m_state->chatProjects()) {
        if (project.id == m_rows[row].itemID)
            return project;
    }
    // The row may name a project the controller no longer lists; callers then do nothing.
    return std::nullopt;
}

void ChatSidebarModel::beginEditing(int row)
{
    if (const std::optional<ChatProject> project = projectAt(row))
        m_state->beginEditingChatProject(*project);
}

void ChatSidebarModel::commitEditing()
{
    if (m_state)
        m_state->commitEditingChatProject();
}

void ChatSidebarModel::cancelEditing()
{
    if (m_state)
        m_state->cancelEditingChatProject();
}

void ChatSidebarModel::setProjectIcon(int row, const QString &icon)
{
    // The colour goes as nullopt, not as an empty string, so that "not given" differs from a
    // value. setProjectColor() does the same with the icon.
    if (const std::optional<ChatProject> project = projectAt(row))
        m_state->updateChatProjectStyle(project->id, icon, std::nullopt);
}

void ChatSidebarModel::setProjectColor(int row, const QString &colorName)
{
    if (const std::optional<ChatProject> project = projectAt(row))
        m_state->updateChatProjectStyle(project->id, std::nullopt, colorName);
}

void ChatSidebarModel::moveSession(int row, const QString &projectID)
{
    // An empty projectID means no project and is passed on as nullopt; removeSessionFromProject()
    // relies on this.
    if (m_state && row >= 0 && row < m_rows.size() && m_rows[row].kind == QLatin1String("session"))
        m_state->moveChatSession(m_rows[row].itemID, projectID.isEmpty() ? std::nullopt : std::optional<QString>(projectID));
}

void ChatSidebarModel::removeSessionFromProject(int row)
{
    moveSession(row, QString());
}

QVariantList ChatSidebarModel::projects() const
{
    QVariantList list;
    if (m_state) {
        for (const ChatProject &project : m_state->chatProjects())
            list.append(QVariantMap{{QStringLiteral("id"), project.id}, {QStringLiteral("title"), project.title}});
    }
    return list;
}

std::optional<QString> ChatSidebarModel::droppedSessionID(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool ChatSidebarModel::drop(const QString &text, const QString &projectID)
{
    if (text.isEmpty())
        return false;
    // The result says whether the drop was accepted, not whether a discussion moved. An empty text
    // is refused, a text of only spaces is accepted but moves nothing, and " s1 " moves the
    // discussion "s1".
    const std::optional<QString> sessionID = droppedSessionID(text);
    if (sessionID && m_state)
        m_state->moveChatSession(*sessionID, projectID.isEmpty() ? std::nullopt : std::optional<QString>(projectID));
    return true;
}

void ChatSidebarModel::requestDeleteProject(int row)
{
    if (!m_state || row < 0 || row >= m_rows.size() || m_rows[row].kind != QLatin1String("project"))
        return;
    // Nothing is deleted here. The ID and the title are set as a pair, the title as the row shows
    // it, and cancelDeleteProject() clears both.
    m_state->setChatProjectDeleteCandidateID(m_rows[row].itemID);
    m_state->setChatProjectDeleteCandidateTitle(m_rows[row].title);
}

void ChatSidebarModel::cancelDeleteProject()
{
    if (!m_state)
        return;
    m_state->setChatProjectDeleteCandidateID(QString());
    m_state->setChatProjectDeleteCandidateTitle(QString());
}

void ChatSidebarModel::activate(int row)
{
    if (!m_state || row < 0 || row >= m_rows.size())
        return;
    const Row &chosen = m_rows[row];
    if (chosen.kind == QLatin1String("session")) {
        m_state->selectChatSession(chosen.itemID);
        return;
    }
    // Briefs, editors, headings and "empty" rows do not react. A project is looked up first
    // because toggleChatProject() takes the project, not its ID.
    if (chosen.kind != QLatin1String("project"))
        return;
    for (const ChatProject &project : m_state->chatProjects()) {
        if (project.id == chosen.itemID) {
            m_state->toggleChatProject(project);
            return;
        }
    }
}

int ChatSidebarModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatSidebarModel::data(const QModelIndex &index, int role) const
{
    // Refuses an invalid index, one out of range and one from another model, so the access to
    // m_rows below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KindRole: return row.kind;
    case ItemIDRole: return row.itemID;
    case TitleRole: return row.title;
    case CountRole: return row.count;
    case ExpandedRole: return row.expanded;
    case SelectedRole: return row.selected;
    case ProjectIDRole: return row.projectID;
    case IconRole: return row.icon;
    case ColorRole: return row.colorRole;
    case EditingRole: return row.editing;
    case DetailRole: return row.detail;
    default: return {};
    }
}

QHash<int, QByteArray> ChatSidebarModel::roleNames() const
{
    // QML delegates find the values by these names. A new role needs an entry here and a case in
    // data().
    return {{KindRole, "kind"},         {ItemIDRole, "itemID"},     {TitleRole, "title"},
            {CountRole, "count"},       {ExpandedRole, "expanded"}, {SelectedRole, "selected"},
            {ProjectIDRole, "projectID"}, {IconRole, "icon"},         {ColorRole, "colorRole"},
            {EditingRole, "editing"},     {DetailRole, "detail"}};
}
