/*
 * Lets a goal run query and drive the application's chats through the GoalRunHost interface
 * without owning the view model. Every call goes through one guarded pointer that is tested first:
 * once the view model is gone, queries answer false, empty or none, and commands do nothing.
 * Simple calls are forwarded as they are, while the last-message lookup searches the sessions and
 * the reply path redacts text before it builds a message. Each adapter holds nothing but that
 * pointer, so several of them can serve the same view model.
 */
#include "shell/InstallerViewModel.h"

#include "engine/SecretRedactor.h"
#include "goals/GoalRunHost.h"

#include <QtCore/QPointer>

namespace {

// The state object as a goal run sees it; held by the run, so it must not keep the object alive.
class InstallerGoalRunHost final : public GoalRunHost
{
public:
    explicit InstallerGoalRunHost(InstallerViewModel *state)
        : m_state(state)
    {
    }

    bool isAvailable() const override { return !m_state.isNull(); }
    bool chatIsSending() const override { return m_state && m_state->chatIsSending(); }
    bool runtimeIsBusy() const override { return m_state && m_state->core()->isRunning(); }
    bool goalRuntimeCanStart() const override { return m_state && m_state->goalRuntimeReadiness().canStart; }
    QString selectedGoalModelID() const override { return m_state ? m_state->selectedGoalModelID() : QString(); }
    std::optional<qint64> activeLocalLMStudioContext() const override
    {
        // A destroyed view model and an unset context give the same answer, so the caller cannot
        // tell them apart.
        if (!m_state || !m_state->activeLocalLMStudioContext())
            return std::nullopt;
        return *m_state->activeLocalLMStudioContext();
    }

    std::optional<GoalDiscussionMessage> lastGoalMessage(const QString &sessionID) const override
    {
        if (!m_state)
            return std::nullopt;
        for (const ChatSession &session : m_state->normalChatSessions()) {
            if (session.id != sessionID)
                continue;
            // constLast needs a non-empty list, so a session without messages ends the search with
            // none, the same answer as an unknown id.
            if (session.messages.isEmpty())
                return std::nullopt;
            const ChatMessage &last = session.messages.constLast();
            return GoalDiscussionMessage{last.id, last.role, last.text};
        }
        return std::nullopt;
    }

    QString createGoalDiscussion(const QString &projectName) override
    {
        return m_state ? m_state->createGoalDiscussion(projectName) : QString();
    }
    void sendGoalPlanningRequest(const QString &chatSessionID, const QString &objective,
                                 const QString &outputHint) override
    {
        if (m_state)
            m_state->sendGoalPlanningRequest(chatSessionID, objective, outputHint);
    }
    void sendGoalAdvance(const QString &chatSessionID, const QString &runtimeSessionID, const GoalExecutionPlan &plan,
                         bool starting) override
    {
        if (m_state)
            m_state->sendGoalAdvance(chatSessionID, runtimeSessionID, plan, starting);
    }
    void removeGoalMessage(const QString &sessionID, const QUuid &messageID) override
    {
        if (m_state)
            m_state->removeGoalMessage(sessionID, messageID);
    }
    void replaceGoalMessageText(const QString &sessionID, const QUuid &messageID, const QString &text) override
    {
        if (m_state)
            m_state->replaceGoalMessageText(sessionID, messageID, text);
    }

    void appendGoalReply(const QString &sessionID, const QString &text, const QString &metadata,
                         const QString &modelName) override
    {
        // Redaction comes before the message is made, so the chat receives only the redacted text;
        // metadata and model name are passed as given.
        if (m_state)
            m_state->appendChatMessage(ChatMessage::make(QStringLiteral("assistant"), SecretRedactor::redactConfigText(text),
                                                         metadata, modelName),
                                       sessionID);
    }

private:
    // Turns null by itself when the view model is destroyed, which the test in each method relies
    // on.
    QPointer<InstallerViewModel> m_state;
};

} // namespace

std::shared_ptr<GoalRunHost> InstallerViewModel::goalRunHost()
{
    return std::make_shared<InstallerGoalRunHost>(this);
}
