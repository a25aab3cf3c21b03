// Applying the model choice: the OpenRouter list and key check, the read-back of the configured
// model, the OpenAI sign-in, the backend switch, the Models screen's apply actions and local model
// setup and download. Included in the class body of InstallerViewModel.
public:
    // --- OpenRouter and the configured model
    // The built-in OpenRouter list, which stands in while the live one is empty.
    static const QList<OpenRouterModel> &openRouterModels();
    // The live list when there is one, else the built-in one.
    const QList<OpenRouterModel> &openRouterModelChoices() const;
    Q_INVOKABLE void refreshOpenRouterModels();
    Q_INVOKABLE void verifyOpenRouterKey();
    // Reads the configured chat model on a worker and sets the backend selection from it, writing a
    // legacy id back in its repaired form first.
    Q_INVOKABLE void loadOpenRouterModelFromConfig();
    // What the configured chat model asks of the selection.
    struct ConfiguredModelReading;
    Q_INVOKABLE void openProviderURL();
    Q_INVOKABLE void openOpenClawDocs();
    // Tests point OpenRouter at a loopback server.
    void replaceOpenRouterService(std::shared_ptr<OpenRouterService> service);

    // --- OpenAI sign-in
    QList<OpenRouterModel> runtimeOAuthFallbackModels() const;
    // Checks on a worker whether OpenClaw holds a credential for the effective provider, publishes
    // it, then calls `then` with what this check found (also when a later check superseded it).
    void refreshOAuthAuthStatus(std::function<void(bool configured)> then = {});
    Q_INVOKABLE void refreshOAuthModels();
    Q_INVOKABLE void openTerminalOpenAIOAuth();
    // Presents the sign-in assistant when there is no login: with a value, as told; without one,
    // after a check.
    void presentOAuthSetupAssistantIfNeeded(std::optional<bool> authConfigured);
    // Forces the OpenAI sign-in settings, checks the login and answers whether there is one; without
    // one the assistant is presented with `status`.
    void requireOAuthAuthBeforeBackendUse(const QString &status, std::function<void(bool)> answer);

    // The shell lines that make a terminal use the selected runtime and profile, and the script run
    // there; pure.
    static QString terminalPreamble(const OpenClawRuntimeInstallation &runtime);
    static QString openAIOAuthScript(const QString &preamble, const QString &provider, const QString &agentArgument,
                                     const QString &model);
    // One single-quoted shell word, each single quote inside written as '"'"'.
    static QString terminalQuote(const QString &text);
    // The sign-in models of a `models list --json` reply; an error text when it does not decode.
    struct OAuthModelReply
    {
        std::optional<QList<OpenRouterModel>> models;
        QString error;
    };
    static OAuthModelReply oauthModels(const QByteArray &json, const QString &version);

    // --- Backend switch
    Q_INVOKABLE void selectInferenceModeFromUser(InferenceMode mode, std::function<void()> selected = {});
    void prepareOAuthModelSelection();
    void prepareCloudModelSelection();
    Q_INVOKABLE void startOAuthLoginFromAssistant();
    void prepareModelListForSelectedMode();
    Q_INVOKABLE void applyInferenceModeSwitch();
    bool modelSwitchIsBlocked() const;

    // --- Models screen
    Q_INVOKABLE void applyModelsTabSelection();
    Q_INVOKABLE void useSelectedModelEverywhere();
    Q_INVOKABLE void applyModelChange();

    // --- Local setup and download
    enum class LocalModelSetupSource { Chat, Developer };
    void autoSetupLocalLMStudioModel(const QString &modelId, LocalModelSetupSource source);
    Q_INVOKABLE void autoSetupSelectedLocalLMStudioModel();
    void selectOrDownloadLocalModel(const LocalModelRecommendation &recommendation);

private:
    // The engine's model change and LM Studio setup, each on a worker with an engine of its own.
    struct LocalSetupOutcome
    {
        StepResult result;
        std::optional<LoadedLMStudioModel> loaded; // what LM Studio reports loaded afterwards
    };
    void changeModelInBackground(const QString &model, std::function<void(const StepResult &)> answer);
    void setUpLocalModelInBackground(const QString &key, InstallerEngine::Progress progress,
                                     std::function<void(const LocalSetupOutcome &)> answer);
    void applyConfiguredModel(const ConfiguredModelReading &reading);
    void finishCloudSwitch(const QString &model, const QString &label, const StepResult &result);
    void finishLocalSwitch(const QString &key, const StepResult &result, const std::optional<LoadedLMStudioModel> &loaded);
    void startLocalSwitch();
    void applyCloudModel(const QString &model, const QString &configured);
    void postLocalSetupMessage(LocalModelSetupSource source, const QString &text, bool succeeded);
    // Appends "• " and the text to the local setup's log, on a line of its own.
    void appendLocalSetupLogLine(const QString &text);
    // Shows the setup's progress lines in its status and log while `run` is the current run.
    InstallerEngine::Progress localSetupProgress(const QUuid &run);
    // Switches the chat to the local model set up for `key` (or the one LM Studio loaded instead)
    // and returns that model's key.
    QString useLocalModelInChat(const QString &key, const std::optional<LoadedLMStudioModel> &loaded);

    std::shared_ptr<OpenRouterService> m_openRouterService = std::make_shared<OpenRouterService>();
    int m_oauthAuthRequest = 0;
    int m_configuredModelRequest = 0;
    int m_oauthTerminalRequest = 0;
    int m_modelChangeRequest = 0;
