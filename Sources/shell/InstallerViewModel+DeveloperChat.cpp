#include "shell/InstallerViewModel.h"

// The developer workspace's seams with the chat. A developer request is a chat turn: the workspace
// reaches the chat's sessions, composer and pipeline through its dependencies, and the chat turn
// reaches the workspace's session, folder and panels through the table the workspace hands it when
// it is made (the chat's other neighbours are filled in InstallerViewModel+Chat.cpp). What the
// workspace's screens need of the model choice, which this object still holds, comes through their
// dependencies.

DeveloperController::Dependencies InstallerViewModel::developerDependencies()
{
    DeveloperController::Dependencies dependencies;
    dependencies.chatSessions = [this] { return m_chat->chatSessions(); };
    dependencies.prependChatSession = [this](const ChatSession &session) {
        m_chat->setChatSessions(QList<ChatSession>{session} + m_chat->chatSessions());
        m_chat->persistChatSessions();
    };
    dependencies.changeChatSession = [this](const QString &sessionID, const std::function<void(ChatSession &)> &change) {
        m_chat->changeChatSession(sessionID, change);
    };
    dependencies.setDeveloperInput = [this](const QString &text) { m_chat->setDeveloperInput(text); };
    dependencies.setDeveloperImagePath = [this](const QString &path) { m_chat->setDeveloperImagePath(path); };
    dependencies.activeChatRequestID = [this] { return m_chat->activeChatRequestID; };
    dependencies.sendDeveloperRequest = [this](const QString &sessionID, const QString &text) {
        const std::optional<QUuid> before = m_chat->activeChatRequestID;
        m_chat->sendChatMessage(sessionID, true, text, QString(), false);
        return m_chat->activeChatRequestID && m_chat->activeChatRequestID != before;
    };
    dependencies.appendChatSystemMessageOnce = [this](const QString &text) { m_chat->appendChatSystemMessageOnce(text); };
    dependencies.refreshChatInfo = [this] { m_models->refreshOpenClawChatInfo(); };
    dependencies.refreshLocalModels = [this] { m_localModels->refreshLocalLMStudioModels(); };
    dependencies.refreshCloudModels = [this] { m_models->refreshOpenRouterModels(); };
    dependencies.reconcileChatModel = [this] { m_models->reconcileSelectedChatModelForCurrentMode(); };
    dependencies.selectedChatModel = [this] { return m_models->selectedChatModel(); };
    dependencies.chatModelLabel = [this] { return m_models->openClawChatModelLabel(); };
    dependencies.availableChatModels = [this] { return m_models->availableChatModels(); };
    dependencies.selectChatModel = [this](const QString &modelID) { m_models->setSelectedChatModel(modelID); };
    dependencies.applyChatModel = [this](bool developer) { m_models->handleChatModelSelectionChanged(developer); };
    return dependencies;
}
