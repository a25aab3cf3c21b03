/*
 * Takes one chat turn from the gateway check to the stored reply. The worker prepares the gateway,
 * checks model access, writes the prompt to a file, runs the agent, and retries or repairs when
 * the output names a known failure. It reaches the chat only through steps posted to the main
 * thread, each tied to the turn's request id. Stopping happens on the main thread and clears that
 * id, so the steps still to come do nothing while the worker returns at its next check.
 */
#include "chat/ChatController.h"

#include "chat/AgentReplyReader.h"
#include "chat/ChatTurnControl.h"
#include "engine/GatewayStatusService.h"
#include "engine/SecretRedactor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <future>

// The worker half of a chat turn. Every step that touches the chat runs on the main thread and
// first checks that the turn is still the current one; the worker waits for those it needs.

namespace {

using Reader = AgentReplyReader;

// Runs `step` on the controller's thread and waits for it; nothing once the controller is gone. The
// step is posted to the application object, which outlives the controller, and finds the controller
// there itself; a worker waiting while the controller goes away stops waiting (the step then never
// runs).
void onMain(const QPointer<ChatController> &self, const std::shared_ptr<const std::atomic<bool>> &ended,
            const std::function<void(ChatController &)> &step)
{
    if (*ended)
        return;
    // Shared with the posted step, which may outlast this wait. Calling this on the main thread
    // would block the very event loop that has to run the step.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, &step, done] {
            if (self)
                step(*self);
            // Set even when the controller is gone, so the worker is released either way.
            done->set_value();
        },
        Qt::QueuedConnection);
    // Waits in slices of 100 ms because a step that never runs never fulfils the promise; the flag
    // is then what ends the wait.
    while (finished.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout)
        if (*ended)
            return;
}

// The same without waiting (progress lines, the process handle).
void onMainLater(const QPointer<ChatController> &self, std::function<void(ChatController &)> step)
{
    // The step is moved into the posted call since the caller has moved on by the time it runs.
    // Whatever it captures must therefore be held by value.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self, step = std::move(step)] { if (self) step(*self); }, Qt::QueuedConnection);
}

struct TurnOutput
{
    // 0 is success. A run whose process ended with 0 but whose text reports a failure gets 124 for
    // a timeout and 1 otherwise.
    int exitCode = 0;
    QString text;
};

// Deletes the prompt file however the turn ends.
struct PromptFile
{
    QString path;
    // An empty path means there is nothing to delete. A copy of this struct would delete the file
    // when it goes, so it is kept as one local.
    ~PromptFile()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

std::shared_ptr<ChatTurnActions> ChatController::makeChatTurnActions() const
{
    return chatTurnActions ? chatTurnActions() : ChatTurnActions::engine();
}

// Runs on a worker and blocks at each step it waits for. The early returns after a stop tidy
// nothing in the chat, because stopChatGeneration() has already done so.
void ChatController::runChatTurn(QPointer<ChatController> self, ChatTurnPlan plan,
                                     std::shared_ptr<ChatTurnActions> actions, std::shared_ptr<ChatTurnControl> control)
{
    const QUuid id = plan.requestID;
    const bool developer = plan.useDeveloperSession;
    // An empty activeChatRequestID equals no id, so after a stop no turn counts as current.
    auto isCurrent = [id](const ChatController &chat) { return chat.activeChatRequestID == id; };
    // A main-thread step of this turn, done only while it is current.
    auto whileCurrent = [&](const std::function<void(ChatController &)> &step) {
        // Capturing by reference works here because onMain waits for the step. A step that is
        // skipped reports nothing back; the worker learns of a stop through stopped().
        onMain(self, control->chatEnded, [&](ChatController &chat) {
            if (isCurrent(chat))
                step(chat);
        });
    };
    auto phase = [&](ChatController &chat, const QString &text) {
        if (developer && chat.chatNeighbourHooks.updateDeveloperActivityPhase)
            chat.chatNeighbourHooks.updateDeveloperActivityPhase(text, id);
    };
    auto finishDeveloper = [developer](ChatController &chat) {
        if (developer && chat.chatNeighbourHooks.finishDeveloperActivity)
            chat.chatNeighbourHooks.finishDeveloperActivity();
    };
    // Ends a turn that failed before any run, with its error in its discussion. A turn no longer
    // current leaves the chat to the one that is.
    auto endBeforeRun = [&](const QString &text, const std::optional<QString> &modelName) {
        whileCurrent([&](ChatController &chat) {
            chat.appendChatMessage(ChatMessage::make(QStringLiteral("error"), text, std::nullopt, modelName), plan.sessionID);
            chat.setChatStatus(QStringLiteral("Error"));
            finishDeveloper(chat);
            // The id is cleared before chatIsSending changes, so whatever reacts to that change
            // finds no turn in flight.
            chat.activeChatRequestID.reset();
            chat.setChatIsSending(false);
        });
    };
    auto stopped = [&control] { return control->stopped.load(); };

    whileCurrent([&](ChatController &chat) {
        chat.setChatStatus(plan.gatewayWasPrepared ? QStringLiteral("Checking Gateway...")
                                                    : QStringLiteral("Preparing OpenClaw..."));
        phase(chat, QStringLiteral("Checking the OpenClaw Gateway"));
    });
    if (stopped())
        return;
    const StepResult gateway = actions->prepareChatGateway(false, [self, id, developer](const QString &line) {
        // Progress lines are not waited for and may arrive after the turn has ended, so the id is
        // captured by value and checked again when the line is shown.
        onMainLater(self, [id, developer, line](ChatController &chat) {
            if (chat.activeChatRequestID != id)
                return;
            chat.setChatStatus(line);
            if (developer && chat.chatNeighbourHooks.updateDeveloperActivityPhase)
                chat.chatNeighbourHooks.updateDeveloperActivityPhase(line, id);
        });
    });
    // Set only by the step below. It stays false when the chat is gone, the turn was replaced, a
    // stop was asked for or the gateway failed, so one test covers them all.
    bool goOn = false;
    onMain(self, control->chatEnded, [&](ChatController &chat) {
        if (!isCurrent(chat) || chat.chatStopRequested)
            return;
        // Only Ok lets the turn go on; any other state ends it here. The model check further down
        // is looser and ends the turn only on Fail.
        if (gateway.state == InstallState::Ok) {
            chat.chatGatewayPrepared = true;
            goOn = true;
            return;
        }
        chat.chatGatewayPrepared = false;
        // Redacted once, before both uses: the text goes into the discussion and into the health
        // log.
        const QString message = SecretRedactor::redactConfigText(gateway.message);
        chat.appendChatMessage(ChatMessage::make(QStringLiteral("error"),
                                                  QStringLiteral("Gateway is not ready. Your message was not sent.\n\n") + message,
                                                  std::nullopt, ChatMessage::applicationModelName()),
                                plan.sessionID);
        chat.m_core.appendHealthLog(QStringLiteral("\nBefore sending: ") + message + QLatin1Char('\n'));
        chat.setChatStatus(QStringLiteral("Gateway needs attention"));
        chat.activeChatRequestID.reset();
        chat.setChatIsSending(false);
        finishDeveloper(chat);
    });
    if (!goOn || stopped())
        return;

    // With an empty model id OpenClaw chooses the model, so there is none to allow.
    if (!plan.modelID.isEmpty()) {
        whileCurrent([&](ChatController &chat) { phase(chat, QStringLiteral("Checking model access")); });
        const StepResult access = actions->ensureModelAllowedInConfig(plan.modelID);
        if (access.state == InstallState::Fail) {
            endBeforeRun(access.message, std::nullopt);
            return;
        }
    }

    // Lives until this function returns, since every retry below reads the same file.
    PromptFile prompt;
    QString writeError;
    prompt.path = ChatAgentRunner::newPromptPath(&writeError);
    if (prompt.path.isEmpty() || !ChatAgentRunner::writePromptParts(plan.promptBlocks, prompt.path, &writeError)) {
        prompt.path.clear(); // a failed write leaves no file behind
        endBeforeRun(QStringLiteral("I couldn\u2019t prepare the message for OpenClaw: ") + writeError, std::nullopt);
        return;
    }

    // Only a developer turn with its context kept and a model that is not local goes without a
    // per-turn id. Any other turn passes the first eight characters of its request id in upper
    // case: 3f2a9c1e-... gives 3F2A9C1E. An override in the plan replaces the computed session id
    // altogether.
    const bool keepSession = developer && !plan.freshContext && plan.modelInferenceMode != InferenceMode::Local;
    const std::optional<QString> freshTurnID =
        keepSession ? std::nullopt : std::optional(id.toString(QUuid::WithoutBraces).toUpper().left(8));
    const QString runtimeSession =
        plan.runtimeSessionIDOverride.value_or(ChatAgentRunner::runtimeSessionID(
            plan.sessionID, plan.modelID, developer, freshTurnID, plan.runtimeSessionKeyVersion));

    // Started once for the whole turn, so the time reported with the reply includes retries and
    // repairs.
    QElapsedTimer started;
    started.start();
    whileCurrent([&](ChatController &chat) {
        if (plan.simpleDeveloperEdit) {
            chat.setChatStatus(QStringLiteral("Applying quick edit..."));
            phase(chat, QStringLiteral("Applying a focused edit"));
        } else {
            chat.setChatStatus(QStringLiteral("Running OpenClaw..."));
            phase(chat, QStringLiteral("OpenClaw is working in ") + chat.m_developer.projectName());
        }
        if (developer && chat.chatNeighbourHooks.startDeveloperActivityMonitor)
            chat.chatNeighbourHooks.startDeveloperActivityMonitor(runtimeSession, id);
    });

    // A copy, because a retry may lower it to "off". The run below reads it by reference, so later
    // runs keep the lowered level.
    QString thinking = plan.thinking;
    TurnOutput output;
    // Each run replaces output, so the checks that follow judge the latest attempt and not the
    // first one.
    auto run = [&](const QString &model) {
        const ChatAgentRunner::Result result = ChatAgentRunner::openClawAgentCancellable(
            runtimeSession, prompt.path, model, thinking, plan.agentTimeoutSeconds,
            developer ? std::optional(plan.developerProjectPath) : std::nullopt, plan.processBudgetSeconds,
            plan.agentIDOverride,
            [&control, self, id](const std::shared_ptr<ChatProcessHandle> &handle) {
                // The control gets the handle at once on the worker, the chat only through a
                // queued step. stopChatGeneration() goes through both, as the queued step may not
                // have run yet.
                control->attach(handle);
                onMainLater(self, [id, handle](ChatController &chat) {
                    if (chat.activeChatRequestID == id)
                        chat.activeChatProcess = handle;
                });
            },
            [&actions] { return actions->resolvedChatAgentID(); });
        output = {result.status, result.output};
        // The process can end with 0 while its text reports a failure. Without this, such a run
        // would be stored as an answer and none of the retries would start.
        if (output.exitCode == 0 && Reader::agentResponseIndicatesFailure(0, output.text))
            output.exitCode = Reader::agentResponseIndicatesTimeout(output.text) ? 124 : 1;
        return output.exitCode == 0;
    };
    auto retryStatus = [&](const QString &status) {
        whileCurrent([&](ChatController &chat) { chat.setChatStatus(status); });
    };

    bool pluginRepaired = false;
    std::optional<QString> recoveryNotice;
    if (stopped())
        return;
    // Taken before the first run. A turn that found the gateway down is dated from here, not from
    // the end of its retries.
    const auto turnAskedAt = GatewayStatusService::Clock::now();
    bool succeeded = run(plan.modelID);
    // A turn the gateway refused to begin, because another request (a Goal's update, a second
    // window) changed its session at that moment, never ran: the tool asks for it again, once.
    if (!succeeded && !stopped() && Reader::isSessionChangedWhileStartingError(output.text)) {
        retryStatus(QStringLiteral("Retrying..."));
        // Checked again because the status step waited for the main thread, where the user may
        // have pressed stop meanwhile. The other retries do the same.
        succeeded = !stopped() && run(plan.modelID);
    }

    // The three known complaints, each retried once, in this order.
    if (!succeeded && !stopped() && Reader::isUnsupportedThinkingLevelError(output.text) && thinking != QLatin1String("off")) {
        retryStatus(QStringLiteral("Retrying with compatible reasoning..."));
        thinking = QStringLiteral("off");
        succeeded = !stopped() && run(plan.modelID);
    }
    if (!succeeded && !stopped() && Reader::isUnsupportedModelFlagError(output.text) && !plan.modelID.isEmpty()) {
        retryStatus(QStringLiteral("Retrying without model override..."));
        // The empty model id applies to this run alone; later runs pass the plan's model again.
        succeeded = !stopped() && run(QString());
    }
    // The plugin is disabled only after the output has named it, since && stops at the first false
    // test. If disabling fails, the output stays as it is for the recovery below.
    if (!succeeded && !stopped() && Reader::isBrokenGlobalWhatsAppPluginError(output.text)
        && actions->disableBrokenGlobalPlugin(QStringLiteral("whatsapp")).state == InstallState::Ok) {
        pluginRepaired = true;
        retryStatus(QStringLiteral("Plugin repaired, retrying..."));
        succeeded = !stopped() && run(plan.modelID);
    }

    if (!succeeded && !stopped()) {
        ChatRecoveryKind kind = ChatRecoveryPlan::classify(output.text).kind;
        // These two kinds start no further run; the turn only gains a diagnostic, which becomes
        // part of the text read below.
        if (kind == ChatRecoveryKind::deliveryUnknown || kind == ChatRecoveryKind::gateway) {
            output.text += QStringLiteral("\n\nQuillmere Gateway diagnostic:\n") + actions->gatewayConnectionDiagnostic();
        } else if (kind == ChatRecoveryKind::runtimeFiles) {
            // Waited for, so that the recovery point exists before the runtime is changed.
            whileCurrent([&](ChatController &chat) {
                chat.setChatStatus(QStringLiteral("Refreshing OpenClaw runtime..."));
                phase(chat, QStringLiteral("Repairing OpenClaw runtime"));
                chat.m_core.recovery()->createRecoveryPoint(QStringLiteral("Before automatic chat recovery"));
            });
            // Starts true so that a light repair that does not end in Ok leads on to the package
            // repair. After a light repair that worked, the rerun decides: success or a different
            // kind of failure sets it to false, another runtimeFiles failure keeps it true.
            bool packageRepair = true;
            if (!stopped()) {
                const StepResult light = actions->recoverOpenClawRuntime(output.text, false, false);
                if (light.state == InstallState::Ok && !stopped()) {
                    succeeded = run(plan.modelID);
                    if (succeeded)
                        recoveryNotice = QStringLiteral("OpenClaw stopped responding. Quillmere refreshed the Gateway "
                                                        "and retried automatically.");
                    packageRepair = !succeeded
                                 && ChatRecoveryPlan::classify(output.text).kind == ChatRecoveryKind::runtimeFiles;
                } else if (light.state == InstallState::Fail) {
                    // The repair's message joins the output, so the package repair and the final
                    // classification see it too.
                    output.text += QLatin1Char('\n') + light.message;
                }
            }
            if (packageRepair && !stopped()) {
                whileCurrent([&](ChatController &chat) {
                    chat.setChatStatus(QStringLiteral("Repairing OpenClaw package..."));
                    phase(chat, QStringLiteral("Repairing the OpenClaw package"));
                });
                // The stop is read again after the wait, so a repair is not begun for a turn that
                // has ended.
                const StepResult package = stopped() ? StepResult{} : actions->recoverOpenClawRuntime(output.text, true, true);
                if (package.state == InstallState::Ok && !stopped()) {
                    succeeded = run(plan.modelID);
                    if (succeeded)
                        recoveryNotice = QStringLiteral("Quillmere repaired the OpenClaw runtime and retried automatically.");
                }
            }
        }
    }

    // What the turn says of the gateway: the next turn goes at once after a reply, and checks first
    // after a turn that found the gateway down. A reply is dated when it came, since the gateway
    // answered then: a turn that took minutes leaves a fresh answer, not one as old as its question.
    if (succeeded) {
        GatewayStatusService::shared().noteTurn(GatewayStatusService::currentKey(), GatewayStatusService::Clock::now(), true);
    } else if (!stopped()) {
        // Classified again because runs and added diagnostics may have changed the text. Other
        // failures say nothing of the gateway and are not noted, nor is a stopped turn.
        const ChatRecoveryKind kind = ChatRecoveryPlan::classify(output.text).kind;
        if (kind == ChatRecoveryKind::gateway || kind == ChatRecoveryKind::deliveryUnknown)
            GatewayStatusService::shared().noteTurn(GatewayStatusService::currentKey(), turnAskedAt, false);
    }

    const double elapsed = double(started.elapsed()) / 1000.0;
    // A friendly text for a known diagnostic takes the place of the extracted reply.
    const QString reply = Reader::friendlyChatDiagnostic(output.text).value_or(Reader::extractAgentReply(output.text));
    const std::optional<QString> runtimeModel = Reader::extractAgentRuntimeModel(output.text);
    const Reader::Usage usage = Reader::extractAgentUsage(output.text);
    const QString metrics = Reader::extractAgentMetrics(output.text, elapsed, plan.agentTimeoutSeconds, thinking);

    // If the turn was stopped or replaced, this whole step is skipped and its output is dropped.
    whileCurrent([&](ChatController &chat) {
        const int exitCode = output.exitCode;
        chat.activeChatProcess.reset();
        // The turn was checked before this step began, so clearing the id here does not cut the
        // step short; the phase update below still passes the captured id.
        chat.activeChatRequestID.reset();
        // Makes the next turn prepare the gateway again.
        if (exitCode != 0)
            chat.chatGatewayPrepared = false;
        // The name stored with the reply is the model the run reported, else the one the turn
        // asked for, else the chat's current choice.
        QString shown = plan.modelID.isEmpty() ? chat.m_models.selectedChatModel() : plan.modelID;
        if (runtimeModel && !runtimeModel->trimmed().isEmpty())
            shown = *runtimeModel;
        if (runtimeModel && !runtimeModel->isEmpty())
            chat.m_core.setCurrentModel(*runtimeModel);
        // The repair notices are appended before the reply, so they read as its introduction. A
        // failed turn leaves them out and shows only its error.
        if (exitCode == 0 && pluginRepaired)
            chat.appendChatMessage(
                ChatMessage::make(QStringLiteral("assistant"),
                                  QStringLiteral("I found and disabled an outdated global WhatsApp plugin that was "
                                                 "blocking OpenClaw, then retried automatically."),
                                  std::nullopt, shown),
                plan.sessionID);
        if (exitCode == 0 && recoveryNotice)
            chat.appendChatMessage(ChatMessage::make(QStringLiteral("assistant"), *recoveryNotice, std::nullopt, ChatMessage::applicationModelName()),
                                    plan.sessionID);
        chat.appendChatMessage(ChatMessage::make(exitCode == 0 ? QStringLiteral("assistant") : QStringLiteral("error"),
                                                  reply, metrics, shown),
                                plan.sessionID);
        if (exitCode == 0)
            chat.m_dependencies.recordModelUsage(runtimeModel.value_or(chat.m_core.currentModel()), usage.input,
                                                  usage.output, usage.total);
        if (developer) {
            // A failed developer turn leaves tabs and preview alone, but its activity is still
            // finished below.
            if (exitCode == 0) {
                phase(chat, QStringLiteral("Refreshing the project preview"));
                chat.m_developer.refreshGitStatus();
                // A package.json decides whether a preview is offered: a running one is reloaded,
                // otherwise the hook starts one. Without the file the Files tab is opened.
                if (QFileInfo::exists(QDir(chat.m_developer.projectPath()).filePath(QStringLiteral("package.json")))) {
                    if (chat.m_developer.previewIsRunning()) {
                        chat.m_developer.reloadPreview();
                        chat.m_developer.setActiveTab(QStringLiteral("preview"));
                        chat.m_developer.setPreviewStatus(QStringLiteral("Preview refreshed after code changes"));
                    } else if (chat.chatNeighbourHooks.developerRunPreview) {
                        chat.chatNeighbourHooks.developerRunPreview();
                    }
                } else {
                    chat.m_developer.setActiveTab(QStringLiteral("files"));
                    chat.m_developer.setPreviewStatus(
                        QStringLiteral("Code changes applied. Open Files or add package.json to preview."));
                }
            }
            finishDeveloper(chat);
        }
        chat.setChatStatus(exitCode == 0 ? QStringLiteral("Ready") : QStringLiteral("Error"));
        // Comes last, so the reply is already in its discussion when the core learns that the turn
        // is over.
        chat.setChatIsSending(false);
    });
}

void ChatController::stopChatGeneration()
{
    if (!m_chatIsSending)
        return;
    // A running recovery is not interrupted: only the status changes, and the chat goes on
    // counting as sending.
    if (m_chatRecoveryMessageID) {
        setChatStatus(QStringLiteral("Finishing Gateway recovery safely..."));
        return;
    }
    chatStopRequested = true;
    setChatStatus(QStringLiteral("Stopping..."));
    // Told before the process is terminated, so the worker, which tests for a stop after each run,
    // does not take the ended process for a failure to retry.
    if (m_chatTurnControl)
        m_chatTurnControl->stop();
    if (activeChatProcess)
        activeChatProcess->terminate();
    activeChatProcess.reset();
    // From here on, queued and waiting steps of the turn find another id or none and do nothing,
    // its final step included.
    activeChatRequestID.reset();
    if (chatNeighbourHooks.finishDeveloperActivity)
        chatNeighbourHooks.finishDeveloperActivity();
    appendChatSystemMessageOnce(QStringLiteral("Generation stopped."));
    setChatStatus(QStringLiteral("Ready"));
    setChatIsSending(false);
}
