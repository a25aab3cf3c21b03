#pragma once

#include "core/PublishedField.h"
#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "modelchoice/LMStudioRepairActions.h"
#include "modelchoice/LocalModelsController.h"
#include "models/LocalModelMatch.h"
#include "models/OAuthProviderOption.h"
#include "models/OAuthUsageSnapshot.h"
#include "models/OpenRouterModel.h"
#include "models/OpenRouterService.h"
#include "platform/Preferences.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

class ApplicationCore;
struct RuntimeSnapshot;

// The model choice: the backend and its provider, the sign-in, the API keys and the setup
// credentials, the OpenRouter and sign-in model lists, the sign-in plan's usage and its query, the
// chat's model and response mode, and the actions that apply a choice to OpenClaw: the backend
// switch, the sign-in, the Models screen's apply, a chat picker's pick, the local model's setup
// and LM Studio's repair. Of the selection only the chat model and the response mode are stored:
// every start learns the backend again from OpenClaw's configuration. What it tells the chat, the
// developer workspace and the control centre, and the installed OpenClaw version, come through its
// dependencies.
class ModelsController : public QObject
{
    Q_OBJECT
    // The backend and the response mode share case names ("Cloud", "Local"): QML names each
    // through its enumeration (ModelsController.InferenceMode.Local).
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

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

    // How the chat answers.
    enum class ChatResponseMode { Fast, Deep, Local, Cloud };
    Q_ENUM(ChatResponseMode)

    static QString rawValue(InferenceMode value);    // "Cloud LLM", "OAuth LLM", "Local LLM"
    static QString rawValue(AIProvider value);       // "OpenRouter" … "Custom / Multi"
    static QString rawValue(OpenAIAuthMethod value); // "API Key", "OAuth (Codex / ChatGPT)"
    static QString rawValue(CloudAuthMode value);    // "API", "OAuth"
    static QString rawValue(ChatResponseMode value); // "Fast", "Deep", "Local", "Cloud"

    // The chat's model and response mode, as the preferences store them.
    static const platform::PreferenceKey<QString> chatSelectedModelKey;
    static const platform::PreferenceKey<QString> chatResponseModeKey;

    // A message the model choice posts as the application's own: into the chat's selected
    // conversation, or into the developer workspace's.
    struct ApplicationMessage
    {
        QString role; // "assistant" or "error"
        QString text;
        std::optional<QString> badge;
        bool developer = false;
    };

    // What the model choice reads of the features built on it and tells them: the chat, the
    // developer workspace and the control centre link the model choice, so it cannot link them.
    struct Dependencies
    {
        // The chat: its status line, a notice posted once into the selected conversation.
        std::function<void(const QString &status)> setChatStatus; // the chat is built on the model choice
        std::function<void(const QString &text)> appendChatSystemMessageOnce; // the chat is built on it
        // Into the chat's or the developer workspace's conversation, both built on the model choice.
        std::function<void(const ApplicationMessage &message)> postApplicationMessage;
        // The control centre: its refresh (then called once it is read back) and the model chosen
        // in its picker.
        std::function<void(std::function<void()> then)> refreshControlCenter; // Home is built on the model choice
        std::function<QString()> selectedControlModel;                        // Home is built on the model choice
    };

    ModelsController(ApplicationCore &core, LocalModelsController &localModels, Dependencies dependencies,
                     QObject *parent = nullptr);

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
    // Why the last "Open dashboard" press (the Models screen's, the ready screen's) opened nothing
    // ("Could not open dashboard", …); empty when the page opened or while it is being opened.
    QUILLMERE_FIELD(QString, dashboardOpenMessage, setDashboardOpenMessage, nullptr);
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

    // The chat's model and response mode, kept in step with the backend; they store themselves at
    // every assignment.
    QUILLMERE_FIELD(QString, selectedChatModel, setSelectedChatModel, &ModelsController::storeSelectedChatModel);
    QUILLMERE_FIELD(ChatResponseMode, selectedChatResponseMode, setSelectedChatResponseMode,
                    &ModelsController::chatResponseModeChanged) = ChatResponseMode::Cloud;

public:
    // The core and the local models it was given, which the Models screen reads beside it, and
    // the objects a screen following it listens to beside it.
    ApplicationCore *core() const { return &m_core; }
    LocalModelsController *localModels() const { return &m_localModels; }
    QList<QObject *> neighbours() const;

    // The installed OpenClaw's version text, as the version check published it in the core: from
    // 2026.8.1 on, the sign-in names its provider and models differently.
    // openclawInstalledVersionChanged says when it published another.
    QString openclawInstalledVersion() const;
    Q_SIGNAL void openclawInstalledVersionChanged();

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


    // The model identifier that applying the current selection writes to OpenClaw.
    QString effectiveModelIdentifier() const;
    // The sign-in model: the chat model when it is one, else the first the account offers, else the option's.
    QString selectedOAuthModelIdentifier() const;

    // --- The chat's model and response mode, the notices the model switches post, and the chat's
    // read-back and LM Studio repair.
public:
    // The picker's choices for the current mode, each id once.
    QList<OpenRouterModel> availableChatModels() const;
    // The one name of a model id on every screen: the name the OpenRouter or sign-in list gives it,
    // "Local · " and LM Studio's key for a local model, else the id made readable.
    Q_INVOKABLE QString modelDisplayName(const QString &id) const;
    // The model a chat turn sent now would use (the chat model, the cloud's Fast and Deep models,
    // LM Studio's first model in the local mode), and its backend; not yet the configured one
    // where the Models screen's choice is still to be applied.
    QString chatTurnModel() const;
    InferenceMode chatTurnInferenceMode() const;
    // Keeps the chat model when the current mode lists it, else takes the first choice (or none).
    void reconcileSelectedChatModelForCurrentMode();
    // A bare local key gets "lmstudio/" in the local mode or when LM Studio lists it.
    static QString normalizedChatModelID(const QString &id, InferenceMode inferenceMode, const QStringList &localModels);
    // The configured model as text, or a "not configured" text of the mode; the signal says when
    // one of the choices it reads changed, here, in the local models or in the core.
    QString openClawChatModelLabel() const;
    Q_SIGNAL void openClawChatModelLabelChanged();
    // Sets mode, backend, provider and authentication from the chosen chat model.
    void syncChatModelModeWithSelection();
    // Puts the chat model back to what OpenClaw has configured after a failed switch.
    void restoreChatSelectionAfterFailedSwitch();
    // On a model switch: notes that newer runtimes keep their sessions, or deletes the main agent's
    // stored sessions of an older one on a worker.
    void resetMainAgentSessions();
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
    static QString openClawMissingChatStatus() { return QStringLiteral("OpenClaw not installed"); }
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
    // The run of the local model setup or the LM Studio repair now in flight. Not published.
    std::optional<QUuid> localLMStudioSetupRequestID;

private:
    void startLMStudioRepair();

    // --- Applying the model choice: the OpenRouter list and key check, the read-back of the
    // configured model, the OpenAI sign-in, the backend switch, the Models screen's apply actions
    // and the local model's setup and download.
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
    // A page of OpenClaw's documentation ("/plugins/onnx") in the default browser.
    Q_INVOKABLE void openOpenClawDocsPage(const QString &path);
    // Reads the gateway token from the configuration, then opens the dashboard on a worker (the
    // gateway start may take a minute and a half); a failure goes to dashboardOpenMessage. A press
    // while one is under way starts nothing. Tests count and hold the engine's call in dashboardOpener.
    Q_INVOKABLE void refreshTokenAndOpenDashboard();
    std::function<StepResult()> dashboardOpener;
    // The text at gateway.auth.token of the selected configuration, an empty text too; none when
    // the configuration cannot be selected, read or parsed, or holds anything else there.
    static std::optional<QString> configuredGatewayToken(const QString &home, const platform::Environment &environment);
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
    void selectOrDownloadLocalModel(const LocalModelsController::LocalModelRecommendation &recommendation);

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

    void storeSelectedChatModel();
    // Reads a published runtime snapshot's cloud authentication into cloudProviderAuthConfigured.
    void followRuntimeSnapshot(const RuntimeSnapshot &snapshot);

    ApplicationCore &m_core;
    LocalModelsController &m_localModels;
    const Dependencies m_dependencies;
    int m_oauthUsageRequest = 0;
    bool m_dashboardOpening = false;
};
