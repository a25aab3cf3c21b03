#pragma once

#include "goals/GoalExecutionPlan.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

// One message of a goal discussion as the goal engine reads it.
struct GoalDiscussionMessage
{
    QUuid id;
    QString role; // "user", "assistant" or "error"
    QString text;
};

// What a goal run needs of the application: the chat pipeline, the goal's discussion in the chat
// store and the runtime's readiness. The goals controller provides it; tests give their own.
// Main thread only.
class GoalRunHost
{
public:
    virtual ~GoalRunHost() = default;

    // False once the goals controller is gone; nothing else is asked then.
    virtual bool isAvailable() const = 0;
    virtual bool chatIsSending() const = 0;
    // Another operation of the application runs a command (the runtime is busy).
    virtual bool runtimeIsBusy() const = 0;
    virtual bool goalRuntimeCanStart() const = 0;
    virtual QString selectedGoalModelID() const = 0;
    // The context length of the model LM Studio has loaded; none when unknown.
    virtual std::optional<qint64> activeLocalLMStudioContext() const = 0;
    // The last message of a normal chat session; none when it does not exist or is empty.
    virtual std::optional<GoalDiscussionMessage> lastGoalMessage(const QString &sessionID) const = 0;

    virtual QString createGoalDiscussion(const QString &projectName) = 0;
    virtual void sendGoalPlanningRequest(const QString &chatSessionID, const QString &objective,
                                         const QString &outputHint) = 0;
    virtual void sendGoalAdvance(const QString &chatSessionID, const QString &runtimeSessionID,
                                 const GoalExecutionPlan &plan, bool starting) = 0;
    virtual void removeGoalMessage(const QString &sessionID, const QUuid &messageID) = 0;
    virtual void replaceGoalMessageText(const QString &sessionID, const QUuid &messageID, const QString &text) = 0;
    // Appends an assistant message (its text redacted) to a goal discussion.
    virtual void appendGoalReply(const QString &sessionID, const QString &text, const QString &metadata,
                                 const QString &modelName) = 0;

    // A goal runs on a local model when its model id names LM Studio.
    bool goalModelIsLocal() const
    {
        return selectedGoalModelID().toLower().startsWith(QLatin1String("lmstudio/"));
    }
};
