/*
 * Turns typed or supplied text into a chat request and either settles it on the spot or hands it
 * to the thread pool. sendChatMessage applies the refusals, empties the composer, builds the
 * prompt blocks and packs everything into a draft; startChatTurn resolves the model and limits
 * into a plan and launches runChatTurn with it. The two are separate because a quick colour edit
 * may run on a worker between them. activeChatRequestID lets that worker's answer be matched to
 * its request, and m_chatIsSending refuses a second send until the first has ended.
 */
#include "chat/ChatController.h"

#include "engine/OpenClawCompatibility.h"
#include "engine/SecretRedactor.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "models/ModelIdentifier.h"
#include "chat/ChatTurnControl.h"
#include "platform/WorkerCall.h"

// The main-thread half of a chat turn: whether it may start, the prompt blocks, the visible
// message, the two local answers, the model, thinking level and budgets. The turn itself runs on
// a worker (ChatController+Turn.cpp).

namespace {

using ChatResponseMode = ChatController::ChatResponseMode;
using InferenceMode = ChatController::InferenceMode;

// Cloud leaves the switch and shares the final return, which also gives a value outside the enum a
// usable sentence.
QString modeSentence(ChatResponseMode mode)
{
    switch (mode) {
    case ChatResponseMode::Fast:
        return QStringLiteral("Reply in Fast mode: be concise, prioritize direct next actions, avoid long explanations "
                              "unless necessary.");
    case ChatResponseMode::Deep:
        return QStringLiteral("Reply in Deep mode: reason carefully, surface tradeoffs, and verify assumptions before "
                              "giving a final recommendation.");
    case ChatResponseMode::Local:
        return QStringLiteral("Reply in Local mode: prefer local/offline-safe guidance and avoid recommending "
                              "cloud-only steps unless needed.");
    case ChatResponseMode::Cloud:
        break;
    }
    return QStringLiteral("Reply in Cloud mode: use the configured cloud model and optimize for answer quality.");
}

// Works on the redacted text, so the session title shows no more than the message does.
QString developerTitle(const QString &visible)
{
    // The first cut is wider than the second so that trimming cannot eat into the title: with 10
    // leading newlines, 58 of the 68 characters remain and 34 can still be filled.
    QString title = visible.left(68).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed().left(34);
    if (visible.toUtf8().size() > 34)
        title += QChar(0x2026);
    return title;
}

// Names at most five files so that the chat message stays short whatever the size of the edit.
QString quickEditText(const ChatController::QuickDeveloperEditResult &edit)
{
    const qsizetype count = edit.changedFiles.size();
    QString text = QStringLiteral("Applied the ") + edit.themeName + QStringLiteral(" theme directly in ")
                 + QString::number(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"))
                 + QStringLiteral(": ") + edit.changedFiles.mid(0, 5).join(QStringLiteral(", "));
    // Seven changed files give five names followed by "and 2 more"; with five or fewer, the list
    // above is already complete.
    if (count >= 6)
        text += QStringLiteral(" and ") + QString::number(count - 5) + QStringLiteral(" more");
    return text + QLatin1Char('.');
}

} // namespace

// Gives the agent's limit in seconds, with the most specific rule first. An override is returned
// as it is, without a range check; then a small edit, a developer session and the mode decide. In
// Deep mode a small edit gets 60, other developer work 840 and plain chat 600.
int ChatController::chatAgentTimeout(ChatResponseMode mode, bool developer, bool simpleDeveloperEdit,
                                         std::optional<int> override)
{
    if (override)
        return *override;
    if (simpleDeveloperEdit)
        return 60;
    // Only Fast is set apart in a developer session; Deep, Local and Cloud share the long limit.
    if (developer)
        return mode == ChatResponseMode::Fast ? 180 : 840;
    switch (mode) {
    case ChatResponseMode::Fast:
        return 60;
    case ChatResponseMode::Deep:
        return 600;
    case ChatResponseMode::Local:
    case ChatResponseMode::Cloud:
        break;
    }
    return 420;
}

// Leaves the process 120 seconds beyond the agent's own limit, held between 90 and 900. A 60
// second agent gets 180 and a 420 second one 540, while 840 would give 960 and is capped at 900,
// leaving a margin of 60.
int ChatController::chatProcessBudget(int agentTimeout)
{
    return std::max(90, std::min(agentTimeout + 120, 900));
}

// Restores first because the session id is worked out as an argument, before sendChatMessage
// reaches its own restore call.
void ChatController::sendChatComposerMessage()
{
    m_core.ensureRecordsRestored();
    sendChatMessage(activeChatSessionID(), false);
}

// Refusals return silently and come before the composer is cleared, so a refused message stays
// where the user typed it. After them the request gets its id, its blocks and its visible message,
// in that order, and goes either to the quick edit or to startChatTurn.
void ChatController::sendChatMessage(const QString &sessionID, bool useDeveloperSession,
                                         const std::optional<QString> &inputOverride,
                                         const std::optional<QString> &imagePathOverride,
                                         bool appendVisibleUserMessage,
                                         const std::optional<QString> &runtimeSessionIDOverride,
                                         std::optional<int> agentTimeoutOverride,
                                         const std::optional<QString> &agentIDOverride)
{
    m_core.ensureRecordsRestored();
    // Hooks may be unset, so each use below tests the hook before calling it and goes on without
    // its contribution.
    const ChatNeighbourHooks &hooks = chatNeighbourHooks;
    // A goal request or a developer continuation brings its own text: the composer, and the image
    // waiting in it, belong to the user's next message and stay.
    const bool fromComposer = !inputOverride;
    // Both values are copied here because the setters further down empty the fields they come
    // from.
    const QString composerText = useDeveloperSession ? m_developerInput : m_chatInput;
    const QString composerImage = useDeveloperSession ? m_developerImagePath : m_chatImagePath;
    QString text = fromComposer ? composerText : *inputOverride;
    // An image override wins even when the text comes from the composer. A text override without
    // an image override sends no image.
    const QString image =
        (imagePathOverride ? *imagePathOverride : (fromComposer ? composerImage : QString())).trimmed();
    // Blank text counts as none, so spaces alone are refused but an attached image can still go
    // out. Leading blanks of a real message are kept.
    if (text.trimmed().isEmpty())
        text.clear();
    // Line breaks typed last (Return before the send key) are no part of the message.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);

    if ((text.isEmpty() && image.isEmpty()) || m_chatIsSending || m_core.isRunning() || m_models.modeSwitchInProgress())
        return;
    // Taken and released at once: this asks whether maintenance is running and does not hold the
    // lock for the turn.
    MaintenanceLock &maintenance = OpenClawRuntimeMaintenance::lock();
    if (!maintenance.tryLock())
        return;
    maintenance.unlock();
    // The agent works in the project folder: a request is where the user first acts on it.
    if (useDeveloperSession && !m_developer.makeProjectFolderIfMissing())
        return;

    // Past this point the request is accepted. Just the composer it came from is emptied; a draft
    // in the other one stays.
    if (fromComposer) {
        if (useDeveloperSession) {
            setDeveloperInput({});
            setDeveloperImagePath({});
        } else {
            setChatInput({});
            setChatImagePath({});
        }
    }

    // Clears a stop left from an earlier turn, so that it does not count against this request.
    chatStopRequested = false;
    const QUuid requestID = QUuid::createUuid();
    activeChatRequestID = requestID;
    // The redacted copy is for the transcript and the titles made from it. The prompt block
    // further down takes the text as typed, so the two can differ.
    const QString visible = SecretRedactor::redactConfigText(text.isEmpty() ? QStringLiteral("Image attached") : text);

    // Order matters to the model: context and instructions come first, the user's own words after
    // them, and the image reference last. Empty parts add no block, so there are no bare tag
    // pairs.
    QStringList blocks;
    const QString context = chatProjectContext(useDeveloperSession ? sessionID : activeChatSessionID());
    if (!context.isEmpty())
        blocks << QStringLiteral("[Quillmere project context]\n") + context + QStringLiteral("\n[/Quillmere project context]");
    if (useDeveloperSession) {
        blocks << QStringLiteral("[Quillmere developer workspace]\nYou are coding inside this local project folder:\n")
                      + m_developer.projectPath() + QLatin1Char('\n')
                      + (hooks.developerGitContext ? hooks.developerGitContext() : QString())
                      + QStringLiteral("\n\nMake concrete file edits in that folder when the user asks to build, fix, or "
                                       "improve the app.\nKeep the app runnable from this folder and make sure the "
                                       "preview can be served by the existing package scripts.\nAfter code changes, "
                                       "mention the changed files and any command needed only if Quillmere cannot "
                                       "run it automatically.\n[/Quillmere developer workspace]");
    }
    // Decided once and carried in the draft, so the prompt rule, the local edit and the later
    // limits start from the same answer.
    const bool simpleEdit = useDeveloperSession && hooks.isSimpleDeveloperEdit && hooks.isSimpleDeveloperEdit(text);
    if (simpleEdit)
        blocks << QStringLiteral("[Quillmere developer speed rule]\nThis is a small targeted edit. Inspect only the "
                                 "likely files, make the smallest change, skip broad project scans, and do not run "
                                 "package installs or long dev servers unless the user explicitly asks.\n[/Quillmere "
                                 "developer speed rule]");
    blocks << QStringLiteral("[Quillmere chat mode]\n") + modeSentence(m_models.selectedChatResponseMode())
                  + QStringLiteral("\n[/Quillmere chat mode]");
    if (m_chatMemoryEnabled) {
        // Developer sessions and plain chat have separate memory sources. An empty list joins to
        // an empty string, which drops the block.
        const QString memory =
            (useDeveloperSession ? (hooks.developerMemoryPreview ? hooks.developerMemoryPreview() : QStringList())
                                 : chatMemoryPreview())
                .join(QLatin1Char('\n'));
        if (!memory.isEmpty())
            blocks << QStringLiteral("[Quillmere visible memory]\n") + memory + QStringLiteral("\n[/Quillmere visible memory]");
    }
    if (!text.isEmpty())
        blocks << text;
    if (!image.isEmpty())
        blocks << QStringLiteral("[Attached image: ") + image + QLatin1Char(']');

    // A caller that passes false gets neither a transcript entry nor a new title, though the text
    // still goes into the prompt.
    if (appendVisibleUserMessage) {
        appendChatMessage(ChatMessage::make(QStringLiteral("user"), visible, std::nullopt, std::nullopt,
                                            image.isEmpty() ? std::nullopt : std::optional(image)),
                          sessionID);
        // The title is replaced while it is still the default, so the first message names the
        // session and later ones leave it alone. The other branch applies a similar test inside
        // renameSelectedChatSession.
        if (useDeveloperSession)
            m_developer.updateSession([visible](ChatSession &session) {
                if (session.title == QLatin1String("Developer workspace"))
                    session.title = developerTitle(visible);
            });
        else
            renameSelectedChatSession(visible);
    }

    ChatSendDraft draft{sessionID, useDeveloperSession, requestID, text, blocks, simpleEdit, runtimeSessionIDOverride,
                        agentTimeoutOverride, agentIDOverride};
    // Only a small edit naming a colour can be answered locally (the edit itself says whether one
    // did). It walks and rewrites the project's files, so it runs on a worker while the request
    // holds the pipeline; a stop in the meantime drops its answer.
    if (simpleEdit && image.isEmpty() && text.toUtf8().size() < 8000 && hooks.applyQuickDeveloperColorEdit) {
        // Set before the worker starts, so the check at the top refuses another send while files
        // are being rewritten. Text of 8000 bytes or more does not come here and goes to the
        // model.
        setChatIsSending(true);
        setChatStatus(QStringLiteral("Thinking..."));
        // The hook, path and text are captured by value because the worker can run after this
        // method has returned.
        auto edit = WorkerCall::start(*QThreadPool::globalInstance(),
                                      [apply = hooks.applyQuickDeveloperColorEdit, path = m_developer.projectPath(), text] {
                                          return apply(path, text);
                                      });
        WorkerCall::whenAnswered(this, edit, [this, draft](const std::optional<QuickDeveloperEditResult> &result) {
            // Another id means the request was stopped or replaced. Status and sending flag then
            // belong to whoever changed the id and must not be touched here.
            if (activeChatRequestID != draft.requestID)
                return;
            // No result means no local edit was made, so the same draft continues to the model
            // with its blocks and visible message already in place.
            if (!result) {
                startChatTurn(draft);
                return;
            }
            appendChatMessage(ChatMessage::make(QStringLiteral("assistant"), quickEditText(*result),
                                                QStringLiteral("local quick edit \u2022 no model call"),
                                                ChatMessage::applicationModelName()),
                              draft.sessionID);
            m_developer.reloadPreview();
            m_developer.setActiveTab(QStringLiteral("preview"));
            m_developer.setPreviewStatus(m_developer.previewIsRunning() ? QStringLiteral("Preview refreshed after quick edit")
                                                                  : QStringLiteral("Quick edit applied. Run preview to view it."));
            setChatStatus(QStringLiteral("Ready"));
            setChatIsSending(false);
        });
        return;
    }
    startChatTurn(draft);
}

// Reached directly or from the quick edit's callback. It ends in one of three ways: OpenClaw is
// missing, a local model needs setting up, or a worker is started. The first two must clear the
// sending flag themselves, since no turn follows that could do it.
void ChatController::startChatTurn(const ChatSendDraft &draft)
{
    // Without OpenClaw there is no gateway to prepare or repair: say so, and where to install it.
    if (m_models.chatOpenClawMissing) {
        appendChatMessage(ChatMessage::make(QStringLiteral("assistant"),
                                            QStringLiteral("OpenClaw is not installed, so your message was not sent. "
                                                           "Install OpenClaw from Install, then send it again."),
                                            std::nullopt, ChatMessage::applicationModelName()),
                          draft.sessionID);
        // Without an active id, a late answer for this request no longer matches.
        activeChatRequestID.reset();
        setChatIsSending(false);
        setChatStatus(m_models.chatIdleStatus());
        return;
    }
    const ChatNeighbourHooks &hooks = chatNeighbourHooks;
    const bool useDeveloperSession = draft.useDeveloperSession;
    const QString &sessionID = draft.sessionID;
    const QUuid requestID = draft.requestID;
    const std::optional<QString> &runtimeSessionIDOverride = draft.runtimeSessionIDOverride;
    setChatIsSending(true);
    setChatStatus(QStringLiteral("Thinking..."));
    const bool gatewayWasPrepared = chatGatewayPrepared;

    const ChatResponseMode mode = m_models.selectedChatResponseMode();
    // The header shows the same model.
    const QString model = m_models.chatTurnModel();

    const bool isLocal = model.startsWith(QLatin1String("lmstudio/")) || m_localModels.localLMStudioModels().contains(model);
    // The model decides first and the chosen mode second; Fast and Deep keep the current setting
    // for other models. An "openrouter/" model therefore counts as Cloud even when Local mode is
    // selected.
    InferenceMode modelInferenceMode = m_models.inferenceMode();
    if (isLocal)
        modelInferenceMode = InferenceMode::Local;
    else if (model.startsWith(QLatin1String("openrouter/")) || ModelIdentifier::isOAuthRuntimeModelID(model))
        modelInferenceMode = InferenceMode::Cloud;
    else if (mode == ChatResponseMode::Local)
        modelInferenceMode = InferenceMode::Local;
    else if (mode == ChatResponseMode::Cloud)
        modelInferenceMode = InferenceMode::Cloud;
    // Read from the inside out: the id is normalised for the inference mode, so that must be
    // settled above, then repaired, then fitted to the installed OpenClaw version.
    const QString finalID = OpenClawCompatibility::modelID(
        ModelIdentifier::repairedLegacyCloudModelID(ModelsController::normalizedChatModelID(model, modelInferenceMode, m_localModels.localLMStudioModels())),
        m_core.openclawInstalledVersion());

    if (isLocal && !m_localModels.localLMStudioModelIsReady(finalID)) {
        // Read before setup is requested, because the outcome is told from the state on both sides
        // of the call. False then true means it has started, false then false that it was refused,
        // and true beforehand that an earlier setup is still going.
        const bool wasRunning = m_localModels.localLMStudioSetupInProgress();
        const QString key = ModelIdentifier::localLMStudioModelID(finalID);
        if (!key.isEmpty()) {
            m_models.autoSetupLocalLMStudioModel(
                key, useDeveloperSession ? ModelsController::LocalModelSetupSource::Developer : ModelsController::LocalModelSetupSource::Chat);
            if (!wasRunning && !m_localModels.localLMStudioSetupInProgress()) {
                // Refused before it began: the setup has said why and what to do, and the local
                // picker keeps a model it can set up.
                setChatIsSending(false);
                return;
            }
            m_localModels.setSelectedLocalLMStudioModel(key);
        }
        appendChatMessage(ChatMessage::make(QStringLiteral("assistant"),
                                            wasRunning ? QStringLiteral("Local model setup is already running. Send "
                                                                        "again when the status is Ready.")
                                                       : QStringLiteral("Local model setup started. Send again when the "
                                                                        "status is Ready."),
                                            QStringLiteral("local setup \u2022 no model call"), ChatMessage::applicationModelName()),
                          sessionID);
        setChatStatus(QStringLiteral("Setting up local model..."));
        // Setup continues on its own; the flag is released so that the user can send again once
        // the model is ready.
        setChatIsSending(false);
        return;
    }

    // Collects the turn's settings in one value, which is copied into the worker's task when it is
    // started.
    ChatTurnPlan plan;
    plan.requestID = requestID;
    plan.gatewayWasPrepared = gatewayWasPrepared;
    plan.useDeveloperSession = useDeveloperSession;
    plan.sessionID = sessionID;
    plan.modelID = finalID;
    plan.promptBlocks = draft.blocks;
    plan.freshContext = useDeveloperSession && m_developer.freshContextEnabled();
    plan.modelInferenceMode = modelInferenceMode;
    plan.runtimeSessionIDOverride = runtimeSessionIDOverride;
    // A session without a stored version counts as version 1. If no session has this id, the plan
    // keeps its own default.
    for (const ChatSession &session : m_chatSessions) {
        if (session.id == sessionID) {
            plan.runtimeSessionKeyVersion = session.runtimeSessionKeyVersion.value_or(1);
            break;
        }
    }
    // Stricter than the limit for the local edit. A small edit of 5000 bytes keeps its speed rule
    // in the prompt but gets the ordinary developer timeout and the mode's thinking level.
    plan.simpleDeveloperEdit = draft.simpleEdit && draft.text.toUtf8().size() <= 4095;
    // Local inference comes first and turns thinking off even for a small edit. The mode's own
    // Local case still matters: an "openrouter/" model in Local mode counts as Cloud inference and
    // gets "off" there.
    if (modelInferenceMode == InferenceMode::Local || finalID.toLower().startsWith(QLatin1String("lmstudio/")))
        plan.thinking = QStringLiteral("off");
    else if (plan.simpleDeveloperEdit)
        plan.thinking = QStringLiteral("low");
    else
        plan.thinking = mode == ChatResponseMode::Fast   ? QStringLiteral("low")
                      : mode == ChatResponseMode::Deep   ? QStringLiteral("high")
                      : mode == ChatResponseMode::Local  ? QStringLiteral("off")
                                                         : QStringLiteral("medium");
    // Uses the plan's stricter small-edit flag, so that must be set first; the process budget
    // below is in turn derived from this result.
    plan.agentTimeoutSeconds = chatAgentTimeout(mode, useDeveloperSession, plan.simpleDeveloperEdit, draft.agentTimeoutOverride);
    plan.developerProjectPath = m_developer.projectPath();
    plan.processBudgetSeconds = chatProcessBudget(plan.agentTimeoutSeconds);
    plan.agentIDOverride = draft.agentIDOverride;

    if (useDeveloperSession && hooks.beginDeveloperActivity) {
        QString label;
        for (const OpenRouterModel &choice : m_models.availableChatModels()) {
            // Either id may match, since finalID can differ from the model the user picked.
            // Without a match the label falls back to the raw id, or to the general label when no
            // model is named.
            if (choice.id == model || choice.id == finalID) {
                label = choice.displayName;
                break;
            }
        }
        if (label.isEmpty())
            label = model.isEmpty() ? m_models.openClawChatModelLabel() : model;
        hooks.beginDeveloperActivity(requestID, label, plan.agentTimeoutSeconds);
    }

    // Each turn gets its own control object, so a stop aimed at an earlier turn does not reach
    // this one. It is filled in before the worker can see it.
    m_chatTurnControl = std::make_shared<ChatTurnControl>();
    m_chatTurnControl->chatEnded = m_chatTurnLifetime.ended();
    // QPointer does not keep the controller alive and turns null when it is destroyed, while the
    // control is shared by both sides. makeChatTurnActions runs here, on the calling thread, as
    // the captures are built.
    QThreadPool::globalInstance()->start([self = QPointer<ChatController>(this), plan, actions = makeChatTurnActions(),
                                          control = m_chatTurnControl] { runChatTurn(self, plan, actions, control); });
}
