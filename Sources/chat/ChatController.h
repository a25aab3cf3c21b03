#pragma once

#include "chat/ChatAgentRunner.h"
#include "chat/ChatContextUsage.h"
#include "chat/ChatDeveloperWorkspace.h"
#include "chat/ChatMessage.h"
#include "chat/ChatProject.h"
#include "chat/ChatRecoveryPlan.h"
#include "chat/ChatSession.h"
#include "chat/ChatStoreWriter.h"
#include "chat/ChatToolVisibilityOption.h"
#include "chat/ChatTurnActions.h"
#include "chat/ChatTurnLifetime.h"
#include "core/ApplicationCore.h"
#include "core/PublishedField.h"
#include "modelchoice/ModelsController.h"
#include "models/OpenRouterModel.h"
#include "platform/Preferences.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtGui/QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The chat: its discussions and projects, the composer, the memory it shows and sends, the tool
// filter of the transcript, pasted images, and the turn that runs `openclaw agent` with its
// recovery. It runs on the model choice and the local models it is given, and writes the developer
// workspace it shares its session list with through the table the workspace gives it
// (ChatDeveloperWorkspace); what it needs of Home's usage records comes through its dependencies,
// and the versions, the logs and the clipboard are the core's.
class ChatController : public QObject
{
    Q_OBJECT

public:
    using ProjectMemories = QMap<QString, QStringList>;

    // How the chat answers, and the backend a turn's model runs on: the model choice's.
    using ChatResponseMode = ModelsController::ChatResponseMode;
    using InferenceMode = ModelsController::InferenceMode;

    // The chat's preferences, as the preferences store them.
    static const platform::PreferenceKey<bool> memoryEnabledKey;
    static const platform::PreferenceKey<bool> memoryPanelVisibleKey;
    static const platform::PreferenceKey<bool> cleanViewKey;
    static const platform::PreferenceKey<QStringList> hiddenToolIDsKey;

    // What the chat reaches of the features above it, which it cannot link.
    struct Dependencies
    {
        // Counts a successful turn's tokens for the model, when token monitoring is on: the usage
        // records are Home's, and Home sits above the chat.
        std::function<void(const QString &model, std::optional<qint64> input, std::optional<qint64> output,
                           std::optional<qint64> total)>
            recordModelUsage;
    };

    ChatController(ApplicationCore &core, ModelsController &models, LocalModelsController &localModels,
                   ChatDeveloperWorkspace developer, Dependencies dependencies, QObject *parent = nullptr);
    ~ChatController() override;
    // The developer workspace is made after the chat, on a reference to it, and hands its table here
    // as it is made.
    void setDeveloperWorkspace(ChatDeveloperWorkspace developer) { m_developer = std::move(developer); }

    // The core it was given: the chat's screens switch screens through it.
    Q_PROPERTY(ApplicationCore *core READ core CONSTANT)
    ApplicationCore *core() const { return &m_core; }
    // The model choice it runs on, which its screens read and pick the model through.
    ModelsController *models() const { return &m_models; }
    LocalModelsController *localModels() const { return &m_localModels; }

    std::optional<QImage> clipboardImage() const { return m_core.clipboardImage(); }
    // The chat's status while OpenClaw is not installed: nothing is sent then.
    static QString openClawMissingChatStatus() { return ModelsController::openClawMissingChatStatus(); }

    // The conversation fields. The sessions, projects, memories and notes are written by the members
    // that change them (ChatStore, on its writer's worker); the preferences below store themselves
    // at every assignment.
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
    QUILLMERE_FIELD(QString, selectedChatSessionID, setSelectedChatSessionID, &ChatController::storeSelectedChatSession);
    // Published in the core as well, where the features that wait for a turn read it.
    QUILLMERE_FIELD(bool, chatIsSending, setChatIsSending, &ChatController::publishChatTurn) = false;
    QUILLMERE_FIELD(QString, chatStatus, setChatStatus, nullptr) = QStringLiteral("Ready");
    QUILLMERE_FIELD(std::optional<QUuid>, chatRecoveryMessageID, setChatRecoveryMessageID, nullptr);
    QUILLMERE_FIELD(bool, chatMemoryEnabled, setChatMemoryEnabled, &ChatController::storeChatMemoryEnabled) = true;
    QUILLMERE_FIELD(bool, chatMemoryPanelVisible, setChatMemoryPanelVisible,
                    &ChatController::storeChatMemoryPanelVisible) = true;
    QUILLMERE_FIELD(bool, chatCleanViewEnabled, setChatCleanViewEnabled, &ChatController::storeChatCleanView) = false;
    QUILLMERE_FIELD(QSet<QString>, hiddenChatToolIDs, setHiddenChatToolIDs, &ChatController::storeHiddenChatToolIDs);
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
    // The messages of the chat's active discussion, or of the developer workspace's session.
    QList<ChatMessage> transcriptMessages(bool useDeveloperSession) const;

    // Edits the active session and marks it updated, then stores the list.
    void updateSelectedChatSession(const std::function<void(ChatSession &)> &change);
    // Appends to the named session (developer sessions too), whatever is selected now.
    void appendChatMessage(const ChatMessage &message, const QString &sessionID);
    // Posts a notice into the selected conversation unless it is already its last message.
    void appendChatSystemMessageOnce(const QString &text);
    // Selects the first normal session when nothing is selected, then shows the chat.
    Q_INVOKABLE void openOpenClawChat();

    void persistChatSessions();
    void persistChatProjects();
    void persistChatProjectMemories();
    void persistChatSavedNotes();
    // Returns once everything asked of the conversation store has been written.
    void flushChatStore();
    using ChatSessionChange = std::function<void(ChatSession &)>;
    // Changes the first session with the id (none: nothing) and publishes it, then marks the
    // session updated, publishes and stores the list once. A discussion held without its messages
    // changes once they have been read on the store's worker, in the order asked: the change must
    // hold its values (capture by value), not refer to the caller's.
    void changeChatSession(const QString &sessionID, const ChatSessionChange &change);
    // The same for a change of the discussion's own fields (its project, its title), which never
    // reads or changes its messages: at once, held or not.
    void changeChatSessionFields(const QString &sessionID, const ChatSessionChange &change);
    // The stored records' restore: the sessions as the start read them, which the writer's first
    // write compares with. Called before any write.
    void restoreWrittenChatSessions(const QList<ChatSession> &sessions)
    {
        m_chatSessionsWritten = std::make_shared<QList<ChatSession>>(sessions);
    }

    // Where the history is in a database, discussions are held without their messages but for the
    // selected one, the developer workspace's and a few used last. Reads the discussion's messages
    // on the store's worker and shows them when they arrive; nothing when it is held already.
    void holdChatSessionMessages(const QString &sessionID);
    // How many discussions besides the selected one keep their messages in memory.
    static constexpr qsizetype heldChatSessionLimit = 4;

signals:
    // The developer workspace shows another session (the root wires it).
    void developerChatSessionChanged();

private:
    void storeSelectedChatSession();
    void storeChatMemoryEnabled();
    void publishChatTurn();
    void storeChatMemoryPanelVisible();
    void storeChatCleanView();
    void storeHiddenChatToolIDs();

    void applyChatSessionMessages(const QString &sessionID, const std::optional<QList<ChatMessage>> &messages);
    // Applies the changes to the session at the index, marks it updated, publishes and stores once.
    void publishChatSessionChanges(qsizetype index, const QList<ChatSessionChange> &changes);
    // The caller waiting: the messages of every discussion with changes waiting for them are read and
    // the changes applied (at quit, where nothing asked may be left behind).
    void applyWaitingChatSessionChangesNow();
    // Lets go of the messages of the discussions used longest ago beyond the limit, once the store
    // holds them as they are.
    void keepHeldChatSessionsBounded();
    void noteChatSessionUsed(const QString &sessionID);
    QStringList m_chatSessionsUsed; // the last used first
    QSet<QString> m_chatSessionsReading;
    QHash<QString, QList<ChatSessionChange>> m_chatSessionChangesWaiting; // for their messages
    // Whether the last write of the conversations failed (set on the writer's thread): tried again
    // with the next change, and at quit.
    std::shared_ptr<std::atomic<bool>> m_chatSessionsUnsaved = std::make_shared<std::atomic<bool>>(false);

    ChatStoreWriter m_chatStoreWriter;
    // The sessions as the writer last wrote them, read and replaced on the writer's thread; set by the
    // main thread only to the ones the start read, before any write.
    std::shared_ptr<QList<ChatSession>> m_chatSessionsWritten = std::make_shared<QList<ChatSession>>();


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
    // The transcript last shown: the categories of its messages, in order (-1: none; not known
    // until a filter needed them), valid while the conversation is the same, and what was shown,
    // valid while the filter is the same too.
    struct VisibleChatMessages
    {
        QList<ChatMessage> messages;
        std::optional<QList<qint8>> categories;
        bool cleanView = false;
        QSet<QString> hiddenToolIDs;
        QList<ChatMessage> shown;
    };
    using ChatToolCategories = QHash<QUuid, ChatToolCategory>;
    std::optional<qsizetype> chatToolCategoryIndex(const ChatMessage &message) const;
    // The categories of messages read off the window's thread (any thread), and their keeping.
    static ChatToolCategories chatToolCategoriesOf(const QList<ChatMessage> &messages);
    void noteChatToolCategories(const ChatToolCategories &categories) const;
    qint64 chatConversationBytes() const;
    mutable ChatToolCategories m_chatToolCategories;
    mutable std::optional<ChatContextBytes> m_chatContextBytes;
    mutable std::optional<VisibleChatMessages> m_visibleChatMessages;

public:
    // Which composer a pasted image is for. QML looks enumerators up by their bare names across all
    // of the controller's enumerations, so these must not repeat a screen's name.
    enum class ChatImageTarget { ChatComposer, DeveloperComposer };
    Q_ENUM(ChatImageTarget)

    // The composer's file dialog chose `path`; the file is used where it lies.
    Q_INVOKABLE void attachChatImage(const QString &path);
    // Detaches the chat's image, or the developer request's; the file stays on disk.
    Q_INVOKABLE void removeChatImage(bool developer);
    // Saves the clipboard's image as a PNG file on a worker and puts its path into the target's
    // image; the outcome is reported in chatStatus.
    Q_INVOKABLE void pasteChatImageFromClipboard(ChatImageTarget target = ChatImageTarget::ChatComposer);
    // Writes the image as a new PNG file, 0600, into ~/.quillmere-installer/chat-images and
    // returns its path; none, with the reason in `error`, when it cannot.
    static std::optional<QString> saveClipboardImage(const QImage &image, QString *error);
    // The folder pasted images are kept in.
    static QString pastedImageFolder();

private:
    // Advanced by each paste; an older paste's answer is dropped.
    int m_chatImagePasteRequest = 0;

public:
    // What one turn runs with, fixed when it starts.
    struct ChatTurnPlan
    {
        QUuid requestID;
        bool gatewayWasPrepared = false;
        bool useDeveloperSession = false;
        QString sessionID;
        QString modelID; // empty: OpenClaw chooses
        QStringList promptBlocks;
        bool freshContext = false;
        InferenceMode modelInferenceMode = InferenceMode::Cloud;
        std::optional<QString> runtimeSessionIDOverride;
        int runtimeSessionKeyVersion = 1;
        bool simpleDeveloperEdit = false;
        QString thinking;
        int agentTimeoutSeconds = 0;
        QString developerProjectPath;
        int processBudgetSeconds = 0;
        std::optional<QString> agentIDOverride;
    };

    // What the developer workspace, the goal engine, the help screen and the updates screen do for
    // a turn. Their features fill these in; an empty one does nothing (a text one gives "", a test
    // gives false, the quick edit applies to nothing).
    struct QuickDeveloperEditResult
    {
        QString themeName;
        QStringList changedFiles;
    };
    struct ChatNeighbourHooks
    {
        std::function<QString()> developerGitContext;
        std::function<QStringList()> developerMemoryPreview;
        std::function<bool(const QString &text)> isSimpleDeveloperEdit;
        std::function<std::optional<QuickDeveloperEditResult>(const QString &projectPath, const QString &text)>
            applyQuickDeveloperColorEdit;
        std::function<void(const QUuid &requestID, const QString &model, int timeoutSeconds)> beginDeveloperActivity;
        std::function<void(const QString &phase, const QUuid &requestID)> updateDeveloperActivityPhase;
        std::function<void(const QString &runtimeSessionID, const QUuid &requestID)> startDeveloperActivityMonitor;
        std::function<void()> finishDeveloperActivity;
        std::function<void()> developerRunPreview;
        std::function<void(const ChatMessage &notice)> continueDeveloperAfterTimeout;
        std::function<void()> runHealthCheck;
        std::function<void()> refreshVersions;
        std::function<void()> updateOpenClawRuntime;
    };
    ChatNeighbourHooks chatNeighbourHooks;

    // The engine a turn or recovery calls; tests put scripted outcomes here. None: a new engine
    // per turn and runtime recovery, the shared one for the Gateway repair.
    std::function<std::shared_ptr<ChatTurnActions>()> chatTurnActions;

    // The composer's send: the active discussion, its text and image, shown as the user's message.
    Q_INVOKABLE void sendChatComposerMessage();
    // Starts a turn, or refuses silently (nothing to send, a turn or long action or mode switch
    // running, the maintenance lock held). With an input override the composer is left as it is.
    void sendChatMessage(const QString &sessionID, bool useDeveloperSession,
                         const std::optional<QString> &inputOverride = std::nullopt,
                         const std::optional<QString> &imagePathOverride = std::nullopt,
                         bool appendVisibleUserMessage = true,
                         const std::optional<QString> &runtimeSessionIDOverride = std::nullopt,
                         std::optional<int> agentTimeoutOverride = std::nullopt,
                         const std::optional<QString> &agentIDOverride = std::nullopt);
    // Ends the running turn at once: its process is terminated and nothing of it follows.
    Q_INVOKABLE void stopChatGeneration();

    // The primary action of the recovery card under an error message.
    void performChatRecovery(const ChatMessage &message, bool useDeveloperSession);
    bool chatRecoveryIsRunning(const ChatMessage &message) const;
    void openChatRecoveryHelp(const ChatMessage &message);
    // Sends again the user message an answer or error replied to; a user message only refills
    // the composer.
    void retryChatMessage(const ChatMessage &message, bool useDeveloperSession);

    // The time budgets of a turn: the agent's own limit and the process's.
    static int chatAgentTimeout(ChatResponseMode mode, bool developer, bool simpleDeveloperEdit,
                                std::optional<int> override);
    static int chatProcessBudget(int agentTimeout);

private:
    // A request the pipeline has accepted, with its prompt, waiting for its turn to start.
    struct ChatSendDraft
    {
        QString sessionID;
        bool useDeveloperSession = false;
        QUuid requestID;
        QString text;
        QStringList blocks;
        bool simpleEdit = false;
        std::optional<QString> runtimeSessionIDOverride;
        std::optional<int> agentTimeoutOverride;
        std::optional<QString> agentIDOverride;
    };
    // The model's half of a request: the model, thinking level and budgets, and the turn on a worker.
    void startChatTurn(const ChatSendDraft &draft);
    struct ChatTurnControl;
    std::shared_ptr<ChatTurnControl> m_chatTurnControl;
    ChatTurnLifetime m_chatTurnLifetime;
    std::shared_ptr<ChatTurnActions> makeChatTurnActions() const;
    static void runChatTurn(QPointer<ChatController> self, ChatTurnPlan plan,
                            std::shared_ptr<ChatTurnActions> actions, std::shared_ptr<ChatTurnControl> control);
    void repairChatGateway(const ChatMessage &message, bool useDeveloperSession);
    void recoverChatRuntime(const ChatMessage &message, bool useDeveloperSession, ChatRecoveryKind kind);

    // Work in flight: the gateway a turn found ready, the running turn's process and request, and
    // a stop asked of it. Not published.
public:
    bool chatGatewayPrepared = false;
    std::shared_ptr<ChatProcessHandle> activeChatProcess;
    std::optional<QUuid> activeChatRequestID;
    bool chatStopRequested = false;

private:
    ApplicationCore &m_core;
    ModelsController &m_models;
    LocalModelsController &m_localModels;
    ChatDeveloperWorkspace m_developer;
    const Dependencies m_dependencies;
};
