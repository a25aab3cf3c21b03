/*
 * Decides which messages of the selected discussion the transcript shows, and measures how much
 * context the conversation takes. Both answers are cached in mutable members, so the const readers
 * can fill them. A cached result holds a shared copy of the lists it was made from: a later write
 * to a live list detaches it from that copy, the sharing test fails, and the result is computed
 * afresh. The transcript needs each message's tool category, which comes from a second cache by
 * message id that can also be filled in bulk.
 */
#include "chat/ChatController.h"

// The transcript's tool filter and the context gauge.

namespace {

// A long-lived window sees many conversations; the category cache starts over past this size.
constexpr qsizetype categoryCacheLimit = 100'000;

// The kept copy holds its characters alive, so the same characters are the same text; other
// characters are compared.
bool sameText(const QString &kept, const QString &text)
{
    return (kept.constData() == text.constData() && kept.size() == text.size()) || kept == text;
}

// Counts encoded bytes rather than QString's UTF-16 units: "é" has size 1 but counts 2.
qint64 utf8Bytes(const QString &text)
{
    return text.toUtf8().size();
}

} // namespace

std::optional<qsizetype> ChatController::chatToolCategoryIndex(const ChatMessage &message) const
{
    const auto cached = m_chatToolCategories.constFind(message.id);
    if (cached != m_chatToolCategories.cend() && sameText(cached->text, message.text) && cached->role == message.role
        && cached->metadata == message.metadata)
        return cached->index;
    // Clearing comes before the insert, so this path never leaves more than categoryCacheLimit
    // entries. A message without a category is stored too, with an empty index, and is not
    // searched again.
    if (m_chatToolCategories.size() >= categoryCacheLimit)
        m_chatToolCategories.clear();
    const std::optional<qsizetype> index = ChatToolVisibilityOption::categoryIndex(message);
    m_chatToolCategories.insert(message.id, {message.role, message.metadata, message.text, index});
    return index;
}

// Touches no member, which is what lets it run off the main thread. User and error messages are
// left out because visibleChatMessages() shows them without asking for a category.
ChatController::ChatToolCategories ChatController::chatToolCategoriesOf(const QList<ChatMessage> &messages)
{
    ChatToolCategories categories;
    categories.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        if (message.role == QLatin1String("user") || message.role == QLatin1String("error"))
            continue;
        categories.insert(message.id, {message.role, message.metadata, message.text, ChatToolVisibilityOption::categoryIndex(message)});
    }
    return categories;
}

void ChatController::noteChatToolCategories(const ChatToolCategories &categories) const
{
    // Ids present in both maps count twice, so this may clear a little early: 60,000 kept and
    // 40,000 new start over. The new batch is then taken whole.
    if (m_chatToolCategories.size() + categories.size() >= categoryCacheLimit)
        m_chatToolCategories.clear();
    if (m_chatToolCategories.isEmpty()) {
        m_chatToolCategories = categories;
        return;
    }
    for (auto found = categories.cbegin(); found != categories.cend(); ++found)
        m_chatToolCategories.insert(found.key(), found.value());
}

std::optional<ChatToolVisibilityOption> ChatController::chatToolOption(const ChatMessage &message) const
{
    const std::optional<qsizetype> index = chatToolCategoryIndex(message);
    return index ? std::optional(chatToolVisibilityOptions().at(*index)) : std::nullopt;
}

QList<ChatMessage> ChatController::visibleChatMessages() const
{
    const std::optional<ChatSession> session = selectedChatSession();
    if (!session)
        return {};
    const QList<ChatMessage> &messages = session->messages;
    VisibleChatMessages *kept = m_visibleChatMessages ? &*m_visibleChatMessages : nullptr;
    // Comparing the shared storage costs the same for ten messages as for ten thousand.
    const bool sameConversation = kept && kept->messages.isSharedWith(messages);
    if (sameConversation && kept->cleanView == m_chatCleanViewEnabled && kept->hiddenToolIDs == m_hiddenChatToolIDs)
        return kept->shown;

    // Whether each category is hidden now.
    QList<bool> hidden;
    // Built in the order of the options, so a message's category index is also its position in
    // this list. The clean view hides every category, whatever the single switches say.
    for (const ChatToolVisibilityOption &option : chatToolVisibilityOptions())
        hidden.append(m_chatCleanViewEnabled || m_hiddenChatToolIDs.contains(option.id));
    // A change of filter alone keeps the categories already found; only the selection below is
    // redone.
    std::optional<QList<qint8>> categories = sameConversation ? kept->categories : std::nullopt;
    // With nothing hidden every message is shown as it is: no message is searched for its
    // category, which in a long discussion was most of what showing it cost.
    if (!hidden.contains(true)) {
        m_visibleChatMessages = VisibleChatMessages{messages, categories, m_chatCleanViewEnabled, m_hiddenChatToolIDs, messages};
        return messages;
    }
    if (!categories) {
        categories.emplace();
        categories->reserve(messages.size());
        for (const ChatMessage &message : messages) {
            const bool alwaysShown = message.role == QLatin1String("user") || message.role == QLatin1String("error");
            const std::optional<qsizetype> index = alwaysShown ? std::nullopt : chatToolCategoryIndex(message);
            // -1 marks a message that no filter hides. Indexes are held as qint8, so the option
            // list must stay within 128 entries.
            categories->append(index ? qint8(*index) : qint8(-1));
        }
    }
    QList<ChatMessage> shown;
    shown.reserve(messages.size());
    // With categories -1, 2, 0 and only category 2 hidden, the first and third messages are shown.
    // The test for a negative value must come first, as it guards the index into hidden.
    for (qsizetype position = 0; position < messages.size(); ++position)
        if (categories->at(position) < 0 || !hidden[categories->at(position)])
            shown.append(messages[position]);
    m_visibleChatMessages = VisibleChatMessages{messages, categories, m_chatCleanViewEnabled, m_hiddenChatToolIDs, shown};
    return shown;
}

void ChatController::setChatTool(const ChatToolVisibilityOption &option, bool visible)
{
    QSet<QString> hidden = m_hiddenChatToolIDs;
    if (visible)
        hidden.remove(option.id);
    else
        hidden.insert(option.id);
    setHiddenChatToolIDs(hidden);
}

// Sums everything but the composer's text. Anything new that enters the sum must also join
// ChatContextBytes and this comparison, or a stale count is returned.
qint64 ChatController::chatConversationBytes() const
{
    const ChatContextBytes *kept = m_chatContextBytes ? &*m_chatContextBytes : nullptr;
    if (kept && kept->sessions.isSharedWith(m_chatSessions) && kept->selectedSessionID == m_selectedChatSessionID
        && kept->projects.isSharedWith(m_chatProjects) && kept->memories.isSharedWith(m_chatProjectMemories)
        && kept->savedNotes.isSharedWith(m_chatSavedNotes) && kept->memoryEnabled == m_chatMemoryEnabled)
        return kept->bytes;

    qint64 bytes = utf8Bytes(chatProjectContext(activeChatSessionID()));
    if (m_chatMemoryEnabled)
        for (const QString &line : chatMemoryPreview())
            bytes += utf8Bytes(line) + 1;
    // Each message adds two bytes beyond its texts: role "user" with text "hi" counts 4 + 2 + 2 =
    // 8.
    if (const std::optional<ChatSession> session = selectedChatSession())
        for (const ChatMessage &message : session->messages)
            bytes += utf8Bytes(message.role) + utf8Bytes(message.text) + 2;
    m_chatContextBytes = ChatContextBytes{m_chatSessions, m_selectedChatSessionID, m_chatProjects, m_chatProjectMemories,
                                          m_chatSavedNotes, m_chatMemoryEnabled, bytes};
    return bytes;
}

ChatContextUsage ChatController::chatContextUsage() const
{
    // The composer's text is added outside the cache, so typing does not recount the conversation.
    return {ChatContextUsage::tokensForBytes(chatConversationBytes() + utf8Bytes(m_chatInput)), chatContextLimitTokens()};
}

qint64 ChatController::chatContextLimitTokens() const
{
    const bool lmStudio = m_models.selectedChatModel().startsWith(QLatin1String("lmstudio/")) || m_core.currentModel().startsWith(QLatin1String("lmstudio/"));
    if (m_models.inferenceMode() != InferenceMode::Local && !lmStudio)
        return 400'000;
    // Without a known context size the limit is 32,768, and it never falls below 16,000: a context
    // of 8,192 gives 16,000.
    return std::max(m_localModels.activeLocalLMStudioContext().value_or(32'768), 16'000);
}
