#include "modelchoice/ModelsController.h"

#include "engine/SecretRedactor.h"

// Putting the chosen model into effect from the Models screen and from the control centre, without
// the top bar's backend switch. Neither takes or probes the maintenance lock.

namespace {

// "[OK] message": the state's word and the engine's message, its secrets masked.
QString stepLine(const StepResult &result)
{
    return QLatin1Char('[') + rawValue(result.state) + QStringLiteral("] ") + SecretRedactor::redactConfigText(result.message);
}

} // namespace

void ModelsController::applyModelsTabSelection()
{
    if (modelsApplyInProgress())
        return;
    // What is configured now: "Use everywhere" names the new model at once, and a failed apply
    // puts this back.
    const QString configured = m_core.currentModel();
    switch (inferenceMode()) {
    case InferenceMode::Local: {
        const QString key = m_localModels.selectedLocalLMStudioModel();
        if (key.isEmpty()) {
            setModelsApplyStatus(QStringLiteral("Select a local LM Studio model first."));
            return;
        }
        setModelsApplyInProgress(true);
        setModelsApplyStatus(QStringLiteral("Setting up LM Studio model ") + key + QStringLiteral("..."));
        QPointer<ModelsController> self(this);
        const auto progress = [self](const QString &line) {
            QMetaObject::invokeMethod(
                self.get(), [self, line] { if (self) self->setModelsApplyStatus(line); }, Qt::QueuedConnection);
        };
        setUpLocalModelInBackground(key, progress, [this, key](const LocalSetupOutcome &outcome) {
            if (outcome.result.state == InstallState::Ok) {
                const QString final = outcome.loaded ? outcome.loaded->model : key;
                m_core.setCurrentModel(QStringLiteral("lmstudio/") + final);
                setSelectedChatModel(QStringLiteral("lmstudio/") + final);
            }
            if (outcome.loaded)
                m_localModels.setActiveLocalLMStudioModel(outcome.loaded->model);
            m_localModels.setActiveLocalLMStudioContext(outcome.loaded ? outcome.loaded->context : std::nullopt);
            setSelectedChatResponseMode(ChatResponseMode::Local);
            reconcileSelectedChatModelForCurrentMode();
            setModelsApplyStatus(stepLine(outcome.result));
            setModelsApplyInProgress(false);
        });
        return;
    }
    case InferenceMode::OAuth:
        setSelectedProvider(AIProvider::OpenAI);
        setSelectedCloudAuthMode(CloudAuthMode::OAuth);
        setOpenAIAuthMethod(OpenAIAuthMethod::OAuth);
        // Guarded while the sign-in is checked, so that a second press waits for this one.
        setModelsApplyInProgress(true);
        requireOAuthAuthBeforeBackendUse(QStringLiteral("OAuth login required before applying this model."),
                                         [this, configured](bool signedIn) {
            if (!signedIn) {
                setModelsApplyStatus(QStringLiteral("OAuth login required"));
                setModelsApplyInProgress(false);
                return;
            }
            applyCloudModel(effectiveModelIdentifier(), configured);
        });
        return;
    case InferenceMode::Cloud:
        prepareCloudModelSelection();
        if (selectedOpenRouterModel().isEmpty()) {
            setModelsApplyStatus(QStringLiteral("Select a cloud model first."));
            return;
        }
        applyCloudModel(selectedOpenRouterModel(), configured);
        return;
    }
}

void ModelsController::applyCloudModel(const QString &model, const QString &configured)
{
    setModelsApplyInProgress(true);
    setModelsApplyStatus(QStringLiteral("Applying ") + model + QStringLiteral("..."));
    changeModelInBackground(model, [this, model, configured](const StepResult &result) {
        // The engine rolled a failed change back: the chat then names what is configured, not the
        // model that was asked for.
        if (result.state == InstallState::Ok) {
            m_core.setCurrentModel(model);
            setSelectedChatResponseMode(ChatResponseMode::Cloud);
            setSelectedChatModel(model);
        } else {
            m_core.setCurrentModel(configured);
            restoreChatSelectionAfterFailedSwitch();
        }
        setModelsApplyStatus(stepLine(result));
        setModelsApplyInProgress(false);
    });
}

void ModelsController::useSelectedModelEverywhere()
{
    applyModelsTabSelection();
    if (inferenceMode() == InferenceMode::Local) {
        // Without a local model the apply has refused; nothing else is made the chat model.
        const QString key = m_localModels.selectedLocalLMStudioModel();
        if (key.isEmpty())
            return;
        setSelectedChatResponseMode(ChatResponseMode::Local);
        setSelectedChatModel(QStringLiteral("lmstudio/") + key);
        m_core.setCurrentModel(m_selectedChatModel);
        setModelsApplyStatus(QStringLiteral("Applying local model everywhere: ") + key);
        return;
    }
    const QString model = inferenceMode() == InferenceMode::OAuth ? effectiveModelIdentifier() : selectedOpenRouterModel();
    if (model.isEmpty())
        return;
    setSelectedChatResponseMode(ChatResponseMode::Cloud);
    setSelectedChatModel(model);
    m_core.setCurrentModel(model);
    setModelsApplyStatus(QStringLiteral("Applying model everywhere: ") + model);
}

void ModelsController::applyModelChange()
{
    const QString model = m_dependencies.selectedControlModel();
    const int request = ++m_modelChangeRequest;
    m_core.setControlCenterLogs(QStringLiteral("Changing model to ") + model + QStringLiteral("...\n"));
    changeModelInBackground(model, [this, request](const StepResult &result) {
        if (request != m_modelChangeRequest)
            return;
        m_core.appendControlCenterLog(stepLine(result) + QLatin1Char('\n'));
        m_dependencies.refreshControlCenter({});
    });
}
