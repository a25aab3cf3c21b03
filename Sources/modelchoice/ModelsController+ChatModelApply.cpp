// Applying the model the user picked in a chat model picker: the backend follows the choice, then
// OpenClaw's configuration is written on a worker. Only a pick applies a model; a selection that
// changes for any other reason (a reconcile, a restore, a repair) changes nothing outside the
// application.
#include "modelchoice/ModelsController.h"

#include "engine/InstallerEngine.h"
#include "models/ModelIdentifier.h"
#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>

void ModelsController::postChatModelApplyMessage(const QString &role, const QString &text, bool useDeveloperSession)
{
    m_dependencies.postApplicationMessage({role, text, std::nullopt, useDeveloperSession});
}

// Both the cloud and the OAuth pick end here, on the engine's answer. Only Ok counts as success,
// and it sets the status without a message. With another state, Skip included, the status shows
// failureStatus and the engine's message is posted as an error to the session the pick came from.
void ModelsController::finishChatModelApply(const StepResult &result, const QString &failureStatus,
                                               bool useDeveloperSession)
{
    if (result.state == InstallState::Ok) {
        m_dependencies.setChatStatus(QStringLiteral("Ready"));
        return;
    }
    m_dependencies.setChatStatus(failureStatus);
    postChatModelApplyMessage(QStringLiteral("error"), result.message, useDeveloperSession);
}

// Sorts the pick by the form of its identifier, and the first branch that fits ends the call: a
// local LM Studio key, then an OAuth model, then an OpenRouter id. The slow work answers later, so
// useDeveloperSession is passed along to bring the outcome to the right conversation.
void ModelsController::handleChatModelSelectionChanged(bool useDeveloperSession)
{
    syncChatModelModeWithSelection();
    const QString model = m_selectedChatModel.trimmed();
    const QString localKey = ModelIdentifier::localLMStudioModelID(model);
    // A local pick sets no provider here: autoSetupLocalLMStudioModel decides whether the model is
    // ready or needs a setup first.
    if (!localKey.isEmpty()) {
        m_localModels.setSelectedLocalLMStudioModel(localKey);
        autoSetupLocalLMStudioModel(localKey, useDeveloperSession ? LocalModelSetupSource::Developer
                                                                  : LocalModelSetupSource::Chat);
        return;
    }
    if (ModelIdentifier::isOAuthRuntimeModelID(model)) {
        requireOAuthAuthBeforeBackendUse(QStringLiteral("OAuth login required before using this model."),
                                         [this, useDeveloperSession](bool signedIn) {
                                             applyOAuthChatModel(signedIn, useDeveloperSession);
                                         });
        return;
    }
    const QString id = ModelIdentifier::repairedLegacyCloudModelID(
        normalizedChatModelID(model, InferenceMode::Cloud, m_localModels.localLMStudioModels()));
    // An id that still lacks the prefix after both repairs stops here, before the provider, the
    // current model or the configuration changes.
    if (!id.startsWith(QLatin1String("openrouter/")))
        return;
    setSelectedChatResponseMode(ChatResponseMode::Cloud);
    setInferenceMode(InferenceMode::Cloud);
    setSelectedProvider(AIProvider::OpenRouter);
    setSelectedCloudAuthMode(CloudAuthMode::Api);
    setSelectedOpenRouterModel(id);
    setSelectedChatModel(id);
    m_core.setCurrentModel(id);
    m_core.announceRuntimeChanged();
    resetMainAgentSessions();
    // The worker gets its own copy of id and builds its own engine, so it touches nothing of the
    // controller. The answer carries the result of writing the model; ensureModelAllowedInConfig
    // runs after that and does not alter it.
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), [id] {
                                 const InstallerEngine engine;
                                 const StepResult written = engine.writeModelToConfig(id);
                                 engine.ensureModelAllowedInConfig(id);
                                 return written;
                             }),
                             [this, useDeveloperSession](const StepResult &result) {
                                 finishChatModelApply(result, QStringLiteral("Model config error"), useDeveloperSession);
                             });
}

void ModelsController::applyOAuthChatModel(bool signedIn, bool useDeveloperSession)
{
    if (!signedIn) {
        m_dependencies.setChatStatus(QStringLiteral("OAuth login required"));
        postChatModelApplyMessage(QStringLiteral("assistant"),
                                  QStringLiteral("Connect OAuth first, then select the OAuth model again."),
                                  useDeveloperSession);
        return;
    }
    // The identifier is read now, when the sign-in answer is in, and not taken from the pick. One
    // value then goes to the chat selection, the current model and the configuration, so the three
    // agree.
    const QString id = selectedOAuthModelIdentifier();
    setSelectedChatResponseMode(ChatResponseMode::Cloud);
    setInferenceMode(InferenceMode::OAuth);
    setSelectedProvider(AIProvider::OpenAI);
    setSelectedCloudAuthMode(CloudAuthMode::OAuth);
    setOpenAIAuthMethod(OpenAIAuthMethod::OAuth);
    setSelectedChatModel(id);
    m_core.setCurrentModel(id);
    m_core.announceRuntimeChanged();
    resetMainAgentSessions();
    changeModelInBackground(id, [this, useDeveloperSession](const StepResult &result) {
        finishChatModelApply(result, QStringLiteral("OAuth config error"), useDeveloperSession);
    });
}
