/*
 * Turns the fields of one ChatController into ready-made labels, icons and list rows, and turns
 * clicks back into writes on that same object. A toggle calls a setter there and updates nothing
 * here; the looks are read again when one of the signals linked in setState() comes back as
 * `changed`. Without a state object the getters fall back to the look of a switch that is off, and
 * the actions do nothing.
 */
#include "chat/views/ChatViewControlsModel.h"

#include <QtCore/QVariantMap>

ChatViewControlsModel::ChatViewControlsModel(QObject *parent)
    : QObject(parent)
{
}

void ChatViewControlsModel::setState(ChatController *state)
{
    // A single `changed` stands for all the looks, so a change in one of these three fields makes
    // QML read every one of them again.
    if (!m_state.relink(state,
                        {&ChatController::chatCleanViewEnabledChanged, &ChatController::hiddenChatToolIDsChanged,
                         &ChatController::chatMemoryPanelVisibleChanged},
                        this, &ChatViewControlsModel::changed))
        return;
    emit stateChanged();
    emit changed();
}

void ChatViewControlsModel::setGoalLink(ChatGoalLink *goalLink)
{
    if (m_goalLink == goalLink)
        return;
    m_goalLink = goalLink;
    emit goalLinkChanged();
}

bool ChatViewControlsModel::cleanView() const
{
    return m_state && m_state->chatCleanViewEnabled();
}

QString ChatViewControlsModel::cleanViewIcon() const
{
    return cleanView() ? QStringLiteral("eye.fill") : QStringLiteral("eye");
}

QString ChatViewControlsModel::cleanViewTooltip() const
{
    return cleanView() ? QStringLiteral("Clean view is on") : QStringLiteral("Clean view");
}

bool ChatViewControlsModel::memoryPanelShown() const
{
    return m_state && m_state->chatMemoryPanelVisible();
}

QString ChatViewControlsModel::memoryPanelTooltip() const
{
    return memoryPanelShown() ? QStringLiteral("Hide Memory panel") : QStringLiteral("Show Memory panel");
}

bool ChatViewControlsModel::toolsFiltered() const
{
    return m_state && !m_state->hiddenChatToolIDs().isEmpty();
}

QString ChatViewControlsModel::allToolsLabel() const
{
    return toolsFiltered() ? QStringLiteral("Show all tools") : QStringLiteral("Hide all tools");
}

QVariantList ChatViewControlsModel::tools() const
{
    // Copied once before the loop, so that all rows are judged against the same set. Without a
    // state the set is empty and each row carries the tick.
    const QSet<QString> hidden = m_state ? m_state->hiddenChatToolIDs() : QSet<QString>();
    QVariantList list;
    for (const ChatToolVisibilityOption &option : ChatController::chatToolVisibilityOptions()) {
        list.append(QVariantMap{{QStringLiteral("id"), option.id},
                                {QStringLiteral("title"), option.title},
                                {QStringLiteral("detail"), option.detail},
                                {QStringLiteral("icon"), hidden.contains(option.id) ? QStringLiteral("square")
                                                                                    : QStringLiteral("checkmark.square.fill")}});
    }
    return list;
}

void ChatViewControlsModel::toggleCleanView()
{
    if (m_state)
        m_state->setChatCleanViewEnabled(!m_state->chatCleanViewEnabled());
}

void ChatViewControlsModel::toggleMemoryPanel()
{
    if (m_state)
        m_state->setChatMemoryPanelVisible(!m_state->chatMemoryPanelVisible());
}

void ChatViewControlsModel::toggleTool(const QString &id)
{
    if (!m_state)
        return;
    // The id is looked up in the list of options, so an unknown id changes nothing.
    for (const ChatToolVisibilityOption &option : ChatController::chatToolVisibilityOptions()) {
        // The flag passed is the new visibility: an id found in the hidden set gives true and is
        // shown again.
        if (option.id == id)
            m_state->setChatTool(option, m_state->hiddenChatToolIDs().contains(id));
    }
}

void ChatViewControlsModel::toggleAllTools()
{
    if (!m_state)
        return;
    // One hidden category is enough for this press to show everything; the next press, with
    // nothing hidden, hides them all.
    if (toolsFiltered()) {
        m_state->setHiddenChatToolIDs({});
        return;
    }
    QSet<QString> all;
    for (const ChatToolVisibilityOption &option : ChatController::chatToolVisibilityOptions())
        all.insert(option.id);
    m_state->setHiddenChatToolIDs(all);
}

void ChatViewControlsModel::openGoals()
{
    if (!m_state)
        return;
    // Taken before the switch, which takes the chat screen and these controls away.
    const QString sessionID = m_state->activeChatSessionID();
    // A guarded pointer: should the link be destroyed during the switch, it turns null and the
    // check below skips the call.
    const QPointer<ChatGoalLink> goals = m_goalLink;
    m_state->core()->setScreen(Navigation::Screen::Goals);
    // After the goals screen has come, so that the discussion chosen here is the one it shows.
    if (goals)
        goals->openDiscussion(sessionID);
}
