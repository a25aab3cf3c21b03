/*
 * Carries a change of inference mode from the user's pick to the backend in use.
 * selectInferenceModeFromUser sets provider, auth mode and models with the help of the prepare
 * functions; applyInferenceModeSwitch later takes that mode, hands the model change or the LM
 * Studio setup to a worker, and ends in finishCloudSwitch or finishLocalSwitch. The whole second
 * step shares the in-progress flag, which goes up once modelSwitchIsBlocked has said no and comes
 * down where a path ends: at once if a login or a local model is lacking, otherwise after the
 * control centre has been refreshed.
 */
#include "modelchoice/ModelsController.h"

#include "engine/SecretRedactor.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "models/ModelIdentifier.h"
#include "platform/HostSystem.h"
#include "platform/WorkerCall.h"

// Choosing the backend in two steps: the selection brings the published fields, the chat mode and
// the chat model in line with it and changes nothing in OpenClaw; the switch writes it into
// OpenClaw in the background and reports in the top bar and the control-centre log.

namespace {

// The setup context OpenClaw's chat agent gets for a local model.
constexpr int localContextLength = 32768;

} // namespace

// Runs `selected` once the mode's fields are set and the chat model is reconciled. For Local and
// Cloud that happens before this returns; for OAuth it waits for the login status, so a caller
// must not take the choice as settled on return.
void ModelsController::selectInferenceModeFromUser(InferenceMode mode, std::function<void()> selected)
{
    const auto finish = [this, selected] {
        reconcileSelectedChatModelForCurrentMode();
        if (selected)
            selected();
    };
    setInferenceMode(mode);
    switch (mode) {
    case InferenceMode::OAuth:
        setSelectedProvider(AIProvider::OpenAI);
        setSelectedCloudAuthMode(CloudAuthMode::OAuth);
        setOpenAIAuthMethod(OpenAIAuthMethod::OAuth);
        m_localModels.setSelectedModel(QString());
        // The sign-in fields go in ahead of the response mode: chatResponseModeChanged prepares
        // the model list again, and prepareModelListForSelectedMode takes the OpenRouter branch
        // when the OAuth mode is not in place.
        setSelectedChatResponseMode(ChatResponseMode::Cloud);
        prepareOAuthModelSelection();
        refreshOAuthAuthStatus([this, finish](bool configured) {
            if (configured) {
                refreshOAuthModels();
                refreshOAuthUsage(true);
            } else {
                presentOAuthSetupAssistantIfNeeded(false);
            }
            finish();
        });
        return;
    case InferenceMode::Local:
        setSelectedProvider(AIProvider::Custom);
        setSelectedCloudAuthMode(CloudAuthMode::Api);
        // A model already chosen stays; the recommendation only fills an empty choice.
        if (m_localModels.selectedModel().isEmpty())
            m_localModels.setSelectedModel(m_localModels.recommendation());
        setSelectedChatResponseMode(ChatResponseMode::Local);
        m_localModels.refreshLocalLMStudioModels();
        break;
    case InferenceMode::Cloud:
        setSelectedCloudAuthMode(CloudAuthMode::Api);
        if (selectedProvider() == AIProvider::Custom || selectedProvider() == AIProvider::OpenAI)
            setSelectedProvider(AIProvider::OpenRouter);
        setSelectedChatResponseMode(ChatResponseMode::Cloud);
        prepareCloudModelSelection();
        break;
    }
    finish();
}

// Leaves the chat on a model of the OAuth runtime. A chat model that already is one stays;
// otherwise the first fallback model replaces it, or the provider option's own identifier when
// there is no fallback. An empty live list is requested, but the choice is made without it.
void ModelsController::prepareOAuthModelSelection()
{
    setInferenceMode(InferenceMode::OAuth);
    setSelectedProvider(AIProvider::OpenAI);
    setSelectedCloudAuthMode(CloudAuthMode::OAuth);
    setOpenAIAuthMethod(OpenAIAuthMethod::OAuth);
    if (oauthModelsLive().isEmpty())
        refreshOAuthModels();
    if (!ModelIdentifier::isOAuthRuntimeModelID(m_selectedChatModel)) {
        const QList<OpenRouterModel> fallback = runtimeOAuthFallbackModels();
        setSelectedChatModel(!fallback.isEmpty() ? fallback.constFirst().id : selectedOAuthProviderOption().modelIdentifier);
    }
    // Outside the local mode configuredChatModel looks at the core's model first, so this also
    // makes the sign-in model the configured one that availableChatModels puts among its leading
    // choices.
    m_core.setCurrentModel(m_selectedChatModel);
}

void ModelsController::startOAuthLoginFromAssistant()
{
    setSelectedProvider(AIProvider::OpenAI);
    setSelectedCloudAuthMode(CloudAuthMode::OAuth);
    setOpenAIAuthMethod(OpenAIAuthMethod::OAuth);
    prepareOAuthModelSelection();
    openTerminalOpenAIOAuth();
    // The login goes on in the terminal and the browser and nothing here waits for it, so the
    // status tells the user how to report back.
    setOauthSetupStatus((platform::hostIsMacOS() ? QStringLiteral("Terminal opened.") : QStringLiteral("A terminal window opened."))
                        + QStringLiteral(" Finish the browser login, then click Check connection."));
}

// Brings the chat model and the chosen OpenRouter model together. With the chat on "openrouter/a",
// the chosen model becomes "openrouter/a". With the chat on "lmstudio/b" and a listed
// "openrouter/c" chosen, the choice stays and the chat moves to "openrouter/c". A choice the list
// lacks gives way to the list's first model, or to the fixed id when the list is empty.
void ModelsController::prepareCloudModelSelection()
{
    setInferenceMode(InferenceMode::Cloud);
    setSelectedProvider(AIProvider::OpenRouter);
    const QList<OpenRouterModel> &models = openRouterModelChoices();
    if (m_selectedChatModel.startsWith(QLatin1String("openrouter/")))
        setSelectedOpenRouterModel(m_selectedChatModel);
    else if (std::none_of(models.cbegin(), models.cend(),
                          [this](const OpenRouterModel &model) { return model.id == selectedOpenRouterModel(); }))
        setSelectedOpenRouterModel(models.isEmpty() ? QStringLiteral("openrouter/openai/gpt-5.4-mini") : models.constFirst().id);
    if (!m_selectedChatModel.startsWith(QLatin1String("openrouter/")))
        setSelectedChatModel(selectedOpenRouterModel());
    if (openRouterModelsLive().isEmpty())
        refreshOpenRouterModels();
}

// The response mode decides first, so Local wins whatever the sign-in fields hold; only otherwise
// does it matter whether OAuth or OpenRouter models are wanted.
void ModelsController::prepareModelListForSelectedMode()
{
    if (m_selectedChatResponseMode == ChatResponseMode::Local) {
        setInferenceMode(InferenceMode::Local);
        m_localModels.refreshLocalLMStudioModels();
    } else if (isOpenAIOAuthMode()) {
        prepareOAuthModelSelection();
    } else {
        prepareCloudModelSelection();
    }
}

bool ModelsController::modelSwitchIsBlocked() const
{
    // The lock as it is at this moment; reading it never takes it, so the question cannot make a
    // maintenance operation's own attempt fail.
    return modeSwitchInProgress() || m_core.chatTurnIsRunning() || m_core.isRunning() || OpenClawRuntimeMaintenance::lock().isHeld();
}

void ModelsController::applyInferenceModeSwitch()
{
    if (modelSwitchIsBlocked())
        return;
    // Raised only now because modelSwitchIsBlocked counts this flag too. Any new way out below
    // must lower it again, or each later switch returns at the check above.
    setModeSwitchInProgress(true);
    setModeSwitchStatus(QStringLiteral("Applying switch..."));
    switch (inferenceMode()) {
    case InferenceMode::OAuth:
        setSelectedChatResponseMode(ChatResponseMode::Cloud);
        setSelectedProvider(AIProvider::OpenAI);
        setSelectedCloudAuthMode(CloudAuthMode::OAuth);
        setOpenAIAuthMethod(OpenAIAuthMethod::OAuth);
        requireOAuthAuthBeforeBackendUse(QStringLiteral("OAuth login required before switching backend."), [this](bool signedIn) {
            if (!signedIn) {
                setModeSwitchInProgress(false);
                publishModeSwitchStatus(QStringLiteral("OAuth login required"), false);
                m_core.appendControlCenterLog(QStringLiteral("[INFO] OAuth login required before switching backend\n"));
                return;
            }
            // Read after the sign-in and captured, so that finishCloudSwitch selects and reports
            // the model that was requested even if the selection has moved on meanwhile.
            const QString model = effectiveModelIdentifier();
            changeModelInBackground(model, [this, model](const StepResult &result) {
                finishCloudSwitch(model, QStringLiteral("OAuth LLM"), result);
            });
        });
        return;
    case InferenceMode::Cloud: {
        setSelectedChatResponseMode(ChatResponseMode::Cloud);
        prepareCloudModelSelection();
        setSelectedProvider(AIProvider::OpenRouter);
        setSelectedCloudAuthMode(CloudAuthMode::Api);
        // Read after prepareCloudModelSelection, which may have replaced the chosen model.
        const QString model = selectedOpenRouterModel();
        changeModelInBackground(model, [this, model](const StepResult &result) {
            finishCloudSwitch(model, QStringLiteral("Cloud LLM"), result);
        });
        return;
    }
    case InferenceMode::Local:
        setSelectedChatResponseMode(ChatResponseMode::Local);
        setSelectedProvider(AIProvider::Custom);
        m_localModels.ensureLMStudioAuthProfileForMainAgent();
        startLocalSwitch();
        return;
    }
}

// The job works on its own copy of the model and its own engine and uses none of the controller's
// fields; those are left to `answer`, which whenAnswered ties to this object.
void ModelsController::changeModelInBackground(const QString &model, std::function<void(const StepResult &)> answer)
{
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), [model] { return InstallerEngine().changeModel(model); }),
                             std::move(answer));
}

// Ends both the OAuth and the OpenRouter switch; `label` only words the messages. The chat model,
// the core's model and the sessions are changed here on success alone. After a failure the chat
// has to wait for the refresh, since restoreChatSelectionAfterFailedSwitch works from the core's
// current model.
void ModelsController::finishCloudSwitch(const QString &model, const QString &label, const StepResult &result)
{
    const bool ok = result.state == InstallState::Ok;
    QString status;
    if (!ok) {
        // The engine's message passes through the redactor on its way to the log, while the
        // published status names only the label.
        m_core.appendControlCenterLog(QStringLiteral("[FAIL] ") + label + QStringLiteral(" switch failed: ")
                                     + SecretRedactor::redactConfigText(result.message) + QLatin1Char('\n'));
        status = QStringLiteral("Could not switch to ") + label;
    } else {
        setSelectedChatModel(model);
        m_core.setCurrentModel(model);
        resetMainAgentSessions();
        m_core.appendControlCenterLog(QStringLiteral("[OK] Switched to ") + label + QStringLiteral(": ")
                                     + model + QLatin1Char('\n'));
        status = QStringLiteral("Switched to ") + label;
    }
    publishModeSwitchStatus(status, ok);
    // The chat is restored from what the refresh reads back: the model the rollback left.
    m_dependencies.refreshControlCenter([this, ok] {
        if (!ok)
            restoreChatSelectionAfterFailedSwitch();
        // Lowered only here, so that no second switch starts while the refresh is still reading.
        setModeSwitchInProgress(false);
    });
}

// Settles the LM Studio key first and sets that model up second. With an empty key the setup has
// not begun, so the flag is lowered without a refresh or a restored selection.
void ModelsController::startLocalSwitch()
{
    m_localModels.resolveLocalLMStudioModelId(true, [this](const QString &key) {
        if (key.isEmpty()) {
            m_core.appendControlCenterLog(QStringLiteral("[FAIL] Local switch failed: no model found in LM Studio\n"));
            setModeSwitchInProgress(false);
            publishModeSwitchStatus(QStringLiteral("No local model found"), false);
            return;
        }
        m_localModels.setSelectedLocalLMStudioModel(key);
        setModeSwitchStatus(QStringLiteral("Setting up LM Studio model..."));
        m_core.appendControlCenterLog(QStringLiteral("[INFO] Setting up Local LLM: lmstudio/") + key
                                     + QLatin1Char('\n'));
        QPointer<ModelsController> self(this);
        // The setup reports from the worker, so each line is queued to the controller's thread and
        // shown there in the status and the log.
        const auto progress = [self](const QString &line) {
            QMetaObject::invokeMethod(
                self.get(),
                [self, line] {
                    if (!self)
                        return;
                    self->setModeSwitchStatus(line);
                    self->m_core.appendControlCenterLog(QStringLiteral("[INFO] ") + line
                                                       + QLatin1Char('\n'));
                },
                Qt::QueuedConnection);
        };
        setUpLocalModelInBackground(key, progress, [this, key](const LocalSetupOutcome &outcome) {
            finishLocalSwitch(key, outcome.result, outcome.loaded);
        });
    });
}

void ModelsController::setUpLocalModelInBackground(const QString &key, InstallerEngine::Progress progress,
                                                     std::function<void(const LocalSetupOutcome &)> answer)
{
    const QFuture<LocalSetupOutcome> setup = WorkerCall::start(*QThreadPool::globalInstance(), [key, progress] {
        // Setup and read-back share one job, so `loaded` is read only after the setup has
        // returned. It is read after a failed setup too, but finishLocalSwitch uses it only on
        // success.
        LocalSetupOutcome outcome;
        outcome.result = InstallerEngine().autoSetupLMStudioModel(key, localContextLength, true, progress);
        outcome.loaded = InstallerEngine().loadedLMStudioModelInfo();
        return outcome;
    });
    WorkerCall::whenAnswered(this, setup, std::move(answer));
}

void ModelsController::finishLocalSwitch(const QString &key, const StepResult &result,
                                           const std::optional<LoadedLMStudioModel> &loaded)
{
    const bool ok = result.state == InstallState::Ok;
    if (!ok) {
        m_core.appendControlCenterLog(QStringLiteral("[FAIL] Local switch failed: ")
                             + SecretRedactor::redactConfigText(result.message) + QLatin1Char('\n'));
    } else {
        // LM Studio's report wins over the requested key: if "a" was requested and "b" is reported
        // as loaded, the core and the chat get "lmstudio/b" and the active model becomes "b".
        // Without a report the key stands and the context stays unset.
        const QString final = loaded ? loaded->model : key;
        m_core.setCurrentModel(QStringLiteral("lmstudio/") + final);
        m_localModels.setActiveLocalLMStudioModel(final);
        m_localModels.setActiveLocalLMStudioContext(loaded ? loaded->context : std::nullopt);
        setSelectedChatModel(QStringLiteral("lmstudio/") + final);
        m_core.appendControlCenterLog(QStringLiteral("[OK] Switched to Local LLM: lmstudio/") + final
                                     + QLatin1Char('\n'));
        resetMainAgentSessions();
    }
    // The result is published after the refresh, unlike in finishCloudSwitch.
    m_dependencies.refreshControlCenter([this, ok] {
        if (!ok)
            restoreChatSelectionAfterFailedSwitch();
        setModeSwitchInProgress(false);
        publishModeSwitchStatus(ok ? QStringLiteral("Switched to Local LLM") : QStringLiteral("Local setup failed"), ok);
    });
}
