/*
 * Keeps conversations and projects in order by copying a list, changing the copy, handing it to a
 * setter and then persisting it. Sessions, projects and project memories are stored apart and
 * linked by project id, so creating, moving or deleting has to keep them in step. Methods that
 * change stored records first make sure these have been restored, so that a change builds on them.
 * Project edits are held in separate fields until they are committed.
 */
#include "chat/ChatController.h"

#include "chat/ChatTextRules.h"
#include "platform/UserCharacters.h"

// The user's organisation of conversations. Everything here changes main-thread state and stores
// it at once; the sidebar lists sort on every read.

void ChatController::newChatSession()
{
    m_core.ensureRecordsRestored();
    ChatSession session = ChatSession::fresh(QString());
    // Counts the normal sessions before this one is added: with three present the title is
    // "Discussion 4". Titles can repeat after a deletion, so sessions are told apart by id.
    session.title = QStringLiteral("Discussion ") + QString::number(normalChatSessions().size() + 1);
    QList<ChatSession> sessions = m_chatSessions;
    sessions.prepend(session);
    setChatSessions(sessions);
    persistChatSessions();
    // Selected last, when the list already contains the session.
    selectChatSession(session);
}

void ChatController::selectChatSession(const ChatSession &session)
{
    m_core.ensureRecordsRestored();
    selectChatSession(session.id);
}

void ChatController::selectChatSession(const QString &sessionID)
{
    m_core.ensureRecordsRestored();
    // Unsent text is dropped on every switch; an attached image stays.
    setSelectedChatSessionID(sessionID);
    setChatInput(QString());
    setChatStatus(m_models.chatIdleStatus());
}

// Removes the active conversation but leaves one to select: the last one is replaced by a fresh
// session, otherwise the first remaining normal one is chosen.
void ChatController::deleteSelectedChatSession()
{
    m_core.ensureRecordsRestored();
    const QString active = activeChatSessionID();
    QList<ChatSession> sessions = m_chatSessions;
    if (normalChatSessions().size() < 2) {
        // Sessions that are not normal stay in the list; the replacement is appended after them.
        sessions.removeIf([](const ChatSession &session) { return session.isNormal(); });
        setChatSessions(sessions);
        persistChatSessions();
        const ChatSession fresh = ChatSession::fresh(QStringLiteral("Main setup"));
        sessions.append(fresh);
        setChatSessions(sessions);
        persistChatSessions();
        setSelectedChatSessionID(fresh.id);
        return;
    }
    sessions.removeIf([&active](const ChatSession &session) { return session.id == active; });
    setChatSessions(sessions);
    persistChatSessions();
    // At least two normal sessions existed and one id was removed, so the list is not empty here,
    // as constFirst requires.
    setSelectedChatSessionID(normalChatSessions().constFirst().id);
}

// Can be called for every message: once the title is no longer a placeholder, nothing changes. The
// subtitle is set along with it and so records the inference mode at naming time.
void ChatController::renameSelectedChatSession(const QString &text)
{
    m_core.ensureRecordsRestored();
    const QString subtitle = ModelsController::rawValue(m_models.inferenceMode());
    updateSelectedChatSession([text, subtitle](ChatSession &session) {
        if (!ChatTextRules::isPlaceholderTitle(session.title))
            return;
        session.title = ChatTextRules::automaticTitle(text);
        session.subtitle = subtitle;
    });
}

// Adds the project together with an empty memory entry, then expands it and opens it for editing
// so that it can be named at once.
void ChatController::newChatProject()
{
    m_core.ensureRecordsRestored();
    const ChatProject project = ChatProject::fresh(int(m_chatProjects.size()) + 1);
    QList<ChatProject> projects = m_chatProjects;
    projects.append(project);
    setChatProjects(projects);
    persistChatProjects();
    ProjectMemories memories = m_chatProjectMemories;
    memories.insert(project.id, {});
    setChatProjectMemories(memories);
    persistChatProjectMemories();
    QSet<QString> expanded = m_expandedChatProjectIDs;
    expanded.insert(project.id);
    setExpandedChatProjectIDs(expanded);
    beginEditingChatProject(project);
}

void ChatController::toggleChatProject(const ChatProject &project)
{
    QSet<QString> expanded = m_expandedChatProjectIDs;
    // QSet::remove returns false when the id was absent, which is the case where it has to be
    // added.
    if (!expanded.remove(project.id))
        expanded.insert(project.id);
    setExpandedChatProjectIDs(expanded);
}

// The filter is asked about normal sessions alone. The stable sort leaves sessions with equal
// times in their stored order, so the sidebar does not shuffle them between reads.
QList<ChatSession> ChatController::normalSessionsNewestFirst(const std::function<bool(const ChatSession &)> &keep) const
{
    QList<ChatSession> sessions;
    for (const ChatSession &session : m_chatSessions)
        if (session.isNormal() && keep(session))
            sessions.append(session);
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const ChatSession &a, const ChatSession &b) { return a.updatedAt > b.updatedAt; });
    return sessions;
}

QList<ChatSession> ChatController::chatSessions(const ChatProject &project) const
{
    // An empty optional equals no string, so unfiled sessions do not match any project.
    return normalSessionsNewestFirst([&project](const ChatSession &session) { return session.projectID == project.id; });
}

// A session whose project id is no longer known counts as unfiled too; otherwise it would appear
// in neither list.
QList<ChatSession> ChatController::unfiledChatSessions() const
{
    QSet<QString> projectIDs;
    for (const ChatProject &project : m_chatProjects)
        projectIDs.insert(project.id);
    return normalSessionsNewestFirst(
        [&projectIDs](const ChatSession &session) { return !session.projectID || !projectIDs.contains(*session.projectID); });
}

// An empty projectID takes the session out of its project. An unknown session stops here, before a
// memory entry or an expanded project could result from a move that did not happen.
void ChatController::moveChatSession(const QString &sessionID, const std::optional<QString> &projectID)
{
    m_core.ensureRecordsRestored();
    if (std::none_of(m_chatSessions.cbegin(), m_chatSessions.cend(),
                     [&sessionID](const ChatSession &session) { return session.id == sessionID; }))
        return;
    changeChatSessionFields(sessionID, [&projectID](ChatSession &session) { session.projectID = projectID; });
    if (!projectID)
        return;
    // Added only when missing, because inserting an empty entry over an existing one would lose
    // the project's memories.
    if (!m_chatProjectMemories.contains(*projectID)) {
        ProjectMemories memories = m_chatProjectMemories;
        memories.insert(*projectID, {});
        setChatProjectMemories(memories);
        persistChatProjectMemories();
    }
    // Opens the target so that the moved session can be seen there.
    QSet<QString> expanded = m_expandedChatProjectIDs;
    expanded.insert(*projectID);
    setExpandedChatProjectIDs(expanded);
}

void ChatController::beginEditingChatProject(const ChatProject &project)
{
    setEditingChatProjectID(project.id);
    setEditingChatProjectTitle(project.title);
    setEditingChatProjectBrief(project.brief);
}

// The change runs on a copy, which is then set and saved. An unknown id returns first, so nothing
// is written for it.
void ChatController::changeChatProject(const QString &projectID, const std::function<void(ChatProject &)> &change)
{
    m_core.ensureRecordsRestored();
    QList<ChatProject> projects = m_chatProjects;
    const auto found = std::find_if(projects.begin(), projects.end(),
                                    [&projectID](const ChatProject &project) { return project.id == projectID; });
    if (found == projects.end())
        return;
    change(*found);
    setChatProjects(projects);
    persistChatProjects();
}

// A blank title discards the whole edit, including a changed brief. Editing ends either way, and
// must end last because cancelling clears the id and texts used here.
void ChatController::commitEditingChatProject()
{
    const QString title = m_editingChatProjectTitle.trimmed();
    const QString brief = m_editingChatProjectBrief.trimmed();
    if (!m_editingChatProjectID.isEmpty() && !title.isEmpty())
        changeChatProject(m_editingChatProjectID, [&title, &brief](ChatProject &project) {
            // Both texts were trimmed beforehand, so surrounding blanks do not use up the 40 and
            // 1200 allowed.
            project.title = platform::UserCharacters::first(title, 40);
            project.brief = platform::UserCharacters::first(brief, 1200);
        });
    cancelEditingChatProject();
}

void ChatController::cancelEditingChatProject()
{
    setEditingChatProjectID(QString());
    setEditingChatProjectTitle(QString());
    setEditingChatProjectBrief(QString());
}

// Deletes the project and its memories but keeps its conversations, which become unfiled.
void ChatController::deletePendingChatProject()
{
    m_core.ensureRecordsRestored();
    const QString id = m_chatProjectDeleteCandidateID;
    if (id.isEmpty())
        return;
    QList<ChatSession> sessions = m_chatSessions;
    bool unfiled = false;
    // One time for all of them: they rise to the top of the unfiled list together, and the tie
    // keeps their stored order.
    const platform::ReferenceDate now = platform::ReferenceDate::now();
    for (ChatSession &session : sessions) {
        if (session.projectID != id)
            continue;
        session.projectID.reset();
        session.updatedAt = now;
        unfiled = true;
    }
    // The session list is written only if a conversation was in the project.
    if (unfiled) {
        setChatSessions(sessions);
        persistChatSessions();
    }
    QList<ChatProject> projects = m_chatProjects;
    projects.removeIf([&id](const ChatProject &project) { return project.id == id; });
    setChatProjects(projects);
    persistChatProjects();
    ProjectMemories memories = m_chatProjectMemories;
    memories.remove(id);
    setChatProjectMemories(memories);
    persistChatProjectMemories();
    QSet<QString> expanded = m_expandedChatProjectIDs;
    expanded.remove(id);
    setExpandedChatProjectIDs(expanded);
    // An edit in progress on another project is left open.
    if (m_editingChatProjectID == id)
        cancelEditingChatProject();
    setChatProjectDeleteCandidateID(QString());
    setChatProjectDeleteCandidateTitle(QString());
}

// An empty argument leaves that property as it is. When both are given, the project is changed and
// saved twice, once for each.
void ChatController::updateChatProjectStyle(const QString &projectID, const std::optional<QString> &icon,
                                                const std::optional<QString> &colorName)
{
    if (icon)
        changeChatProject(projectID, [&icon](ChatProject &project) { project.icon = *icon; });
    if (colorName)
        changeChatProject(projectID, [&colorName](ChatProject &project) { project.colorName = *colorName; });
}
