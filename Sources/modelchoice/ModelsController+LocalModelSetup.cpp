/*
 * Takes a local model from a name or a recommendation towards use in the chat. A setup request is
 * first checked against what is ready, running or malformed; only then does it get a fresh run id
 * and go to the background. Progress lines and the outcome are compared with that id before they
 * are shown, and a successful outcome switches the chat to the model LM Studio loaded. The
 * recommendation path has no run id: it selects an installed model or downloads one, guards the
 * download with the Models screen's apply flag, and leaves activation to the user's next click.
 */
#include "modelchoice/ModelsController.h"

#include "models/ModelIdentifier.h"
#include "platform/HostSystem.h"
#include "platform/WorkerCall.h"

// Local setup (LM Studio serves one model and OpenClaw's chat agent uses it) and the advisor's
// select-or-download. One setup at a time; a superseded setup's progress and outcome are dropped.

namespace {

QString sourceLabel(ModelsController::LocalModelSetupSource source)
{
    return source == ModelsController::LocalModelSetupSource::Developer ? QStringLiteral("Developer")
                                                                          : QStringLiteral("OpenClaw Chat");
}

} // namespace

void ModelsController::autoSetupLocalLMStudioModel(const QString &modelId, LocalModelSetupSource source)
{
    const QString key = ModelIdentifier::localLMStudioModelID(modelId);
    if (key.isEmpty()) {
        m_localModels.setLocalLMStudioSetupStatus(QStringLiteral("No local model selected"));
        return;
    }
    // Checked before the running setup, since a ready model needs none: it can be chosen while
    // another model is still being set up.
    if (m_localModels.localLMStudioModelIsReady(QStringLiteral("lmstudio/") + key)) {
        setSelectedChatResponseMode(ChatResponseMode::Local);
        setSelectedChatModel(QStringLiteral("lmstudio/") + key);
        m_localModels.setSelectedLocalLMStudioModel(key);
        m_dependencies.setChatStatus(QStringLiteral("Ready"));
        m_localModels.setLocalLMStudioSetupStatus(QStringLiteral("LM Studio already ready with ") + key);
        return;
    }
    // The second request is not queued. The running setup keeps its own key and run id, and only
    // the status texts change.
    if (m_localModels.localLMStudioSetupInProgress()) {
        m_localModels.setLocalLMStudioSetupStatus(QStringLiteral("LM Studio setup already running..."));
        m_dependencies.setChatStatus(QStringLiteral("Setting up local model..."));
        return;
    }
    if (!ModelIdentifier::isLMStudioModelKey(key)) {
        // The engine would refuse it too; said at once, with the one thing that helps, since a name
        // that is no model key stays one however often it is set up.
        const QString refusal = QStringLiteral("The local model identifier is invalid and was not executed");
        m_localModels.setLocalLMStudioSetupStatus(refusal);
        m_dependencies.setChatStatus(QStringLiteral("Needs setup"));
        postLocalSetupMessage(source,
                              QStringLiteral("Local setup failed for ") + sourceLabel(source) + QStringLiteral(": ") + refusal
                                  + QStringLiteral(". Choose a model in the model picker, then send again."),
                              false);
        return;
    }
    const QUuid run = QUuid::createUuid();
    // Set before the work starts, so that the first progress line already finds its own id here.
    localLMStudioSetupRequestID = run;
    const QString label = sourceLabel(source);
    setSelectedChatResponseMode(ChatResponseMode::Local);
    m_localModels.setSelectedLocalLMStudioModel(key);
    m_localModels.setLocalLMStudioSetupInProgress(true);
    m_localModels.setLocalLMStudioSetupStatus(QStringLiteral("Setting up ") + key + QStringLiteral(" for ") + label + QStringLiteral("..."));
    appendLocalSetupLogLine(QStringLiteral("Setting up ") + key + QStringLiteral(" for ") + label);
    m_dependencies.setChatStatus(QStringLiteral("Setting up local model..."));

    setUpLocalModelInBackground(key, localSetupProgress(run), [this, run, key, source, label](const LocalSetupOutcome &outcome) {
        // An outcome whose id is no longer current changes nothing, not even the in-progress flag,
        // which may by then belong to another run.
        if (localLMStudioSetupRequestID != run)
            return;
        // With the id cleared, progress lines still waiting in the event queue fail the comparison
        // in localSetupProgress, so they cannot overwrite the final status.
        localLMStudioSetupRequestID.reset();
        m_localModels.setLocalLMStudioSetupInProgress(false);
        m_localModels.setLocalLMStudioSetupStatus(outcome.result.message);
        if (outcome.result.state != InstallState::Ok) {
            m_dependencies.setChatStatus(QStringLiteral("Needs setup"));
            postLocalSetupMessage(source, QStringLiteral("Local setup failed for ") + label + QStringLiteral(": ") + outcome.result.message,
                                  false);
            return;
        }
        const QString final = useLocalModelInChat(key, outcome.loaded);
        postLocalSetupMessage(source, QStringLiteral("Local model ready for ") + label + QStringLiteral(": ") + final + QLatin1Char('.'),
                              true);
    });
}

void ModelsController::appendLocalSetupLogLine(const QString &text)
{
    // Each entry starts a line and no blank line comes first: an empty log given "a" holds "• a",
    // and "b" then adds a line break and "• b".
    const QString line = QStringLiteral("• ") + text;
    m_localModels.setLocalLMStudioSetupLog(m_localModels.localLMStudioSetupLog().isEmpty() ? line : m_localModels.localLMStudioSetupLog() + QLatin1Char('\n') + line);
}

// The returned function may be called on a worker thread, so it only queues the line for the
// controller's own thread. Controller and run are checked at delivery, because either may have
// gone while the line waited.
InstallerEngine::Progress ModelsController::localSetupProgress(const QUuid &run)
{
    QPointer<ModelsController> self(this);
    return [self, run](const QString &line) {
        QMetaObject::invokeMethod(
            self.get(),
            [self, run, line] {
                if (!self || self->localLMStudioSetupRequestID != run)
                    return;
                self->m_localModels.setLocalLMStudioSetupStatus(line);
                self->appendLocalSetupLogLine(line);
            },
            Qt::QueuedConnection);
    };
}

// Example: "a" was asked for and LM Studio reports "b". The current and the chat model become
// "lmstudio/b", the local model fields get the bare "b", and "b" is returned so that the caller's
// message names the model in use.
QString ModelsController::useLocalModelInChat(const QString &key, const std::optional<LoadedLMStudioModel> &loaded)
{
    // What LM Studio reports loaded wins over the key asked for: it may load under another key.
    const QString model = loaded ? loaded->model : key;
    m_core.setCurrentModel(QStringLiteral("lmstudio/") + model);
    m_localModels.setActiveLocalLMStudioModel(model);
    // Without a loaded model the context is cleared, so no figure from an earlier model remains.
    m_localModels.setActiveLocalLMStudioContext(loaded ? loaded->context : std::nullopt);
    m_localModels.setSelectedLocalLMStudioModel(model);
    setSelectedChatResponseMode(ChatResponseMode::Local);
    setSelectedChatModel(QStringLiteral("lmstudio/") + model);
    m_core.announceRuntimeChanged();
    resetMainAgentSessions();
    m_dependencies.setChatStatus(QStringLiteral("Ready"));
    return model;
}

// For the chat the text goes through appendChatSystemMessageOnce, where succeeded plays no part.
// The developer session gets an application message whose role tells success from failure; its
// last field is the useDeveloperSession flag, hence true.
void ModelsController::postLocalSetupMessage(LocalModelSetupSource source, const QString &text, bool succeeded)
{
    if (source == LocalModelSetupSource::Chat) {
        m_dependencies.appendChatSystemMessageOnce(text);
        return;
    }
    m_dependencies.postApplicationMessage({succeeded ? QStringLiteral("assistant") : QStringLiteral("error"), text,
                                           succeeded ? std::optional(QStringLiteral("local setup")) : std::nullopt, true});
}

void ModelsController::autoSetupSelectedLocalLMStudioModel()
{
    // Returns without a word so that the running setup's status stays; autoSetupLocalLMStudioModel
    // could replace it.
    if (m_localModels.localLMStudioSetupInProgress())
        return;
    if (!m_localModels.selectedLocalLMStudioModel().isEmpty())
        autoSetupLocalLMStudioModel(m_localModels.selectedLocalLMStudioModel(), LocalModelSetupSource::Chat);
    else
        m_localModels.setLocalLMStudioSetupStatus(QStringLiteral("No local model found in LM Studio"));
}

void ModelsController::selectOrDownloadLocalModel(const LocalModelsController::LocalModelRecommendation &recommendation)
{
    const LocalModelCandidate candidate = recommendation.model;
    m_localModels.setSelectedModel(candidate.name);
    // Installed comes before the fit checks, so a model already on the machine can be selected
    // even when it is rated too large.
    if (const std::optional<QString> installed = m_localModels.installedLocalModelID(candidate)) {
        selectInferenceModeFromUser(InferenceMode::Local);
        m_localModels.setSelectedLocalLMStudioModel(*installed);
        m_localModels.keepLocalLMStudioChoice(*installed);
        setModelsApplyStatus(QStringLiteral("Selected ") + candidate.name + QStringLiteral(". Click Apply selected model to activate it."));
        return;
    }
    if (recommendation.match.fit == LocalModelFit::TooLarge) {
        setModelsApplyStatus(QStringLiteral("This model is too large for ") + platform::thisMachine()
                             + QStringLiteral(". Choose a model marked Fits or Great fit."));
        return;
    }
    if (recommendation.match.fit == LocalModelFit::Unsupported) {
        setModelsApplyStatus(QStringLiteral("LM Studio currently requires Apple Silicon on macOS. Use Cloud or OAuth on ")
                             + platform::thisMachine() + QLatin1Char('.'));
        return;
    }
    // The flag is shared with the Models screen's apply, so a download does not start during an
    // apply, nor that screen's apply during a download. The candidate stays selected even when the
    // download is turned away here.
    if (modelsApplyInProgress())
        return;
    setModelsApplyInProgress(true);
    setModelsApplyStatus(QStringLiteral("Downloading ") + candidate.name + QStringLiteral(" with LM Studio..."));
    QPointer<ModelsController> self(this);
    const auto onLine = [self](const QString &line) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            return;
        QMetaObject::invokeMethod(
            self.get(), [self, trimmed] { if (self) self->setModelsApplyStatus(trimmed); }, Qt::QueuedConnection);
    };
    const QFuture<StepResult> download = WorkerCall::start(
        *QThreadPool::globalInstance(), [query = candidate.query, onLine] { return InstallerEngine().installModelStreaming(query, onLine); });
    WorkerCall::whenAnswered(this, download, [this, candidate](const StepResult &result) {
        setModelsApplyInProgress(false);
        // Skip counts as success too: the listing is read again and the model selected as after a
        // download.
        if (result.state != InstallState::Ok && result.state != InstallState::Skip) {
            setModelsApplyStatus(result.message.isEmpty() ? QStringLiteral("Model download failed.") : result.message);
            return;
        }
        // The new listing first, so that the downloaded model's key is matched against it.
        m_localModels.refreshLocalLMStudioModels([this, candidate] {
            m_localModels.setSelectedModel(candidate.name);
            selectInferenceModeFromUser(InferenceMode::Local);
            const QString match = ModelIdentifier::localModelMatch(candidate.providerId, m_localModels.localLMStudioModels());
            // When the new listing holds no match, the provider's id becomes the choice, so the
            // selection still follows the download.
            const QString chosen = match.isEmpty() ? candidate.providerId : match;
            m_localModels.setSelectedLocalLMStudioModel(chosen);
            m_localModels.keepLocalLMStudioChoice(chosen);
            setModelsApplyStatus(QStringLiteral("Downloaded ") + candidate.name
                                 + QStringLiteral(". Click Apply selected model to activate it."));
        });
    });
}
