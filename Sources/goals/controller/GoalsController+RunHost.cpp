/*
 * Lets a goal run query and drive the goals controller through the GoalRunHost interface without
 * owning it. While the controller exists, calls are forwarded to it or to the controllers it uses.
 * Once it is destroyed, queries answer false or empty and actions do nothing, so a run may safely
 * outlast it.
 */
#include "goals/controller/GoalsController.h"

#include "chat/ChatController.h"
#include "core/ApplicationCore.h"
#include "engine/SecretRedactor.h"
#include "goals/GoalRunHost.h"

#include <QtCore/QPointer>

// The controller as a goal run sees it; held by the run, so it must not keep the controller alive.
class GoalsController::RunHost final : public GoalRunHost
{
public:
    explicit RunHost(GoalsController *goals)
        : m_goals(goals)
    {
    }

    bool isAvailable() const override { return !m_goals.isNull(); }
    // False also when the controller is gone, so only together with isAvailable() does it mean an
    // idle chat.
    bool chatIsSending() const override { return m_goals && m_goals->m_core.chatTurnIsRunning(); }
    bool runtimeIsBusy() const override { return m_goals && m_goals->m_core.isRunning(); }
    bool goalRuntimeCanStart() const override { return m_goals && m_goals->goalRuntimeReadiness().canStart; }
    QString selectedGoalModelID() const override { return m_goals ? m_goals->selectedGoalModelID() : QString(); }
    std::optional<qint64> activeLocalLMStudioContext() const override
    {
        if (!m_goals)
            return std::nullopt;
        const std::optional<int> context = m_goals->m_localModels.activeLocalLMStudioContext();
        // An unreported context stays unreported here, whereas the readiness verdict assumes 32768
        // for it.
        if (!context)
            return std::nullopt;
        return *context;
    }

    std::optional<GoalDiscussionMessage> lastGoalMessage(const QString &sessionID) const override
    {
        if (!m_goals)
            return std::nullopt;
        for (const ChatSession &session : m_goals->m_chat.normalChatSessions()) {
            if (session.id != sessionID)
                continue;
            // Read without the discussion's messages where it is held without them.
            const std::optional<ChatMessage> last = session.lastMessage();
            // A discussion without messages gives the same empty answer as an unknown session id.
            if (!last)
                return std::nullopt;
            return GoalDiscussionMessage{last->id, last->role, last->text};
        }
        return std::nullopt;
    }

    QString createGoalDiscussion(const QString &projectName) override
    {
        return m_goals ? m_goals->createGoalDiscussion(projectName) : QString();
    }
    void sendGoalPlanningRequest(const QString &chatSessionID, const QString &objective,
                                 const QString &outputHint) override
    {
        // The controller may drop the request, for example while a chat turn runs, and nothing
        // here reports that to the run.
        if (m_goals)
            m_goals->sendGoalPlanningRequest(chatSessionID, objective, outputHint);
    }
    void sendGoalAdvance(const QString &chatSessionID, const QString &runtimeSessionID, const GoalExecutionPlan &plan,
                         bool starting) override
    {
        if (m_goals)
            m_goals->sendGoalAdvance(chatSessionID, runtimeSessionID, plan, starting);
    }
    void removeGoalMessage(const QString &sessionID, const QUuid &messageID) override
    {
        if (m_goals)
            m_goals->removeGoalMessage(sessionID, messageID);
    }
    void replaceGoalMessageText(const QString &sessionID, const QUuid &messageID, const QString &text) override
    {
        if (m_goals)
            m_goals->replaceGoalMessageText(sessionID, messageID, text);
    }

    void appendGoalReply(const QString &sessionID, const QString &text, const QString &metadata,
                         const QString &modelName) override
    {
        // Goes straight to the chat controller, so the text is redacted here, as
        // replaceGoalMessageText does for its own.
        if (m_goals)
            m_goals->m_chat.appendChatMessage(
                ChatMessage::make(QStringLiteral("assistant"), SecretRedactor::redactConfigText(text), metadata, modelName),
                sessionID);
    }

private:
    // Turns null by itself when the controller is destroyed. Checking it and then using it holds
    // only on the controller's own thread, since another thread could see it destroyed in between.
    QPointer<GoalsController> m_goals;
};

std::shared_ptr<GoalRunHost> GoalsController::goalRunHost()
{
    return std::make_shared<RunHost>(this);
}
