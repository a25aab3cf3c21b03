#include "developer/DeveloperController.h"

#include "chat/ChatController.h"
#include "developer/DeveloperProjectStore.h"
#include "developer/DeveloperQuickEdit.h"
#include "modelchoice/ModelsController.h"
#include "platform/Preferences.h"

#include <QtCore/QDir>

DeveloperController::DeveloperController(ApplicationCore &core, ChatController &chat, ModelsController &models,
                                         LocalModelsController &localModels, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_developerProjectPath(QDir::homePath() + QStringLiteral("/.openclaw/workspace"))
    , m_core(core)
    , m_chat(chat)
    , m_models(models)
    , m_localModels(localModels)
    , m_dependencies(std::move(dependencies))
{
    m_chat.setDeveloperWorkspace(chatWorkspace());
    fillChatHooks();
    // The workspace's picker and send button show the model choice's chat model.
    connect(&m_models, &ModelsController::selectedChatModelChanged, this, &DeveloperController::selectedChatModelChanged);
}

QString DeveloperController::selectedChatModel() const
{
    return m_models.selectedChatModel();
}

QString DeveloperController::chatModelLabel() const
{
    return m_models.openClawChatModelLabel();
}

QList<OpenRouterModel> DeveloperController::availableChatModels() const
{
    return m_models.availableChatModels();
}

void DeveloperController::selectChatModel(const QString &modelID)
{
    m_models.setSelectedChatModel(modelID);
}

void DeveloperController::applyChatModel(bool developer)
{
    m_models.handleChatModelSelectionChanged(developer);
}

void DeveloperController::reconcileChatModel()
{
    m_models.reconcileSelectedChatModelForCurrentMode();
}

void DeveloperController::prependChatSession(const ChatSession &session)
{
    m_chat.setChatSessions(QList<ChatSession>{session} + m_chat.chatSessions());
    m_chat.persistChatSessions();
}

void DeveloperController::copyToClipboard(const QString &text)
{
    m_core.copyText(text);
}

ChatDeveloperWorkspace DeveloperController::chatWorkspace()
{
    ChatDeveloperWorkspace workspace;
    workspace.activeSessionID = [this] { return activeDeveloperChatSessionID(); };
    workspace.ensureSession = [this] { ensureDeveloperChatSession(); };
    workspace.messages = [this] { return developerChatMessages(); };
    workspace.setMessages = [this](const QList<ChatMessage> &messages) { setDeveloperChatMessages(messages); };
    workspace.updateSession = [this](const std::function<void(ChatSession &)> &change) { updateDeveloperChatSession(change); };
    workspace.makeProjectFolderIfMissing = [this] { return makeDeveloperProjectFolderIfMissing(); };
    workspace.projectPath = [this] { return developerProjectPath(); };
    workspace.projectName = [this] { return developerProjectName(); };
    workspace.freshContextEnabled = [this] { return developerFreshContextEnabled(); };
    workspace.previewIsRunning = [this] { return developerPreviewIsRunning(); };
    workspace.reloadPreview = [this] { setDeveloperPreviewRefreshID(QUuid::createUuid()); };
    workspace.setActiveTab = [this](const QString &tab) { setDeveloperActiveTab(tab); };
    workspace.setPreviewStatus = [this](const QString &status) { setDeveloperPreviewStatus(status); };
    workspace.refreshGitStatus = [this] { refreshDeveloperGitStatus(); };
    return workspace;
}

void DeveloperController::fillChatHooks()
{
    ChatController::ChatNeighbourHooks &hooks = m_chat.chatNeighbourHooks;
    hooks.developerGitContext = [this] { return developerGitContext(); };
    hooks.developerMemoryPreview = [this] { return developerMemoryPreview(); };
    hooks.isSimpleDeveloperEdit = &DeveloperQuickEdit::isSimpleDeveloperEdit;
    hooks.developerRunPreview = [this] { developerRunPreview(false); };
    hooks.applyQuickDeveloperColorEdit =
        [](const QString &projectPath, const QString &text) -> std::optional<ChatController::QuickDeveloperEditResult> {
        const std::optional<DeveloperQuickEdit::Result> edit =
            DeveloperQuickEdit::applyQuickDeveloperColorEdit(projectPath, text);
        if (!edit)
            return std::nullopt;
        return ChatController::QuickDeveloperEditResult{edit->themeName, edit->changedFiles};
    };
    hooks.beginDeveloperActivity = [this](const QUuid &requestID, const QString &model, int timeoutSeconds) {
        beginDeveloperActivity(requestID, model, timeoutSeconds);
    };
    hooks.updateDeveloperActivityPhase = [this](const QString &phase, const QUuid &requestID) {
        updateDeveloperActivityPhase(phase, requestID);
    };
    hooks.startDeveloperActivityMonitor = [this](const QString &sessionID, const QUuid &requestID) {
        startDeveloperActivityMonitor(sessionID, requestID);
    };
    hooks.finishDeveloperActivity = [this] { finishDeveloperActivity(); };
    hooks.continueDeveloperAfterTimeout = [this](const ChatMessage &message) { continueDeveloperAfterTimeout(message); };
}

// The developer chat sessions: ordinary chat sessions of the chat's list, told apart by their id
// prefix, reached only through the active id, the ensure step and the transcript below.

QString DeveloperController::activeDeveloperChatSessionID() const
{
    const QList<ChatSession> sessions = m_chat.chatSessions();
    if (!m_selectedDeveloperChatSessionID.isEmpty())
        for (const ChatSession &session : sessions)
            if (session.id == m_selectedDeveloperChatSessionID)
                return session.id;
    for (const ChatSession &session : sessions)
        if (session.id.startsWith(ChatSession::developerIDPrefix))
            return session.id;
    return {};
}

void DeveloperController::ensureDeveloperChatSession()
{
    m_core.ensureRecordsRestored();
    const QString active = activeDeveloperChatSessionID();
    if (!active.isEmpty()) {
        // A stale selection stays: the active id falls back to the first developer session anyway.
        if (m_selectedDeveloperChatSessionID.isEmpty())
            setSelectedDeveloperChatSessionID(active);
        return;
    }
    const ChatSession session = ChatSession::developerFresh();
    prependChatSession(session);
    setSelectedDeveloperChatSessionID(session.id);
}

QList<ChatMessage> DeveloperController::developerChatMessages() const
{
    const QString active = activeDeveloperChatSessionID();
    for (const ChatSession &session : m_chat.chatSessions())
        if (session.id == active)
            return session.messages;
    return {};
}

void DeveloperController::setDeveloperChatMessages(const QList<ChatMessage> &messages)
{
    ensureDeveloperChatSession();
    m_chat.changeChatSession(activeDeveloperChatSessionID(), [messages](ChatSession &session) { session.messages = messages; });
}

// Each stored preference is written back by its field's observer; the state object restores them.

void DeveloperController::storeSelectedDeveloperChatSession()
{
    platform::Preferences::standard().set(DeveloperProjectStore::selectedChatSessionKey, m_selectedDeveloperChatSessionID);
}

void DeveloperController::storeDeveloperProjectName()
{
    platform::Preferences::standard().set(DeveloperProjectStore::projectNameKey, m_developerProjectName);
}

void DeveloperController::storeDeveloperFreshContext()
{
    platform::Preferences::standard().set(DeveloperProjectStore::freshContextKey, m_developerFreshContextEnabled);
}

void DeveloperController::storeDeveloperProjectsPanelVisible()
{
    platform::Preferences::standard().set(DeveloperProjectStore::projectsPanelVisibleKey, m_developerProjectsPanelVisible);
}
