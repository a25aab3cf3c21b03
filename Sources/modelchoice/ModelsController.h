#pragma once

#include "core/PublishedField.h"
#include "models/LocalModelMatch.h"
#include "models/OAuthProviderOption.h"
#include "models/OAuthUsageSnapshot.h"
#include "models/OpenRouterModel.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class ApplicationCore;

// The model choice: the backend and its provider, the sign-in, the API keys and the setup
// credentials, the OpenRouter and sign-in model lists, the sign-in plan's usage and its query, and
// the status of the Models screen's apply and of the top bar's backend switch. None of the
// selection is stored: every start learns the backend again from OpenClaw's configuration. The
// installed OpenClaw version, which the version check publishes, comes through its dependencies.
class ModelsController : public QObject
{
    Q_OBJECT

public:
    // The AI backend; the raw value is also what every picker shows.
    enum class InferenceMode { Cloud, OAuth, Local };
    Q_ENUM(InferenceMode)

    // The provider of the cloud backend; Custom also while the local backend is selected.
    enum class AIProvider { OpenRouter, OpenAI, Anthropic, Gemini, XAI, Custom };
    Q_ENUM(AIProvider)

    // How OpenAI is reached.
    enum class OpenAIAuthMethod { ApiKey, OAuth };
    Q_ENUM(OpenAIAuthMethod)

    enum class CloudAuthMode { Api, OAuth };
    Q_ENUM(CloudAuthMode)

    static QString rawValue(InferenceMode value);    // "Cloud LLM", "OAuth LLM", "Local LLM"
    static QString rawValue(AIProvider value);       // "OpenRouter" … "Custom / Multi"
    static QString rawValue(OpenAIAuthMethod value); // "API Key", "OAuth (Codex / ChatGPT)"
    static QString rawValue(CloudAuthMode value);    // "API", "OAuth"

    // What the model choice reads of the features the root still holds.
    struct Dependencies
    {
        // The installed OpenClaw's version text, as the version check published it: from 2026.8.1
        // on, the sign-in names its provider and models differently.
        std::function<QString()> openclawInstalledVersion;
    };

    ModelsController(ApplicationCore &core, Dependencies dependencies, QObject *parent = nullptr);

    // Inference mode and providers.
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

    // Setup credentials, filled at start-up from the profile's environment files and OpenClaw's
    // configuration.
    QUILLMERE_FIELD(bool, openRouterKeyVerified, setOpenRouterKeyVerified, nullptr) = false;
    QUILLMERE_FIELD(bool, cloudProviderAuthConfigured, setCloudProviderAuthConfigured, nullptr) = false;
    QUILLMERE_FIELD(bool, hasExistingOpenClawSetup, setHasExistingOpenClawSetup, nullptr) = false;
    QUILLMERE_FIELD(QString, gatewayToken, setGatewayToken, nullptr);
    QUILLMERE_FIELD(bool, userGeneratedToken, setUserGeneratedToken, nullptr) = false;
    QUILLMERE_FIELD(QString, openRouterApiKey, setOpenRouterApiKey, nullptr);
    QUILLMERE_FIELD(QString, openAIApiKey, setOpenAIApiKey, nullptr);
    QUILLMERE_FIELD(QString, anthropicApiKey, setAnthropicApiKey, nullptr);
    QUILLMERE_FIELD(QString, geminiApiKey, setGeminiApiKey, nullptr);
    QUILLMERE_FIELD(QString, xAIApiKey, setXAIApiKey, nullptr);
    QUILLMERE_FIELD(bool, enableWhatsApp, setEnableWhatsApp, nullptr) = false;
    QUILLMERE_FIELD(QString, whatsappNumber, setWhatsappNumber, nullptr);

    // The sign-in plan's usage.
    QUILLMERE_FIELD(std::optional<OAuthUsageSnapshot>, oauthUsageSnapshot, setOauthUsageSnapshot, nullptr);

    // The model screens' status.
    QUILLMERE_FIELD(QString, modelsApplyStatus, setModelsApplyStatus, nullptr);
    QUILLMERE_FIELD(bool, modelsApplyInProgress, setModelsApplyInProgress, nullptr) = false;
    QUILLMERE_FIELD(LocalModelWorkload, modelsRecommendationFilter, setModelsRecommendationFilter, nullptr)
        = LocalModelWorkload::Automatic;
    QUILLMERE_FIELD(bool, modeSwitchInProgress, setModeSwitchInProgress, nullptr) = false;
    QUILLMERE_FIELD(QString, modeSwitchStatus, setModeSwitchStatus, nullptr);
    // Whether the finished action behind modeSwitchStatus succeeded; publishModeSwitchStatus sets both,
    // so the top bar never shows a failure as a success.
    QUILLMERE_FIELD(bool, modeSwitchSucceeded, setModeSwitchSucceeded, nullptr) = false;

public:
    // Publishes a finished action's status line with its outcome.
    void publishModeSwitchStatus(const QString &status, bool succeeded);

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
    bool isCloudLikeInferenceMode() const { return m_inferenceMode != InferenceMode::Local; }
    // Whether an install has the key it needs: none for the local backend, OpenAI reached by signing
    // in or a custom provider; otherwise `requiredKey`, the chosen provider's.
    static bool installApiKeyReady(InferenceMode mode, bool openAIOAuthMode, AIProvider provider, const QString &requiredKey)
    {
        return mode == InferenceMode::Local || openAIOAuthMode || provider == AIProvider::Custom || !requiredKey.isEmpty();
    }

    // Asks OpenClaw for the plan's usage on a worker, unless a snapshot is present and `force` is
    // false or a query already runs. Outside sign-in the snapshot is cleared.
    Q_INVOKABLE void refreshOAuthUsage(bool force);
    // Reads the usage report out of the command's whole output (colour codes and warnings around it).
    static std::optional<OAuthUsageSnapshot> oauthUsageSnapshot(const QString &output, const QString &providerHint);

    // The usage query gives up after this long and counts as failed (OpenClaw waits over a minute
    // for providers it cannot reach). Tests shorten it.
    int oauthUsageTimeoutSeconds = 30;

private:
    ApplicationCore &m_core;
    const Dependencies m_dependencies;
    int m_oauthUsageRequest = 0;
};
