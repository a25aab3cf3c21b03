/*
 * Builds the chat controller, writes its display and memory preferences, and posts notices into
 * the selected discussion. The store methods are called by the setters of the published fields, so
 * assigning a field is enough to save it.
 */
#include "chat/ChatController.h"

#include "chat/ChatTurnControl.h"

#include <utility>

// The chat's preferences, as the preferences store them, and the notice a feature posts into the
// conversation.

const platform::PreferenceKey<bool> ChatController::memoryEnabledKey{"quillmere.chat.memoryEnabled.v1", true};
// The second value is the default and matches the field's initial value in the class. Renaming a
// key would leave the stored setting unread.
const platform::PreferenceKey<bool> ChatController::memoryPanelVisibleKey{"quillmere.chat.memoryPanelVisible.v1", true};
const platform::PreferenceKey<bool> ChatController::cleanViewKey{"quillmere.chat.cleanView.v1", false};
const platform::PreferenceKey<QStringList> ChatController::hiddenToolIDsKey{"quillmere.chat.hiddenToolIDs.v1", {}};

// The core and the two model controllers are held by reference and must outlive this object.
ChatController::ChatController(ApplicationCore &core, ModelsController &models, LocalModelsController &localModels,
                               ChatDeveloperWorkspace developer, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_models(models)
    , m_localModels(localModels)
    , m_developer(std::move(developer))
    , m_dependencies(std::move(dependencies))
{
    // Maintenance changed the runtime: the next turn prepares the gateway again.
    connect(&m_core, &ApplicationCore::runtimeChanged, this, [this] { chatGatewayPrepared = false; });
}

void ChatController::publishChatTurn()
{
    m_core.setChatTurnIsRunning(m_chatIsSending);
}

ChatController::~ChatController() = default;

void ChatController::appendChatSystemMessageOnce(const QString &text)
{
    const std::optional<ChatSession> session = selectedChatSession();
    if (!session)
        return;
    // Only the last message is compared, so the same notice is posted again once something else
    // has followed it.
    if (!session->messages.isEmpty() && session->messages.constLast().text == text)
        return;
    const ChatMessage notice = ChatMessage::make(QStringLiteral("assistant"), text);
    // The notice is captured by value, so the change does not depend on this call's locals.
    updateSelectedChatSession([notice](ChatSession &changed) { changed.messages.append(notice); });
}

void ChatController::storeChatMemoryEnabled()
{
    platform::Preferences::standard().set(memoryEnabledKey, m_chatMemoryEnabled);
}

void ChatController::storeChatMemoryPanelVisible()
{
    platform::Preferences::standard().set(memoryPanelVisibleKey, m_chatMemoryPanelVisible);
}

void ChatController::storeChatCleanView()
{
    platform::Preferences::standard().set(cleanViewKey, m_chatCleanViewEnabled);
}

void ChatController::storeHiddenChatToolIDs()
{
    QStringList ids(m_hiddenChatToolIDs.cbegin(), m_hiddenChatToolIDs.cend());
    // A set has no fixed order; sorting gives equal sets the same stored list.
    ids.sort();
    platform::Preferences::standard().set(hiddenToolIDsKey, ids);
}
