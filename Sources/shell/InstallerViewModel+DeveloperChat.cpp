#include "shell/InstallerViewModel.h"

#include "developer/DeveloperQuickEdit.h"

// The seam between the chat and the developer workspace: a developer request is a chat turn. The
// workspace reaches the chat's sessions, composer and pipeline through its dependencies; the chat
// turn reaches the workspace through its neighbour hooks.

DeveloperController::Dependencies InstallerViewModel::developerDependencies()
{
    DeveloperController::Dependencies dependencies;
    dependencies.chatSessions = [this] { return m_chatSessions; };
    dependencies.prependChatSession = [this](const ChatSession &session) {
        setChatSessions(QList<ChatSession>{session} + m_chatSessions);
        persistChatSessions();
    };
    dependencies.changeChatSession = [this](const QString &sessionID, const std::function<void(ChatSession &)> &change) {
        changeChatSession(sessionID, change);
    };
    dependencies.setDeveloperInput = [this](const QString &text) { setDeveloperInput(text); };
    dependencies.setDeveloperImagePath = [this](const QString &path) { setDeveloperImagePath(path); };
    dependencies.activeChatRequestID = [this] { return activeChatRequestID; };
    dependencies.chatIsSending = [this] { return m_chatIsSending; };
    dependencies.sendDeveloperRequest = [this](const QString &sessionID, const QString &text) {
        const std::optional<QUuid> before = activeChatRequestID;
        sendChatMessage(sessionID, true, text, QString(), false);
        return activeChatRequestID && activeChatRequestID != before;
    };
    dependencies.appendChatSystemMessageOnce = [this](const QString &text) { appendChatSystemMessageOnce(text); };
    dependencies.copyToClipboard = [this](const QString &text) { clipboard->setPlainText(text); };
    dependencies.openclawInstalledVersion = [this] { return m_updates->openclawInstalledVersion(); };
    dependencies.refreshChatInfo = [this] { refreshOpenClawChatInfo(); };
    dependencies.refreshLocalModels = [this] { m_localModels->refreshLocalLMStudioModels(); };
    dependencies.refreshCloudModels = [this] { refreshOpenRouterModels(); };
    dependencies.reconcileChatModel = [this] { reconcileSelectedChatModelForCurrentMode(); };
    return dependencies;
}

void InstallerViewModel::connectDeveloperChatHooks()
{
    chatNeighbourHooks.developerGitContext = [this] { return m_developer->developerGitContext(); };
    chatNeighbourHooks.developerMemoryPreview = [this] { return m_developer->developerMemoryPreview(); };
    chatNeighbourHooks.isSimpleDeveloperEdit = &DeveloperQuickEdit::isSimpleDeveloperEdit;
    chatNeighbourHooks.developerRunPreview = [this] { m_developer->developerRunPreview(false); };
    chatNeighbourHooks.applyQuickDeveloperColorEdit =
        [](const QString &projectPath, const QString &text) -> std::optional<QuickDeveloperEditResult> {
        const std::optional<DeveloperQuickEdit::Result> edit =
            DeveloperQuickEdit::applyQuickDeveloperColorEdit(projectPath, text);
        if (!edit)
            return std::nullopt;
        return QuickDeveloperEditResult{edit->themeName, edit->changedFiles};
    };
    chatNeighbourHooks.beginDeveloperActivity = [this](const QUuid &requestID, const QString &model, int timeoutSeconds) {
        m_developer->beginDeveloperActivity(requestID, model, timeoutSeconds);
    };
    chatNeighbourHooks.updateDeveloperActivityPhase = [this](const QString &phase, const QUuid &requestID) {
        m_developer->updateDeveloperActivityPhase(phase, requestID);
    };
    chatNeighbourHooks.startDeveloperActivityMonitor = [this](const QString &sessionID, const QUuid &requestID) {
        m_developer->startDeveloperActivityMonitor(sessionID, requestID);
    };
    chatNeighbourHooks.finishDeveloperActivity = [this] { m_developer->finishDeveloperActivity(); };
    chatNeighbourHooks.continueDeveloperAfterTimeout = [this](const ChatMessage &message) {
        m_developer->continueDeveloperAfterTimeout(message);
    };
}
