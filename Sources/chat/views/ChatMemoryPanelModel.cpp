/*
 * Holds a snapshot of the controller's memory state for the panel. A watched controller signal
 * leads to update(), which copies the values into the members and emits one shared changed(), so
 * the display getters answer from the copies and not from the controller. The button methods call
 * the controller and leave the copies alone; the panel shows their effect when a watched signal
 * runs update() again.
 */
#include "chat/views/ChatMemoryPanelModel.h"


ChatMemoryPanelModel::ChatMemoryPanelModel(QObject *parent)
    : QObject(parent)
{
}

void ChatMemoryPanelModel::setState(ChatController *state)
{
    if (!m_state.relink(state, {&ChatController::chatSessionsChanged, &ChatController::selectedChatSessionIDChanged,
                                &ChatController::chatProjectsChanged, &ChatController::chatMemoryEnabledChanged,
                                &ChatController::chatIsSendingChanged, &ChatController::chatSavedNotesChanged,
                                &ChatController::chatProjectMemoriesChanged},
                        this, &ChatMemoryPanelModel::update))
        return;
    // The copies are refreshed before stateChanged goes out, so a handler of that signal already
    // reads values of the new state.
    update();
    emit stateChanged();
}

void ChatMemoryPanelModel::update()
{
    if (!m_state)
        return;
    const std::optional<ChatProject> project = m_state->activeChatProject();
    const std::optional<ChatSession> session = m_state->selectedChatSession();
    m_title = m_state->activeMemoryScopeLabel();
    m_inProject = project.has_value();
    m_memoryEnabled = m_state->chatMemoryEnabled();
    m_sending = m_state->chatIsSending();
    m_brief = project && !project->brief.trimmed().isEmpty() ? project->brief : QString();
    // The pins go by the selected discussion's projectID, while the brief and m_inProject go by
    // the active project. mid(0, 5) takes a shorter list whole: 3 pins stay 3, 8 become 5.
    m_pinned = session && session->projectID ? m_state->pinnedMessages(*session->projectID).mid(0, 5) : QStringList();
    m_lines = m_state->chatMemoryPreview();
    // Project and saved notes count as well as lines, so with m_lines empty and one saved note,
    // forgetEnabled() stays true while memory is paused and nothing is sending.
    m_anythingRemembered = !m_lines.isEmpty() || !m_state->activeProjectMemoryNotes().isEmpty()
                        || !m_state->chatSavedNotes().isEmpty();
    emit changed();
}

QString ChatMemoryPanelModel::scopeIcon() const
{
    return m_inProject ? QStringLiteral("folder.badge.gearshape") : QStringLiteral("memorychip");
}

QString ChatMemoryPanelModel::switchIcon() const
{
    return m_memoryEnabled ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
}

QString ChatMemoryPanelModel::switchColorRole() const
{
    return m_memoryEnabled ? QStringLiteral("accent") : QStringLiteral("muted");
}

QString ChatMemoryPanelModel::switchTooltip() const
{
    return m_memoryEnabled ? tr("Pause memory") : tr("Enable memory");
}

QString ChatMemoryPanelModel::forgetTooltip() const
{
    return m_inProject ? tr("Forget project memory") : tr("Forget chat memory");
}

QString ChatMemoryPanelModel::subtitle() const
{
    // The paused text comes first, so it shows inside a project too.
    if (!m_memoryEnabled)
        return tr("Memory is paused for new messages.");
    return m_inProject ? tr("Shared context for every discussion in this project.") : tr("Visible context used for this chat.");
}

void ChatMemoryPanelModel::toggleMemory()
{
    // Flips the controller's present value, not the copy in m_memoryEnabled.
    if (m_state)
        m_state->setChatMemoryEnabled(!m_state->chatMemoryEnabled());
}

void ChatMemoryPanelModel::forget()
{
    if (m_state)
        m_state->forgetChatMemory();
}

void ChatMemoryPanelModel::summarize()
{
    if (m_state)
        m_state->summarizeCurrentChatIntoProjectMemory();
}
