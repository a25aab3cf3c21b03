// Hiding tool activity in the transcript, and the estimate of how much of the model's context the
// conversation fills. Included in the class body of InstallerViewModel.
public:
    static const QList<ChatToolVisibilityOption> &chatToolVisibilityOptions() { return ChatToolVisibilityOption::all(); }
    std::optional<ChatToolVisibilityOption> chatToolOption(const ChatMessage &message) const;
    // The selected session's messages the transcript shows: user and error messages always, tool
    // activity unless the clean view or its hidden category hides it.
    QList<ChatMessage> visibleChatMessages() const;
    void setChatTool(const ChatToolVisibilityOption &option, bool visible);
    ChatContextUsage chatContextUsage() const;
    qint64 chatContextLimitTokens() const;
    static QString compactTokenCount(qint64 count) { return ChatContextUsage::compactTokenCount(count); }

private:
    // Read on every redraw, so what only changes with the conversation is kept: the category of
    // each message by its id, the transcript shown, and the byte count of everything but the
    // composer's text, each valid while the inputs it was made from are the same. What the
    // members return is the same as when computed afresh.
    struct ChatContextBytes
    {
        QList<ChatSession> sessions;
        QString selectedSessionID;
        QList<ChatProject> projects;
        ProjectMemories memories;
        QStringList savedNotes;
        bool memoryEnabled = false;
        qint64 bytes = 0;
    };
    // A message's category, kept with the texts it was found in: a message replaced under the
    // same id is looked at afresh.
    struct ChatToolCategory
    {
        QString role;
        std::optional<QString> metadata;
        QString text;
        std::optional<qsizetype> index;
    };
    // The transcript last shown: the categories of its messages, in order (-1: none), valid while
    // the conversation is the same, and what was shown, valid while the filter is the same too.
    struct VisibleChatMessages
    {
        QList<ChatMessage> messages;
        QList<qint8> categories;
        bool cleanView = false;
        QSet<QString> hiddenToolIDs;
        QList<ChatMessage> shown;
    };
    std::optional<qsizetype> chatToolCategoryIndex(const ChatMessage &message) const;
    qint64 chatConversationBytes() const;
    mutable QHash<QUuid, ChatToolCategory> m_chatToolCategories;
    mutable std::optional<ChatContextBytes> m_chatContextBytes;
    mutable std::optional<VisibleChatMessages> m_visibleChatMessages;
