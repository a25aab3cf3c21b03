// The chat's model and response mode, kept in step with the backend selection, and the notices the
// model switches post, and the chat's LM Studio repair. Included in the class body of InstallerViewModel.
public:
    // The picker's choices for the current mode, each id once.
    QList<OpenRouterModel> availableChatModels() const;
    // Keeps the chat model when the current mode lists it, else takes the first choice (or none).
    void reconcileSelectedChatModelForCurrentMode();
    // A bare local key gets "lmstudio/" in the local mode or when LM Studio lists it.
    static QString normalizedChatModelID(const QString &id, InferenceMode inferenceMode, const QStringList &localModels);
    // The configured model as text, or a "not configured" text of the mode.
    QString openClawChatModelLabel() const;
    // Sets mode, backend, provider and authentication from the chosen chat model.
    void syncChatModelModeWithSelection();
    // Puts the chat model back to what OpenClaw has configured after a failed switch.
    void restoreChatSelectionAfterFailedSwitch();
    // On a model switch: notes that newer runtimes keep their sessions, or deletes the main agent's
    // stored sessions of an older one on a worker.
    void resetMainAgentSessions();
    // Posts a notice into the selected conversation unless it is already its last message.
    void appendChatSystemMessageOnce(const QString &text);
    // Applies the model picked in a chat model picker: the backend follows it, then OpenClaw's
    // configuration is written on a worker (a local model is set up in LM Studio instead). Called
    // on a pick only, never because the selection changed otherwise.
    Q_INVOKABLE void handleChatModelSelectionChanged(bool useDeveloperSession);
    // Reads back on a worker what the chat runs on: the configured model (a legacy id rewritten in
    // its repaired form), LM Studio's models and the loaded one, and the provider's credential;
    // "Checking setup..." until they are published, then "Ready".
    Q_INVOKABLE void refreshOpenClawChatInfo();
    struct ChatInfoReading
    {
        QString currentModel;
        QStringList localModels;
        std::optional<LoadedLMStudioModel> loaded;
        bool providerAuth = false;
        // Whether `openclaw` is on the search path every runner uses.
        bool openClawFound = true;
    };
    // The chat's status while OpenClaw is not installed: nothing is sent then.
    static QString openClawMissingChatStatus() { return ChatController::openClawMissingChatStatus(); }
    // Set by the last reading: OpenClaw was not found, so a message is not sent.
    bool chatOpenClawMissing = false;
    // What the chat says when nothing runs: "Ready", or that OpenClaw is missing while it is.
    QString chatIdleStatus() const { return chatOpenClawMissing ? openClawMissingChatStatus() : QStringLiteral("Ready"); }
    // Publishes a reading; `hasKey` is whether the provider's key is stored here.
    void applyChatInfo(const ChatInfoReading &reading, bool hasKey);

private:
    void chatResponseModeChanged();
    // The label's text, and whether it is a model id: the local fallbacks name the catalog
    // candidate chosen for install, a name for people that no runtime has as a model.
    std::pair<QString, bool> configuredChatModel() const;
    void applyOAuthChatModel(bool signedIn, bool useDeveloperSession);
    // A message of the model apply, named as the application's own, in the chat or the developer chat.
    void postChatModelApplyMessage(const QString &role, const QString &text, bool useDeveloperSession);
    // The configuration write's outcome: "Ready", or the failure status and the redacted message.
    void finishChatModelApply(const StepResult &result, const QString &failureStatus, bool useDeveloperSession);
    int m_sessionResetRequest = 0;
    int m_chatInfoRequest = 0;

    // Repairing LM Studio's runtime from the chat, then setting the chat's local model up again and
    // switching the chat to it. Shares the local setup's flags, status, log and run id, so only one
    // of the two runs at a time.
public:
    Q_INVOKABLE void repairLMStudioRuntimeFromChat();
    // The engine calls the repair makes; tests put fixed outcomes here. None: a fresh engine per run.
    std::shared_ptr<LMStudioRepairActions> lmStudioRepairActions;

private:
    void startLMStudioRepair();
