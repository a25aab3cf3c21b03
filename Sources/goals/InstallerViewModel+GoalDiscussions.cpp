/*
 * Gives a goal its own chat session and feeds prompts into it through the ordinary chat pipeline.
 * Planning and work turns share the same entry checks, select the discussion and then meet in
 * sendGoalChat, the one place that calls the pipeline or the override. The remaining methods edit
 * single messages already stored in a session.
 */
#include "shell/InstallerViewModel.h"

#include "engine/SecretRedactor.h"
#include "goals/GoalCenterModel.h"
#include "goals/GoalPlanPrompt.h"
#include "goals/GoalWorkPrompt.h"
#include "platform/UserCharacters.h"

namespace {

// Callers pass normalChatSessions(), so an id that is unknown or belongs to a session outside that
// list is refused before anything is selected or sent.
bool goalDiscussionIsNormal(const QList<ChatSession> &sessions, const QString &sessionID)
{
    return std::any_of(sessions.cbegin(), sessions.cend(),
                       [&sessionID](const ChatSession &session) { return session.id == sessionID; });
}

} // namespace

void InstallerViewModel::sendGoalChat(const GoalChatSend &send)
{
    // Runs before the override is looked at, so a recorded send also starts from restored records.
    ensureRecordsRestored();
    if (goalChatSendOverride)
        return goalChatSendOverride(send);
    // Hidden: the prompt is not shown as the user's message; the answer lands in the discussion.
    sendChatMessage(send.sessionID, false, send.input, std::nullopt, false, send.runtimeSessionID,
                    send.agentTimeoutSeconds, send.agentID);
}

QString InstallerViewModel::createGoalDiscussion(const QString &projectName)
{
    // Must come first: the session list is copied, extended and set back as a whole below.
    ensureRecordsRestored();
    QString title = projectName.trimmed();
    if (title.isEmpty())
        title = QStringLiteral("New Goal");
    // The title is cut to its first 60 user characters.
    ChatSession session = ChatSession::fresh(platform::UserCharacters::first(title, 60));
    session.subtitle = QStringLiteral("Goal \u00B7 ") + rawValue(m_inferenceMode);
    QList<ChatSession> sessions = m_chatSessions;
    sessions.prepend(session);
    setChatSessions(sessions);
    persistChatSessions();
    // Selected only after the list holds the session, so the selected id names a listed one.
    setSelectedChatSessionID(session.id);
    setChatInput(QString());
    setChatStatus(QStringLiteral("Ready"));
    return session.id;
}

void InstallerViewModel::sendGoalPlanningRequest(const QString &chatSessionID, const QString &objective,
                                                 const QString &outputHint)
{
    if (m_chatIsSending || !goalDiscussionIsNormal(normalChatSessions(), chatSessionID) || !goalTextIsFilled(objective))
        return;
    setSelectedChatSessionID(chatSessionID);
    // Every planning request runs in a fresh OpenClaw session, so no earlier plan leaks into it.
    const QString runtimeSession = GoalCenterModel::runtimeSessionID(chatSessionID) + QStringLiteral("-plan-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(12);
    // The twelve characters taken from the UUID include its first hyphen, as in "3F2504E0-4F8". No
    // agent is named for planning.
    sendGoalChat({chatSessionID, GoalPlanPrompt::make(objective, outputHint), runtimeSession,
                  goalAgentTimeoutSeconds, std::nullopt});
}

void InstallerViewModel::sendGoalAdvance(const QString &chatSessionID, const QString &runtimeSessionID,
                                         const GoalExecutionPlan &plan, bool starting)
{
    if (m_chatIsSending || !goalDiscussionIsNormal(normalChatSessions(), chatSessionID) || !plan.approvedAt
        || !plan.currentStepIndex())
        return;
    setSelectedChatSessionID(chatSessionID);
    // Unlike planning, the caller supplies the runtime session, and the plan names the agent.
    sendGoalChat({chatSessionID, GoalWorkPrompt::make(plan, starting), runtimeSessionID, goalAgentTimeoutSeconds,
                  plan.nativeAgentID});
}

void InstallerViewModel::removeGoalMessage(const QString &sessionID, const QUuid &messageID)
{
    changeChatSession(sessionID, [&messageID](ChatSession &session) {
        session.messages.removeIf([&messageID](const ChatMessage &message) { return message.id == messageID; });
    });
}

void InstallerViewModel::replaceGoalMessageText(const QString &sessionID, const QUuid &messageID, const QString &text)
{
    // An unknown session or message ends here, before changeChatSession is called.
    const auto session = std::find_if(m_chatSessions.cbegin(), m_chatSessions.cend(),
                                      [&sessionID](const ChatSession &each) { return each.id == sessionID; });
    if (session == m_chatSessions.cend()
        || std::none_of(session->messages.cbegin(), session->messages.cend(),
                        [&messageID](const ChatMessage &message) { return message.id == messageID; }))
        return;
    // The text is redacted before it is stored, so the message can differ from what the caller
    // passed.
    const QString redacted = SecretRedactor::redactConfigText(text);
    changeChatSession(sessionID, [&](ChatSession &changed) {
        for (ChatMessage &message : changed.messages) {
            if (message.id == messageID) {
                message.text = redacted; // id, role, metadata, model, image, time and pin kept
                break;
            }
        }
    });
}
