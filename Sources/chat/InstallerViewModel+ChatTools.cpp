/*
 * Decides which messages the transcript shows and estimates how full the model's context is. Tool
 * categories are looked up per message and matched against the clean view switch and the set of
 * hidden option ids. The gauge adds up UTF-8 bytes of project context, memory lines and messages,
 * keeps that sum with copies of its inputs, then adds the composer's text and converts the total
 * to tokens.
 */
#include "shell/InstallerViewModel.h"

// The transcript's tool filter and the context gauge.

namespace {

// A long-lived window sees many conversations; the category cache starts over past this size.
constexpr qsizetype categoryCacheLimit = 100'000;

// Counts encoded bytes, not characters: "é" is one QChar but two bytes.
qint64 utf8Bytes(const QString &text)
{
    return text.toUtf8().size();
}

} // namespace

std::optional<qsizetype> InstallerViewModel::chatToolCategoryIndex(const ChatMessage &message) const
{
    const auto cached = m_chatToolCategories.constFind(message.id);
    if (cached != m_chatToolCategories.cend())
        return *cached;
    // The size is tested before the insert, so the map never holds more than 100,000 entries.
    if (m_chatToolCategories.size() >= categoryCacheLimit)
        m_chatToolCategories.clear();
    const std::optional<qsizetype> index = ChatToolVisibilityOption::categoryIndex(message);
    m_chatToolCategories.insert(message.id, index);
    return index;
}

std::optional<ChatToolVisibilityOption> InstallerViewModel::chatToolOption(const ChatMessage &message) const
{
    const std::optional<qsizetype> index = chatToolCategoryIndex(message);
    return index ? std::optional(chatToolVisibilityOptions().at(*index)) : std::nullopt;
}

QList<ChatMessage> InstallerViewModel::visibleChatMessages() const
{
    const std::optional<ChatSession> session = selectedChatSession();
    if (!session)
        return {};
    QList<ChatMessage> shown;
    shown.reserve(session->messages.size());
    for (const ChatMessage &message : session->messages) {
        // Testing the role first means a user or error message can't be hidden, even if a category
        // would match it.
        if (message.role != QLatin1String("user") && message.role != QLatin1String("error")) {
            const std::optional<qsizetype> index = chatToolCategoryIndex(message);
            if (index && (m_chatCleanViewEnabled || m_hiddenChatToolIDs.contains(chatToolVisibilityOptions().at(*index).id)))
                continue;
        }
        shown.append(message);
    }
    return shown;
}

void InstallerViewModel::setChatTool(const ChatToolVisibilityOption &option, bool visible)
{
    // The change is made on a copy, so the setter receives the complete new set while the member
    // still holds the old one.
    QSet<QString> hidden = m_hiddenChatToolIDs;
    if (visible)
        hidden.remove(option.id);
    else
        hidden.insert(option.id);
    setHiddenChatToolIDs(hidden);
}

qint64 InstallerViewModel::chatConversationBytes() const
{
    // The kept copies share their data with the members. While they do, changing a member in place
    // must detach it, so isSharedWith turns false and the sum is made anew without comparing any
    // contents.
    const ChatContextBytes *kept = m_chatContextBytes ? &*m_chatContextBytes : nullptr;
    if (kept && kept->sessions.isSharedWith(m_chatSessions) && kept->selectedSessionID == m_selectedChatSessionID
        && kept->projects.isSharedWith(m_chatProjects) && kept->memories.isSharedWith(m_chatProjectMemories)
        && kept->savedNotes.isSharedWith(m_chatSavedNotes) && kept->memoryEnabled == m_chatMemoryEnabled)
        return kept->bytes;

    qint64 bytes = utf8Bytes(chatProjectContext(activeChatSessionID()));
    if (m_chatMemoryEnabled)
        for (const QString &line : chatMemoryPreview())
            bytes += utf8Bytes(line) + 1;
    // Two extra bytes go with each message: role "user" with text "hello" counts 4 + 5 + 2 = 11.
    if (const std::optional<ChatSession> session = selectedChatSession())
        for (const ChatMessage &message : session->messages)
            bytes += utf8Bytes(message.role) + utf8Bytes(message.text) + 2;
    m_chatContextBytes = ChatContextBytes{m_chatSessions, m_selectedChatSessionID, m_chatProjects, m_chatProjectMemories,
                                          m_chatSavedNotes, m_chatMemoryEnabled, bytes};
    return bytes;
}

ChatContextUsage InstallerViewModel::chatContextUsage() const
{
    // The composer's text is added outside the kept sum, so typing doesn't force a recount of the
    // conversation.
    return {ChatContextUsage::tokensForBytes(chatConversationBytes() + utf8Bytes(m_chatInput)), chatContextLimitTokens()};
}

qint64 InstallerViewModel::chatContextLimitTokens() const
{
    const bool lmStudio = m_selectedChatModel.startsWith(QLatin1String("lmstudio/")) || m_currentModel.startsWith(QLatin1String("lmstudio/"));
    if (m_inferenceMode != InferenceMode::Local && !lmStudio)
        return 400'000;
    // With no known context 32,768 is assumed, and the limit never drops below 16,000: a context
    // of 8,192 gives 16,000, one of 65,536 stays as it is.
    return std::max(m_activeLocalLMStudioContext.value_or(32'768), 16'000);
}
