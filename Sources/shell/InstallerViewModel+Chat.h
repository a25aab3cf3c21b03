// Chat, included in the class body of InstallerViewModel. The sessions, projects, memories and
// notes are written by the members that change them (ChatStore, on its writer's worker); the
// preferences below store themselves at every assignment.
QUILLMERE_FIELD(QString, chatInput, setChatInput, nullptr);
QUILLMERE_FIELD(QString, chatImagePath, setChatImagePath, nullptr);
QUILLMERE_FIELD(QString, developerInput, setDeveloperInput, nullptr);
QUILLMERE_FIELD(QString, developerImagePath, setDeveloperImagePath, nullptr);
QUILLMERE_FIELD(QList<ChatProject>, chatProjects, setChatProjects, nullptr);
QUILLMERE_FIELD(QSet<QString>, expandedChatProjectIDs, setExpandedChatProjectIDs, nullptr);
QUILLMERE_FIELD(QString, editingChatProjectID, setEditingChatProjectID, nullptr);
QUILLMERE_FIELD(QString, editingChatProjectTitle, setEditingChatProjectTitle, nullptr);
QUILLMERE_FIELD(QString, editingChatProjectBrief, setEditingChatProjectBrief, nullptr);
QUILLMERE_FIELD(QString, chatProjectDeleteCandidateID, setChatProjectDeleteCandidateID, nullptr);
QUILLMERE_FIELD(QString, chatProjectDeleteCandidateTitle, setChatProjectDeleteCandidateTitle, nullptr);
QUILLMERE_FIELD(QList<ChatSession>, chatSessions, setChatSessions, nullptr)
    = {ChatSession::fresh(QStringLiteral("Main setup"))};
QUILLMERE_FIELD(QString, selectedChatSessionID, setSelectedChatSessionID, &InstallerViewModel::storeSelectedChatSession);
QUILLMERE_FIELD(bool, chatIsSending, setChatIsSending, nullptr) = false;
QUILLMERE_FIELD(QString, chatStatus, setChatStatus, nullptr) = QStringLiteral("Ready");
QUILLMERE_FIELD(std::optional<QUuid>, chatRecoveryMessageID, setChatRecoveryMessageID, nullptr);
QUILLMERE_FIELD(QString, selectedChatModel, setSelectedChatModel, &InstallerViewModel::storeSelectedChatModel);
QUILLMERE_FIELD(ChatResponseMode, selectedChatResponseMode, setSelectedChatResponseMode,
                &InstallerViewModel::chatResponseModeChanged) = ChatResponseMode::Cloud;
QUILLMERE_FIELD(bool, chatMemoryEnabled, setChatMemoryEnabled, &InstallerViewModel::storeChatMemoryEnabled) = true;
QUILLMERE_FIELD(bool, chatMemoryPanelVisible, setChatMemoryPanelVisible,
                &InstallerViewModel::storeChatMemoryPanelVisible) = true;
QUILLMERE_FIELD(bool, chatCleanViewEnabled, setChatCleanViewEnabled, &InstallerViewModel::storeChatCleanView) = false;
QUILLMERE_FIELD(QSet<QString>, hiddenChatToolIDs, setHiddenChatToolIDs, &InstallerViewModel::storeHiddenChatToolIDs);
QUILLMERE_FIELD(QStringList, chatSavedNotes, setChatSavedNotes, nullptr);
QUILLMERE_FIELD(ProjectMemories, chatProjectMemories, setChatProjectMemories, nullptr);

public:
    // The sessions that are not the developer workspace's, in list order.
    QList<ChatSession> normalChatSessions() const;
    // The selection when it names a normal session; else the first normal session; else the
    // fallback id no session carries.
    QString activeChatSessionID() const;
    std::optional<ChatSession> selectedChatSession() const;
    std::optional<ChatProject> activeChatProject() const;
    QList<ChatMessage> chatMessages() const;
    void setChatMessages(const QList<ChatMessage> &messages);

    // Edits the active session and marks it updated, then stores the list.
    void updateSelectedChatSession(const std::function<void(ChatSession &)> &change);
    // Appends to the named session (developer sessions too), whatever is selected now.
    void appendChatMessage(const ChatMessage &message, const QString &sessionID);
    // Selects the first normal session when nothing is selected, then shows the chat.
    Q_INVOKABLE void openOpenClawChat();

    void persistChatSessions();
    void persistChatProjects();
    void persistChatProjectMemories();
    void persistChatSavedNotes();
    // Returns once everything asked of the conversation store has been written.
    void flushChatStore();

private:
    // Changes the first session with the id (none: nothing) and publishes it, then marks the
    // session updated, publishes and stores the list once.
    void changeChatSession(const QString &sessionID, const std::function<void(ChatSession &)> &change);
    void storeSelectedChatSession();
    void storeSelectedChatModel();
    void storeChatMemoryEnabled();
    void storeChatMemoryPanelVisible();
    void storeChatCleanView();
    void storeHiddenChatToolIDs();

    ChatStoreWriter m_chatStoreWriter;
    // The sessions as the writer last wrote them, read and replaced on the writer's thread; set by the
    // main thread only to the ones the start read, before any write.
    std::shared_ptr<QList<ChatSession>> m_chatSessionsWritten = std::make_shared<QList<ChatSession>>();
