/*
 * Builds the callback tables that join the developer workspace, the chat and the model
 * controllers, so that none of them has to know this root object. The first two functions return
 * tables for a controller to be given, while connectChatNeighbourHooks() writes into a chat that
 * already exists. A call normally goes from one controller through a lambda here to another
 * controller's method, with small conversions on the way. Values are read when a lambda is called,
 * not when the table is built, so a caller sees the current sessions, model and clipboard. The
 * last function finds an image on the clipboard for the chat's table.
 */
#include "shell/InstallerViewModel.h"

#include "developer/DeveloperQuickEdit.h"
#include "goals/OpenClawGoalBridge.h"
#include "models/ModelUsage.h"

// The seams between the chat and its neighbours. A developer request is a chat turn: the workspace
// reaches the chat's sessions, composer and pipeline through its dependencies, and the chat turn
// reaches the workspace's session, folder and panels through the table the workspace hands it when
// it is made, and the workspace's activity, the goal runs, Help and the updates through its
// neighbour hooks. What the chat and the workspace's screens need of the model choice comes
// through their dependencies, which this file fills from the model choice's controller.

DeveloperController::Dependencies InstallerViewModel::developerDependencies()
{
    // The lambdas capture only `this` and reach the controllers through its members when called.
    // The table may therefore be built before those controllers exist, but calling an entry
    // earlier than that would go through an unset pointer, and this object must outlive the table.
    DeveloperController::Dependencies dependencies;
    dependencies.chatSessions = [this] { return m_chat->chatSessions(); };
    dependencies.prependChatSession = [this](const ChatSession &session) {
        // The new session goes to the front: with A and B in the list, adding S gives S, A, B. No
        // check is made for an ID that is already there, so the caller must bring a new one. The
        // list is set before it is persisted, as persistChatSessions() is given no list of its
        // own.
        m_chat->setChatSessions(QList<ChatSession>{session} + m_chat->chatSessions());
        m_chat->persistChatSessions();
    };
    dependencies.changeChatSession = [this](const QString &sessionID, const std::function<void(ChatSession &)> &change) {
        m_chat->changeChatSession(sessionID, change);
    };
    dependencies.setDeveloperInput = [this](const QString &text) { m_chat->setDeveloperInput(text); };
    dependencies.setDeveloperImagePath = [this](const QString &path) { m_chat->setDeveloperImagePath(path); };
    dependencies.activeChatRequestID = [this] { return m_chat->activeChatRequestID; };
    dependencies.chatIsSending = [this] { return m_chat->chatIsSending(); };
    dependencies.sendDeveloperRequest = [this](const QString &sessionID, const QString &text) {
        // Sending reports no result, so the request ID before and after tells whether a turn
        // began. None before and X after gives true; X before and still X, as when another turn
        // holds the chat, gives false; no ID afterwards gives false too. The ID must be read
        // before the send, or the two would always match.
        const std::optional<QUuid> before = m_chat->activeChatRequestID;
        m_chat->sendChatMessage(sessionID, true, text, QString(), false);
        return m_chat->activeChatRequestID && m_chat->activeChatRequestID != before;
    };
    dependencies.appendChatSystemMessageOnce = [this](const QString &text) { m_chat->appendChatSystemMessageOnce(text); };
    dependencies.copyToClipboard = [this](const QString &text) { clipboard->setPlainText(text); };
    dependencies.openclawInstalledVersion = [this] { return m_updates->openclawInstalledVersion(); };
    dependencies.refreshChatInfo = [this] { m_models->refreshOpenClawChatInfo(); };
    dependencies.refreshLocalModels = [this] { m_localModels->refreshLocalLMStudioModels(); };
    dependencies.refreshCloudModels = [this] { m_models->refreshOpenRouterModels(); };
    dependencies.reconcileChatModel = [this] { m_models->reconcileSelectedChatModelForCurrentMode(); };
    dependencies.selectedChatModel = [this] { return m_models->selectedChatModel(); };
    dependencies.chatModelLabel = [this] { return m_models->openClawChatModelLabel(); };
    dependencies.availableChatModels = [this] { return m_models->availableChatModels(); };
    dependencies.selectChatModel = [this](const QString &modelID) { m_models->setSelectedChatModel(modelID); };
    // The flag is passed on here because the workspace decides whose selection is being applied;
    // the chat's own table fixes it to false.
    dependencies.applyChatModel = [this](bool developer) { m_models->handleChatModelSelectionChanged(developer); };
    return dependencies;
}

ChatController::Dependencies InstallerViewModel::chatDependencies()
{
    using Chat = ChatController;
    Chat::Dependencies dependencies;
    dependencies.selectedChatModel = [this] { return m_models->selectedChatModel(); };
    dependencies.selectedChatResponseMode = [this] { return m_models->selectedChatResponseMode(); };
    dependencies.inferenceMode = [this] { return m_models->inferenceMode(); };
    dependencies.inferenceModeName = [this] { return rawValue(m_models->inferenceMode()); };
    dependencies.modeSwitchInProgress = [this] { return m_models->modeSwitchInProgress(); };
    dependencies.activeLocalModelContext = [this] { return m_localModels->activeLocalLMStudioContext(); };
    dependencies.localLMStudioModels = [this] { return m_localModels->localLMStudioModels(); };
    dependencies.normalizedChatModelID = [this](const QString &id, InferenceMode mode) {
        // The models controller takes the local model list as an argument, so the present list is
        // added here and the chat need not supply it.
        return m_models->normalizedChatModelID(id, mode, m_localModels->localLMStudioModels());
    };
    dependencies.localModelIsReady = [this](const QString &modelID) { return m_localModels->localLMStudioModelIsReady(modelID); };
    dependencies.localModelSetupInProgress = [this] { return m_localModels->localLMStudioSetupInProgress(); };
    dependencies.setUpLocalModel = [this](const QString &key, bool developer) {
        // The chat knows only a yes or no, so it is turned here into the source that the setup
        // takes: true gives Developer, false gives Chat.
        m_models->autoSetupLocalLMStudioModel(key, developer ? ModelsController::LocalModelSetupSource::Developer : ModelsController::LocalModelSetupSource::Chat);
    };
    dependencies.setSelectedLocalModel = [this](const QString &key) { m_localModels->setSelectedLocalLMStudioModel(key); };
    dependencies.availableChatModels = [this] { return m_models->availableChatModels(); };
    dependencies.chatModelLabel = [this] { return m_models->openClawChatModelLabel(); };
    dependencies.openClawMissing = [this] { return m_models->chatOpenClawMissing; };
    dependencies.idleStatus = [this] { return m_models->chatIdleStatus(); };
    dependencies.openclawInstalledVersion = [this] { return m_updates->openclawInstalledVersion(); };
    // The log is replaced as a whole with the old content first. No separator is added, so a
    // caller that wants one must put it in `text`.
    dependencies.appendHealthLog = [this](const QString &text) { m_home->setHealthLogs(m_home->healthLogs() + text); };
    dependencies.recordModelUsage = [this](const QString &model, std::optional<qint64> input, std::optional<qint64> output,
                                           std::optional<qint64> total) {
        // With monitoring off the counts of this turn are dropped, not kept for later, so turning
        // it on again does not bring them back.
        if (!m_home->tokenMonitoringEnabled())
            return;
        // This is a working copy that recordModelUsage() changes in place. It goes back to Home
        // only when that call returns true, so a turn that adds nothing sets nothing. The counts
        // are optional, which keeps "not reported" apart from a reported 0.
        QList<ModelUsageRecord> records = m_home->modelUsageRecords();
        if (ModelUsage::recordModelUsage(records, model, input, output, total))
            m_home->setModelUsageRecords(records);
    };
    // Read when asked: tests put a clipboard of their own here.
    dependencies.copyText = [this](const QString &text) { clipboard->setPlainText(text); };
    dependencies.clipboardImage = [this] { return imageFromPasteboard(*clipboard); };
    dependencies.setSelectedChatModel = [this](const QString &id) { m_models->setSelectedChatModel(id); };
    dependencies.reconcileChatModel = [this] { m_models->reconcileSelectedChatModelForCurrentMode(); };
    dependencies.applyChatModel = [this] { m_models->handleChatModelSelectionChanged(false); };
    dependencies.refreshChatInfo = [this] { m_models->refreshOpenClawChatInfo(); };
    dependencies.autoSetUpSelectedLocalModel = [this] { m_models->autoSetupSelectedLocalLMStudioModel(); };
    dependencies.repairLMStudioRuntime = [this] { m_models->repairLMStudioRuntimeFromChat(); };
    return dependencies;
}

// Call this once, after both m_chat and m_models are made. A second call would connect the signal
// again, and the chat would then pass on each model change twice.
void InstallerViewModel::connectChatNeighbourHooks()
{
    // The chat's screens follow the chat model through the chat.
    connect(m_models, &ModelsController::selectedChatModelChanged, m_chat, &ChatController::selectedChatModelChanged);
    // This has to stay a reference: with a copy, the assignments below would fill a local table
    // and the chat's own hooks would stay as they were.
    ChatController::ChatNeighbourHooks &hooks = m_chat->chatNeighbourHooks;
    hooks.developerGitContext = [this] { return m_developer->developerGitContext(); };
    hooks.developerMemoryPreview = [this] { return m_developer->developerMemoryPreview(); };
    hooks.isSimpleDeveloperEdit = &DeveloperQuickEdit::isSimpleDeveloperEdit;
    hooks.developerRunPreview = [this] { m_developer->developerRunPreview(false); };
    // Translates the workspace's result into the chat's own type, so the chat's interface does not
    // depend on DeveloperQuickEdit. An empty result stays empty, and only the theme name and the
    // changed files are carried over.
    hooks.applyQuickDeveloperColorEdit =
        [](const QString &projectPath, const QString &text) -> std::optional<ChatController::QuickDeveloperEditResult> {
        const std::optional<DeveloperQuickEdit::Result> edit =
            DeveloperQuickEdit::applyQuickDeveloperColorEdit(projectPath, text);
        if (!edit)
            return std::nullopt;
        return ChatController::QuickDeveloperEditResult{edit->themeName, edit->changedFiles};
    };
    hooks.beginDeveloperActivity = [this](const QUuid &requestID, const QString &model, int timeoutSeconds) {
        m_developer->beginDeveloperActivity(requestID, model, timeoutSeconds);
    };
    hooks.updateDeveloperActivityPhase = [this](const QString &phase, const QUuid &requestID) {
        m_developer->updateDeveloperActivityPhase(phase, requestID);
    };
    hooks.startDeveloperActivityMonitor = [this](const QString &sessionID, const QUuid &requestID) {
        m_developer->startDeveloperActivityMonitor(sessionID, requestID);
    };
    // Unlike the phase update and the monitor, this passes no request ID, so the chat must call it
    // only for the activity that is to end.
    hooks.finishDeveloperActivity = [this] { m_developer->finishDeveloperActivity(); };
    hooks.continueDeveloperAfterTimeout = [this](const ChatMessage &message) {
        m_developer->continueDeveloperAfterTimeout(message);
    };
    // Maintenance that changes the runtime stops the goal controller before and after its work, so
    // that the next goal action starts one for the runtime as it is then. Called on a worker.
    hooks.resetGoalProcess = [] { OpenClawGoalBridge::shared().resetProcess().waitForFinished(); };
    hooks.runHealthCheck = [this] { m_home->runHealthCheck(); };
    // A failed chat turn's recovery can ask for the runtime update and a fresh version check.
    hooks.refreshVersions = [this] { m_install->refreshVersions(); };
    hooks.updateOpenClawRuntime = [this] { m_updates->updateOpenClawRuntime(); };
}

// Tries the clipboard's ready image first, then its raw PNG bytes, then its raw TIFF bytes, and
// returns the first that gives a picture. The result is either a non-null image or nothing, so
// callers need no isNull() check of their own.
std::optional<QImage> InstallerViewModel::imageFromPasteboard(const TextClipboard &pasteboard)
{
    const QImage image = pasteboard.image();
    if (!image.isNull())
        return image;
    // The order matters when both types are offered: PNG wins. With TIFF bytes alone, the PNG pass
    // finds empty data and the second pass decodes the TIFF.
    for (const auto &[mimeType, format] : {std::pair{"image/png", "PNG"}, std::pair{"image/tiff", "TIFF"}}) {
        const QByteArray data = pasteboard.data(QString::fromLatin1(mimeType));
        QImage decoded;
        // Bytes that do not decode only end this pass, so a damaged PNG still leaves the TIFF to
        // be tried. The format is named, so the data is read as the type it was offered as; where
        // Qt has no reader for that format, loading fails and the search goes on.
        if (!data.isEmpty() && decoded.loadFromData(data, format) && !decoded.isNull())
            return decoded;
    }
    return std::nullopt;
}
