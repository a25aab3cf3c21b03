/*
 * Repairs the LM Studio runtime, sets the selected model up again and moves the chat to it.
 * repairLMStudioRuntimeFromChat makes sure a model has been looked for, then startLMStudioRepair
 * raises both in-progress flags, stores a fresh run id and starts the worker. Stage messages and
 * the final answer compare that id with localLMStudioSetupRequestID before they touch anything, so
 * a run that has been replaced ends silently.
 */
#include "modelchoice/ModelsController.h"

#include "models/ModelIdentifier.h"
#include "platform/WorkerCall.h"

// The chat's "repair LM Studio" action. The blocking engine calls run on one worker; each stage
// comes back to the main thread and is shown only while its run is still the current one.

namespace {

// The context length the repaired model is loaded with.
constexpr int repairContextLength = 32768;

} // namespace

void ModelsController::repairLMStudioRuntimeFromChat()
{
    if (m_localModels.localLMStudioRepairInProgress() || m_localModels.localLMStudioSetupInProgress())
        return;
    if (!m_localModels.selectedLocalLMStudioModel().isEmpty()) {
        startLMStudioRepair();
        return;
    }
    // Marked running while LM Studio is asked for its models, so that a second press meanwhile
    // does not start a second repair.
    m_localModels.setLocalLMStudioRepairInProgress(true);
    m_localModels.refreshLocalLMStudioModels([this] {
        // Lowered before the next step because startLMStudioRepair raises it again itself, and may
        // return early without a model. A setup that began while the list was loading keeps its
        // run, whose id a repair would overwrite.
        m_localModels.setLocalLMStudioRepairInProgress(false);
        if (!m_localModels.localLMStudioSetupInProgress())
            startLMStudioRepair();
    });
}

void ModelsController::startLMStudioRepair()
{
    const QString key = ModelIdentifier::localLMStudioModelID(m_localModels.selectedLocalLMStudioModel());
    // Reached when the refresh selected no model either. No flag or run id has been set yet, so
    // there is nothing to undo.
    if (key.isEmpty()) {
        m_localModels.setLocalLMStudioSetupStatus(QStringLiteral("No local model found in LM Studio"));
        m_dependencies.setChatStatus(QStringLiteral("Needs setup"));
        return;
    }
    const QUuid run = QUuid::createUuid();
    localLMStudioSetupRequestID = run;
    m_localModels.setLocalLMStudioRepairInProgress(true);
    m_localModels.setLocalLMStudioSetupInProgress(true);
    setSelectedChatResponseMode(ChatResponseMode::Local);
    m_localModels.setSelectedLocalLMStudioModel(key);
    m_localModels.setLocalLMStudioSetupStatus(QStringLiteral("Repairing LM Studio runtime..."));
    appendLocalSetupLogLine(QStringLiteral("Repairing LM Studio runtime for ") + key);
    m_dependencies.setChatStatus(QStringLiteral("Repairing LM Studio..."));

    struct Outcome
    {
        StepResult repair;
        std::optional<StepResult> setup; // none when the repair failed
        std::optional<LoadedLMStudioModel> loaded;
    };
    // Actions set on the controller take the place of the engine's. The worker holds its own
    // shared pointer, which keeps them alive until the job ends.
    const std::shared_ptr<LMStudioRepairActions> actions = lmStudioRepairActions ? lmStudioRepairActions : LMStudioRepairActions::engine();
    const InstallerEngine::Progress progress = localSetupProgress(run);
    QPointer<ModelsController> self(this);
    const QFuture<Outcome> repair = WorkerCall::start(*QThreadPool::globalInstance(), [actions, progress, self, run, key] {
        Outcome outcome;
        outcome.repair = actions->repairLMStudioRuntime();
        // Leaves `setup` empty, which is how the answer below tells a failed repair from a failed
        // setup.
        if (outcome.repair.state != InstallState::Ok)
            return outcome;
        // Sent between the two blocking calls, since the future delivers nothing until both are
        // over. The run id is compared inside the queued call, on the controller's thread, where
        // it is also changed.
        QMetaObject::invokeMethod(
            self.get(),
            [self, run, key, message = outcome.repair.message] {
                if (!self || self->localLMStudioSetupRequestID != run)
                    return;
                self->appendLocalSetupLogLine(message);
                self->m_localModels.setLocalLMStudioSetupStatus(QStringLiteral("Repair finished. Loading ") + key + QStringLiteral("..."));
                self->m_dependencies.setChatStatus(QStringLiteral("Setting up local model..."));
            },
            Qt::QueuedConnection);
        outcome.setup = actions->autoSetupLMStudioModel(key, repairContextLength, true, progress);
        outcome.loaded = actions->loadedLMStudioModelInfo();
        return outcome;
    });
    WorkerCall::whenAnswered(this, repair, [this, run, key](const Outcome &outcome) {
        // The flags stay untouched here, as they may belong to the newer run.
        if (localLMStudioSetupRequestID != run)
            return;
        // With the id cleared, a stage message of this run that is still queued no longer matches
        // and cannot overwrite the final status.
        localLMStudioSetupRequestID.reset();
        m_localModels.setLocalLMStudioRepairInProgress(false);
        m_localModels.setLocalLMStudioSetupInProgress(false);
        if (!outcome.setup) {
            m_localModels.setLocalLMStudioSetupStatus(outcome.repair.message);
            m_dependencies.setChatStatus(QStringLiteral("Error"));
            m_dependencies.appendChatSystemMessageOnce(QStringLiteral("I couldn’t repair LM Studio automatically: ") + outcome.repair.message);
        } else if (outcome.setup->state != InstallState::Ok) {
            m_localModels.setLocalLMStudioSetupStatus(outcome.setup->message);
            m_dependencies.setChatStatus(QStringLiteral("Needs setup"));
            m_dependencies.appendChatSystemMessageOnce(QStringLiteral("LM Studio repair finished, but local setup failed: ") + outcome.setup->message);
        } else {
            m_localModels.setLocalLMStudioSetupStatus(outcome.setup->message);
            // The name shown comes from useLocalModelInChat, which is given the loaded model as
            // well as the key, so it need not be the key requested.
            const QString model = useLocalModelInChat(key, outcome.loaded);
            m_localModels.setLocalLMStudioSetupStatus(QStringLiteral("LM Studio repaired and ready with ") + model);
            m_dependencies.appendChatSystemMessageOnce(QStringLiteral("LM Studio repaired and local model ready: ") + model + QLatin1Char('.'));
        }
        // The list is read again after a failure as well as after a success.
        m_localModels.refreshLocalLMStudioModels();
    });
}
