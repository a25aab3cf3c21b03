// Discussions and projects: creating, selecting, titling, filing and deleting them, and the
// sidebar's lists. Included in the class body of InstallerViewModel.
public:
    // A new discussion, "Discussion <n>", at the top of the stored list, selected.
    Q_INVOKABLE void newChatSession();
    void selectChatSession(const ChatSession &session);
    Q_INVOKABLE void selectChatSession(const QString &sessionID);
    // Removes the active discussion; the last one is replaced by a fresh "Main setup".
    Q_INVOKABLE void deleteSelectedChatSession();
    // Titles the active discussion from the text of a user message while its title is a placeholder.
    void renameSelectedChatSession(const QString &text);

    Q_INVOKABLE void newChatProject();
    void toggleChatProject(const ChatProject &project);
    // The normal sessions filed in the project, newest first (equal times keep their stored order).
    QList<ChatSession> chatSessions(const ChatProject &project) const;
    // The normal sessions in no existing project, newest first (equal times keep their stored order).
    QList<ChatSession> unfiledChatSessions() const;
    // Files the session into the project, or out of any project without one; an unknown session
    // id changes nothing.
    void moveChatSession(const QString &sessionID, const std::optional<QString> &projectID);
    void beginEditingChatProject(const ChatProject &project);
    Q_INVOKABLE void commitEditingChatProject();
    Q_INVOKABLE void cancelEditingChatProject();
    // Deletes the project awaiting confirmation; its discussions stay, unfiled.
    Q_INVOKABLE void deletePendingChatProject();
    void updateChatProjectStyle(const QString &projectID, const std::optional<QString> &icon,
                                const std::optional<QString> &colorName);

private:
    // The sessions that pass `keep`, newest first, equal times in stored order.
    QList<ChatSession> normalSessionsNewestFirst(const std::function<bool(const ChatSession &)> &keep) const;
    void changeChatProject(const QString &projectID, const std::function<void(ChatProject &)> &change);
