/*
 * Creates the discussions that goals run in, sends planning and work prompts into them, and edits
 * or removes single messages there. The two senders check the same things first: no chat turn is
 * running and the discussion is among the normal sessions. When a check fails they return without
 * telling the caller. Otherwise they select the discussion and pass a filled GoalChatSend to
 * sendGoalChat, which calls the override if one is set and the chat controller if not.
 */
#include "goals/controller/GoalsController.h"

#include "chat/ChatController.h"
#include "core/ApplicationCore.h"
#include "engine/SecretRedactor.h"
#include "goals/GoalCenterModel.h"
#include "goals/GoalPlanPrompt.h"
#include "goals/GoalWorkPrompt.h"
#include "platform/UserCharacters.h"

#include <algorithm>

namespace {

// The senders pass normalChatSessions(), so a discussion outside that list gets no prompt, even if
// its id is still held by a goal.
bool goalDiscussionIsNormal(const QList<ChatSession> &sessions, const QString &sessionID)
{
    return std::any_of(sessions.cbegin(), sessions.cend(),
                       [&sessionID](const ChatSession &session) { return session.id == sessionID; });
}

} // namespace

void GoalsController::sendGoalChat(const GoalChatSend &send)
{
    m_core.ensureRecordsRestored();
    if (goalChatSendOverride)
        return goalChatSendOverride(send);
    // Hidden: the prompt is not shown as the user's message; the answer lands in the discussion.
    m_chat.sendChatMessage(send.sessionID, false, send.input, std::nullopt, false, send.runtimeSessionID,
                           send.agentTimeoutSeconds, send.agentID);
}

QString GoalsController::createGoalDiscussion(const QString &projectName)
{
    // The whole session list is read, extended and persisted below, so the stored records have to
    // be in it first.
    m_core.ensureRecordsRestored();
    QString title = projectName.trimmed();
    // A name made only of spaces trims to nothing and gets the fallback title as well.
    if (title.isEmpty())
        title = QStringLiteral("New Goal");
    ChatSession session = ChatSession::fresh(platform::UserCharacters::first(title, 60));
    session.subtitle = QStringLiteral("Goal \u00B7 ") + ModelsController::rawValue(m_models.inferenceMode());
    // The new session goes to the front of the list, and it has to be in the list before its id is
    // selected below.
    m_chat.setChatSessions(QList<ChatSession>{session} + m_chat.chatSessions());
    m_chat.persistChatSessions();
    m_chat.setSelectedChatSessionID(session.id);
    m_chat.setChatInput(QString());
    m_chat.setChatStatus(QStringLiteral("Ready"));
    return session.id;
}

void GoalsController::sendGoalPlanningRequest(const QString &chatSessionID, const QString &objective,
                                              const QString &outputHint)
{
    if (m_core.chatTurnIsRunning() || !goalDiscussionIsNormal(m_chat.normalChatSessions(), chatSessionID)
        || !goalTextIsFilled(objective))
        return;
    m_chat.setSelectedChatSessionID(chatSessionID);
    // Every planning request runs in a fresh OpenClaw session, so no earlier plan leaks into it.
    const QString runtimeSession = GoalCenterModel::runtimeSessionID(chatSessionID) + QStringLiteral("-plan-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(12);
    // The suffix is the first 12 characters of a hyphenated UUID: eight hex digits, a hyphen and
    // three more, as in 3F2504E0-4F8. No agent is named for planning, whereas a work turn passes
    // the plan's own.
    sendGoalChat({chatSessionID, GoalPlanPrompt::make(objective, outputHint), runtimeSession,
                  goalAgentTimeoutSeconds, std::nullopt});
}

void GoalsController::sendGoalAdvance(const QString &chatSessionID, const QString &runtimeSessionID,
                                      const GoalExecutionPlan &plan, bool starting)
{
    if (m_core.chatTurnIsRunning() || !goalDiscussionIsNormal(m_chat.normalChatSessions(), chatSessionID)
        || !plan.approvedAt || !plan.currentStepIndex())
        return;
    m_chat.setSelectedChatSessionID(chatSessionID);
    // The runtime session is the caller's and goes through unchanged, so the caller decides
    // whether successive work turns share one OpenClaw session.
    sendGoalChat({chatSessionID, GoalWorkPrompt::make(plan, starting), runtimeSessionID, goalAgentTimeoutSeconds,
                  plan.nativeAgentID});
}

void GoalsController::removeGoalMessage(const QString &sessionID, const QUuid &messageID)
{
    m_chat.changeChatSession(sessionID, [messageID](ChatSession &session) {
        // An unknown message id matches nothing and leaves the messages as they were.
        session.messages.removeIf([&messageID](const ChatMessage &message) { return message.id == messageID; });
    });
}

void GoalsController::replaceGoalMessageText(const QString &sessionID, const QUuid &messageID, const QString &text)
{
    const QList<ChatSession> sessions = m_chat.chatSessions();
    const auto session = std::find_if(sessions.cbegin(), sessions.cend(),
                                      [&sessionID](const ChatSession &each) { return each.id == sessionID; });
    // A discussion held without its messages is looked at once it has them (the change reads them).
    if (session == sessions.cend()
        || (session->messagesHeld && std::none_of(session->messages.cbegin(), session->messages.cend(),
                                                   [&messageID](const ChatMessage &message) { return message.id == messageID; })))
        return;
    // Redacted before it is stored, and captured by value so that the change does not depend on
    // this function's locals.
    const QString redacted = SecretRedactor::redactConfigText(text);
    m_chat.changeChatSession(sessionID, [messageID, redacted](ChatSession &changed) {
        for (ChatMessage &message : changed.messages) {
            if (message.id == messageID) {
                message.text = redacted; // id, role, metadata, model, image, time and pin kept
                break;
            }
        }
    });
}
