// A chat turn: one message becomes one budgeted run of `openclaw agent` (repeated by the automatic
// retries and repairs at most five times), its reply and metrics; Stop; the recovery actions under
// a failed turn and the retry of a message. Included in the class body of InstallerViewModel.
public:
    // What one turn runs with, fixed when it starts.
    struct ChatTurnPlan
    {
        QUuid requestID;
        bool gatewayWasPrepared = false;
        bool useDeveloperSession = false;
        QString sessionID;
        QString modelID; // empty: OpenClaw chooses
        QStringList promptBlocks;
        bool freshContext = false;
        InferenceMode modelInferenceMode = InferenceMode::Cloud;
        std::optional<QString> runtimeSessionIDOverride;
        int runtimeSessionKeyVersion = 1;
        bool simpleDeveloperEdit = false;
        QString thinking;
        int agentTimeoutSeconds = 0;
        QString developerProjectPath;
        int processBudgetSeconds = 0;
        std::optional<QString> agentIDOverride;
    };

    // What the developer workspace, the goal engine, the help screen and the updates screen do for
    // a turn. Their features fill these in; an empty one does nothing (a text one gives "", a test
    // gives false, the quick edit applies to nothing).
    struct QuickDeveloperEditResult
    {
        QString themeName;
        QStringList changedFiles;
    };
    struct ChatNeighbourHooks
    {
        std::function<QString()> developerGitContext;
        std::function<QStringList()> developerMemoryPreview;
        std::function<bool(const QString &text)> isSimpleDeveloperEdit;
        std::function<std::optional<QuickDeveloperEditResult>(const QString &projectPath, const QString &text)>
            applyQuickDeveloperColorEdit;
        std::function<void(const QUuid &requestID, const QString &model, int timeoutSeconds)> beginDeveloperActivity;
        std::function<void(const QString &phase, const QUuid &requestID)> updateDeveloperActivityPhase;
        std::function<void(const QString &runtimeSessionID, const QUuid &requestID)> startDeveloperActivityMonitor;
        std::function<void()> finishDeveloperActivity;
        std::function<void()> developerRunPreview;
        std::function<void(const ChatMessage &notice)> continueDeveloperAfterTimeout;
        std::function<void()> resetGoalProcess;
        std::function<void()> runHealthCheck;
        std::function<void()> refreshVersions;
        std::function<void()> updateOpenClawRuntime;
    };
    ChatNeighbourHooks chatNeighbourHooks;

    // The engine a turn or recovery calls; tests put scripted outcomes here. None: a new engine
    // per turn and runtime recovery, the shared one for the Gateway repair.
    std::function<std::shared_ptr<ChatTurnActions>()> chatTurnActions;

    // The composer's send: the active discussion, its text and image, shown as the user's message.
    Q_INVOKABLE void sendChatComposerMessage();
    // Starts a turn, or refuses silently (nothing to send, a turn or long action or mode switch
    // running, the maintenance lock held). With an input override the composer is left as it is.
    void sendChatMessage(const QString &sessionID, bool useDeveloperSession,
                         const std::optional<QString> &inputOverride = std::nullopt,
                         const std::optional<QString> &imagePathOverride = std::nullopt,
                         bool appendVisibleUserMessage = true,
                         const std::optional<QString> &runtimeSessionIDOverride = std::nullopt,
                         std::optional<int> agentTimeoutOverride = std::nullopt,
                         const std::optional<QString> &agentIDOverride = std::nullopt);
    // Ends the running turn at once: its process is terminated and nothing of it follows.
    Q_INVOKABLE void stopChatGeneration();

    // The primary action of the recovery card under an error message.
    void performChatRecovery(const ChatMessage &message, bool useDeveloperSession);
    bool chatRecoveryIsRunning(const ChatMessage &message) const;
    void openChatRecoveryHelp(const ChatMessage &message);
    // Sends again the user message an answer or error replied to; a user message only refills
    // the composer.
    void retryChatMessage(const ChatMessage &message, bool useDeveloperSession);

    // The time budgets of a turn: the agent's own limit and the process's.
    static int chatAgentTimeout(ChatResponseMode mode, bool developer, bool simpleDeveloperEdit,
                                std::optional<int> override);
    static int chatProcessBudget(int agentTimeout);

private:
    // A request the pipeline has accepted, with its prompt, waiting for its turn to start.
    struct ChatSendDraft
    {
        QString sessionID;
        bool useDeveloperSession = false;
        QUuid requestID;
        QString text;
        QStringList blocks;
        bool simpleEdit = false;
        std::optional<QString> runtimeSessionIDOverride;
        std::optional<int> agentTimeoutOverride;
        std::optional<QString> agentIDOverride;
    };
    // The model's half of a request: the model, thinking level and budgets, and the turn on a worker.
    void startChatTurn(const ChatSendDraft &draft);
    struct ChatTurnControl;
    std::shared_ptr<ChatTurnControl> m_chatTurnControl;
    ChatTurnLifetime m_chatTurnLifetime;
    std::shared_ptr<ChatTurnActions> makeChatTurnActions() const;
    static void runChatTurn(QPointer<InstallerViewModel> self, ChatTurnPlan plan,
                            std::shared_ptr<ChatTurnActions> actions, std::shared_ptr<ChatTurnControl> control);
    void repairChatGateway(const ChatMessage &message, bool useDeveloperSession);
    void recoverChatRuntime(const ChatMessage &message, bool useDeveloperSession, ChatRecoveryKind kind);
