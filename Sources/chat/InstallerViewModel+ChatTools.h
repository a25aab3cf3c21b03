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
    // each message (its role, metadata and text never change under its id) and the byte count
    // of everything but the composer's text, valid while the inputs it was made from are shared.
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
    std::optional<qsizetype> chatToolCategoryIndex(const ChatMessage &message) const;
    qint64 chatConversationBytes() const;
    mutable QHash<QUuid, std::optional<qsizetype>> m_chatToolCategories;
    mutable std::optional<ChatContextBytes> m_chatContextBytes;
