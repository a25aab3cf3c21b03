// Inference mode and providers, included in the class body of InstallerViewModel. None of these is
// stored: every start learns the backend again from OpenClaw's configuration.
QUILLMERE_FIELD(InferenceMode, inferenceMode, setInferenceMode, nullptr) = InferenceMode::Cloud;
QUILLMERE_FIELD(bool, installLMStudio, setInstallLMStudio, nullptr) = true;
QUILLMERE_FIELD(bool, installOpenClaw, setInstallOpenClaw, nullptr) = true;
QUILLMERE_FIELD(AIProvider, selectedProvider, setSelectedProvider, nullptr) = AIProvider::OpenRouter;
QUILLMERE_FIELD(CloudAuthMode, selectedCloudAuthMode, setSelectedCloudAuthMode, nullptr) = CloudAuthMode::Api;
QUILLMERE_FIELD(OpenAIAuthMethod, openAIAuthMethod, setOpenAIAuthMethod, nullptr) = OpenAIAuthMethod::ApiKey;
QUILLMERE_FIELD(QString, selectedOAuthProvider, setSelectedOAuthProvider, nullptr) = QStringLiteral("openai-codex");
QUILLMERE_FIELD(QString, selectedOpenRouterModel, setSelectedOpenRouterModel, nullptr)
    = QStringLiteral("openrouter/openai/gpt-5.4-mini");
QUILLMERE_FIELD(QList<OpenRouterModel>, openRouterModelsLive, setOpenRouterModelsLive, nullptr);
QUILLMERE_FIELD(QList<OpenRouterModel>, oauthModelsLive, setOauthModelsLive, nullptr);
QUILLMERE_FIELD(bool, oauthUsageIsLoading, setOauthUsageIsLoading, nullptr) = false;
QUILLMERE_FIELD(bool, showOAuthSetupAssistant, setShowOAuthSetupAssistant, nullptr) = false;
QUILLMERE_FIELD(QString, oauthSetupStatus, setOauthSetupStatus, nullptr) = QStringLiteral("Not connected");

public:
    // The sign-in choices; exactly one today.
    static const QList<OAuthProviderOption> &oauthProviderOptions();

    // What decides the provider and the key of the current choice, as a value, so that work on a
    // worker can ask the same questions of the values it took along.
    struct ProviderChoice
    {
        InferenceMode inferenceMode = InferenceMode::Cloud;
        CloudAuthMode cloudAuthMode = CloudAuthMode::Api;
        AIProvider provider = AIProvider::OpenRouter;
        QString oauthProvider;
        QString openclawInstalledVersion;
        // The API key fields in provider order: OpenRouter, OpenAI, Anthropic, Gemini, xAI.
        QStringList keys;

        bool isOpenAIOAuthMode() const;
        OAuthProviderOption selectedOAuthProviderOption() const;
        QString effectiveAuthProvider() const;
        QString requiredProviderKey() const;
    };
    ProviderChoice providerChoice() const;

    // Inference through OpenClaw's sign-in: the OAuth backend, or the OAuth cloud sign-in.
    bool isOpenAIOAuthMode() const { return providerChoice().isOpenAIOAuthMode(); }
    // The sign-in option in effect, in the form the installed OpenClaw version expects.
    OAuthProviderOption selectedOAuthProviderOption() const { return providerChoice().selectedOAuthProviderOption(); }
    // OpenClaw's provider id for the current choice ("" for the custom provider).
    QString effectiveAuthProvider() const { return providerChoice().effectiveAuthProvider(); }
    // The API key the current choice needs, trimmed; "" under sign-in.
    QString requiredProviderKey() const { return providerChoice().requiredProviderKey(); }

private:
