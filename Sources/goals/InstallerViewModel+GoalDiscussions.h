// Goal discussions: a goal's own chat session in the conversation store, and the planning and
// work-turn messages sent into it through the chat pipeline. Included in the class body of
// InstallerViewModel.
public:
    // A new discussion titled after the project, first in the list and selected; its id.
    QString createGoalDiscussion(const QString &projectName);
    // Sends the hidden planning message in a fresh OpenClaw session of its own; does nothing while
    // a message is being sent, for a session that is not a normal chat or without an objective.
    void sendGoalPlanningRequest(const QString &chatSessionID, const QString &objective, const QString &outputHint);
    // Sends the hidden work turn of an approved plan's current step in the goal's own OpenClaw
    // session; does nothing in the cases above, for a draft or for a finished plan.
    void sendGoalAdvance(const QString &chatSessionID, const QString &runtimeSessionID, const GoalExecutionPlan &plan,
                         bool starting);
    // Remove or rewrite one message of any session (developer sessions too); the session is marked
    // updated even when no message matched.
    void removeGoalMessage(const QString &sessionID, const QUuid &messageID);
    void replaceGoalMessageText(const QString &sessionID, const QUuid &messageID, const QString &text);

    // One hidden message of a goal into the chat pipeline, as the two sends above make it.
    struct GoalChatSend
    {
        QString sessionID;
        QString input;
        QString runtimeSessionID;
        int agentTimeoutSeconds = 0;
        std::optional<QString> agentID;
    };
    // None: the chat pipeline's own send (sendChatMessage); tests record the sends here instead.
    std::function<void(const GoalChatSend &)> goalChatSendOverride;

    // The time budget an agent has for a goal's planning or work turn, in seconds.
    static constexpr int goalAgentTimeoutSeconds = 840;

private:
    void sendGoalChat(const GoalChatSend &send);
