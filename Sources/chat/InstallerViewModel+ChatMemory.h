// The chat's memory: project notes, saved notes and pins, the project context and the visible
// memory every turn carries, and the message actions that feed them. Included in the class body
// of InstallerViewModel.
public:
    // Who the session's project is, its brief, notes, pins and what its other chats were about
    // last; "" when the session is in no existing project.
    QString chatProjectContext(const QString &sessionID) const;
    // One line per pinned message of the sessions filed in the project, in stored order.
    QStringList pinnedMessages(const QString &projectID) const;
    QStringList activeProjectMemoryNotes() const;
    QString activeMemoryScopeLabel() const;
    // The memory lines the next turn carries, at most 6; none while memory is off.
    QStringList chatMemoryPreview() const;

    void toggleChatMessagePin(const ChatMessage &message);
    Q_INVOKABLE void summarizeCurrentChatIntoProjectMemory();
    void saveChatMessageAsNote(const ChatMessage &message);
    // Clears the memory in scope and switches memory off.
    Q_INVOKABLE void forgetChatMemory();
    // Puts the message back into the composer; nothing while a turn is in flight.
    void editChatMessage(const ChatMessage &message);
    // Copies the text for the user to send from a channel and opens the channels screen.
    void sendChatMessageToChannel(const ChatMessage &message);

private:
    // Appends the note to the project's memory unless it is there; keeps the newest 30.
    void appendProjectMemoryNote(const QString &projectID, const QString &note);
