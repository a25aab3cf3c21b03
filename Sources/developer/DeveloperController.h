#pragma once

#include "chat/ChatDeveloperWorkspace.h"
#include "chat/ChatMessage.h"
#include "chat/ChatSession.h"
#include "core/ApplicationCore.h"
#include "core/PublishedField.h"
#include "developer/DeveloperActivity.h"
#include "developer/DeveloperActivityScript.h"
#include "developer/DeveloperActivityTranscript.h"
#include "developer/DeveloperGitStatus.h"
#include "developer/DeveloperPreviewServer.h"
#include "developer/DeveloperProject.h"
#include "developer/DeveloperProjectFolder.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "models/OpenRouterModel.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

class ChatController;
class LocalModelsController;
class ModelsController;

// The developer workspace: the projects and the current project's folder, its git state and
// GitHub, the preview server, the live activity of a request and what a request carries. A
// developer request is a chat turn: the sessions, the composer and the turn are the chat's, which
// the workspace is handed when made.
class DeveloperController : public QObject
{
    Q_OBJECT

public:
    // What the workspace reaches of the application above it.
    struct Dependencies
    {
    };

    // The project folder starts as the bare default workspace (home + "/.openclaw/workspace"). The
    // chat, the model choice and the local models are read and called directly; the chat is handed
    // the workspace's table here.
    DeveloperController(ApplicationCore &core, ChatController &chat, ModelsController &models,
                        LocalModelsController &localModels, Dependencies dependencies, QObject *parent = nullptr);

    // What it was given: the workspace's screens switch screens and follow the current model
    // through the core.
    ApplicationCore *core() const { return &m_core; }
    // The objects a screen that follows the workspace connects to beside it.
    QList<QObject *> neighbours() const { return {&m_core}; }
    // The model choice's values the workspace's screens show.
    QString selectedChatModel() const;
    QString chatModelLabel() const;
    QList<OpenRouterModel> availableChatModels() const;
    void selectChatModel(const QString &modelID);
    void applyChatModel(bool developer);
    void reconcileChatModel();
    void copyToClipboard(const QString &text);

Q_SIGNALS:
    // The model choice's chat model changed.
    void selectedChatModelChanged();

public:

QUILLMERE_FIELD(QString, selectedDeveloperChatSessionID, setSelectedDeveloperChatSessionID,
                &DeveloperController::storeSelectedDeveloperChatSession);
QUILLMERE_FIELD(QString, developerProjectPath, setDeveloperProjectPath, nullptr);
QUILLMERE_FIELD(QString, developerProjectName, setDeveloperProjectName, &DeveloperController::storeDeveloperProjectName)
    = QStringLiteral("My App");
QUILLMERE_FIELD(QString, developerPreviewURL, setDeveloperPreviewURL, nullptr) = QStringLiteral("http://localhost:5173");
QUILLMERE_FIELD(QString, developerPreviewStatus, setDeveloperPreviewStatus, nullptr) = QStringLiteral("Preview not running");
QUILLMERE_FIELD(QUuid, developerPreviewRefreshID, setDeveloperPreviewRefreshID, nullptr) = QUuid::createUuid();
QUILLMERE_FIELD(QString, developerPreviewDevice, setDeveloperPreviewDevice, nullptr) = QStringLiteral("desktop");
QUILLMERE_FIELD(QString, developerActiveTab, setDeveloperActiveTab, nullptr) = QStringLiteral("preview");
QUILLMERE_FIELD(DeveloperGitStatus, developerGitStatus, setDeveloperGitStatus, nullptr);
QUILLMERE_FIELD(bool, developerGitIsRefreshing, setDeveloperGitIsRefreshing, nullptr) = false;
QUILLMERE_FIELD(QList<DeveloperProject>, developerProjects, setDeveloperProjects, nullptr);
QUILLMERE_FIELD(QString, selectedDeveloperProjectID, setSelectedDeveloperProjectID, nullptr);
QUILLMERE_FIELD(bool, developerProjectsPanelVisible, setDeveloperProjectsPanelVisible,
                &DeveloperController::storeDeveloperProjectsPanelVisible) = true;
QUILLMERE_FIELD(QString, editingDeveloperProjectID, setEditingDeveloperProjectID, nullptr);
QUILLMERE_FIELD(QString, editingDeveloperProjectName, setEditingDeveloperProjectName, nullptr);
QUILLMERE_FIELD(QString, developerProjectDeleteCandidateID, setDeveloperProjectDeleteCandidateID, nullptr);
QUILLMERE_FIELD(QString, developerProjectDeleteCandidateName, setDeveloperProjectDeleteCandidateName, nullptr);
QUILLMERE_FIELD(QString, developerGitRepoInput, setDeveloperGitRepoInput, nullptr);
QUILLMERE_FIELD(QString, developerGitNewRepoName, setDeveloperGitNewRepoName, nullptr);
QUILLMERE_FIELD(QString, developerGitActionStatus, setDeveloperGitActionStatus, nullptr);
QUILLMERE_FIELD(bool, developerGitActionRunning, setDeveloperGitActionRunning, nullptr) = false;
QUILLMERE_FIELD(QStringList, developerGitHubRepos, setDeveloperGitHubRepos, nullptr);
QUILLMERE_FIELD(QString, developerGitHubRepoListStatus, setDeveloperGitHubRepoListStatus, nullptr);
QUILLMERE_FIELD(bool, developerGitHubRepoListLoading, setDeveloperGitHubRepoListLoading, nullptr) = false;
QUILLMERE_FIELD(bool, developerFreshContextEnabled, setDeveloperFreshContextEnabled,
                &DeveloperController::storeDeveloperFreshContext) = true;
QUILLMERE_FIELD(std::optional<QDateTime>, developerActivityStartedAt, setDeveloperActivityStartedAt, nullptr);
QUILLMERE_FIELD(QString, developerActivityPhase, setDeveloperActivityPhase, nullptr) = QStringLiteral("Ready");
QUILLMERE_FIELD(QString, developerActivityModel, setDeveloperActivityModel, nullptr);
QUILLMERE_FIELD(int, developerActivityTimeoutSeconds, setDeveloperActivityTimeoutSeconds, nullptr) = 0;
QUILLMERE_FIELD(QList<DeveloperActivityEvent>, developerActivityEvents, setDeveloperActivityEvents, nullptr);

public:
    // Where new and cloned projects go: the home folder's ".openclaw/workspace/projects".
    static QString developerProjectsRoot();
    // Records the folder as the selected project, first in the list: the record of that folder
    // when there is one (renamed, opened now), else a new one. A blank name takes the folder's.
    void rememberDeveloperProject(const QString &name, const QString &path);

    // Each showing of the developer screen: a developer session, the folder of the bare default
    // workspace (named, not made), the model lists and the git state.
    Q_INVOKABLE void prepareDeveloperWorkspace();
    // The folder under the projects root for a project name (a blank one is "My App").
    static QString developerProjectFolderOf(const QString &projectName);
    // Before the agent works in the project: makes its folder when it lies under the projects root
    // and is missing (a visit only names it), and remembers it. False when it could not be made.
    bool makeDeveloperProjectFolderIfMissing();
    // Gives the current project the folder of its name under the projects root, moving a folder
    // there to it when allowed; a folder outside the root stays the project's.
    // False when the folder could not be made or moved (the status says why; nothing changed).
    Q_INVOKABLE bool syncDeveloperProjectFolder(bool moveExistingProject);
    // A new project with the next free name, its folder, a fresh session and a prepared request.
    Q_INVOKABLE void developerNewApp();
    void openDeveloperProject(const DeveloperProject &project);
    // The folder the open panel gave; empty when it was cancelled.
    Q_INVOKABLE void developerChooseFolder(const QString &folder);
    Q_INVOKABLE void commitEditingDeveloperProject();
    void updateDeveloperProjectStyle(const QString &projectID, const std::optional<QString> &icon,
                                     const std::optional<QString> &colorName);
    // Removes the candidate and every record of its folder from the list; no file is touched.
    Q_INVOKABLE void deletePendingDeveloperProject();

    // What the preparation refreshes; an empty one calls the model choice's or the local models' own
    // (the git status: this object's own refresh). Tests record the order with them.
    struct DeveloperWorkspaceRefreshers
    {
        std::function<void()> chatInfo;
        std::function<void()> localModels;
        std::function<void()> cloudModels;
        std::function<void()> reconcileModel;
        std::function<void()> gitStatus;
    };
    DeveloperWorkspaceRefreshers developerWorkspaceRefreshers;

    // Ends the preview server with its whole process group, on a worker; the status changes at once.
    Q_INVOKABLE void developerStopPreview();
    // A preview server handle is held and its process still runs.
    bool developerPreviewIsRunning() const;
    // Prepares the project folder (scaffolding a web app where it has none) and starts its own dev
    // server in place of the one before. With `updatePrompt` a request about the preview goes
    // into the composer.
    Q_INVOKABLE void developerRunPreview(bool updatePrompt);
    Q_INVOKABLE void developerOpenExternalPreview();
    Q_INVOKABLE void developerCopyPreviewURL();
    // Holds the server as the preview's and follows its output on a worker: each piece sets the
    // status, and one naming an address reloads the preview there. Output of a server no longer
    // held changes nothing.
    void followDeveloperPreviewServer(std::shared_ptr<DeveloperPreviewServer> server);
    // The server the preview started last; its end, with this object's, ends the server's group.
    DeveloperPreviewServerHold developerPreviewProcess;

    // Reads the git state of the current project folder on a worker; only the latest refresh
    // publishes.
    Q_INVOKABLE void refreshDeveloperGitStatus();
    // Signs in to GitHub when needed (each line gh prints shows as it comes), then reloads the list.
    Q_INVOKABLE void developerConnectGitHub();
    Q_INVOKABLE void refreshDeveloperGitHubRepos();
    // Clones the typed repository into the projects root and opens it as the current project.
    Q_INVOKABLE void developerCloneGitHubRepo();
    // Publishes the current project as a new private repository.
    Q_INVOKABLE void developerCreateGitHubRepo();

    // What a developer request's chat turn reads and changes of this workspace, bound to it: the
    // chat is made with it.
    ChatDeveloperWorkspace chatWorkspace();
    // Fills the chat's hooks into this workspace, as it is made: a developer request's context,
    // the quick colour edit, the live activity, the preview run and the continuation after a
    // timeout.
    void fillChatHooks();

    // The developer chat session requests go to: the selected one when it exists, else the first
    // developer session; "" when there is none. Reading creates nothing.
    QString activeDeveloperChatSessionID() const;
    // Makes sure a developer session exists and is selected.
    void ensureDeveloperChatSession();
    // The active developer session's messages; assigning creates the session when needed.
    QList<ChatMessage> developerChatMessages() const;
    void setDeveloperChatMessages(const QList<ChatMessage> &messages);
    // Edits the active developer session in place (made first when there is none), then dates it.
    void updateDeveloperChatSession(const std::function<void(ChatSession &)> &change);
    // The image the open panel gave; empty when it was cancelled.
    Q_INVOKABLE void attachDeveloperImage(const QString &path);

    // The context of a developer request: the git state of the project and the last turns.
    QString developerGitContext() const;
    QStringList developerMemoryPreview() const;
    // Views of the current project folder. They read the disk; a panel that lists a large folder
    // takes the path here and runs DeveloperProjectFolder's functions of it on a worker.
    QList<DeveloperProjectFolder::Entry> developerProjectFiles(int limit) const;
    QString developerRelativePath(const QString &path) const;
    QStringList developerProjectSummary() const;

    // The live activity of a developer request, called by the chat turn on the main thread. Every
    // phase and every line applied is dropped once the request is no longer the running one, except
    // the monitor's last read after the finish, which completes the steps.
    void beginDeveloperActivity(const QUuid &requestID, const QString &model, int timeoutSeconds);
    void updateDeveloperActivityPhase(const QString &phase, const QUuid &requestID);
    void finishDeveloperActivity();
    // Follows the request's OpenClaw session: through the activity script for the versions that keep
    // transcripts in their database, else by polling the session's transcript file.
    void startDeveloperActivityMonitor(const QString &sessionID, const QUuid &requestID);
    void startSQLiteDeveloperActivityMonitor(const QString &sessionID, const QUuid &requestID);
    // Sends the continuation of a timed-out developer request; its error card goes only once the
    // pipeline has taken the request.
    void continueDeveloperAfterTimeout(const ChatMessage &message);

    // What the activity script's start needs from outside; run on a worker. Empty ones use the
    // engine's agent lookup, the resource locator and the selected managed installation (which may
    // throw). Tests put fakes here.
    struct DeveloperActivityServices
    {
        std::function<std::optional<QString>()> resolveAgentID;
        std::function<std::optional<QString>()> locateScript;
        std::function<std::optional<OpenClawRuntimeInstallation>()> managedRuntime;
    };
    DeveloperActivityServices developerActivityServices;

private:
    // Counts monitor starts and stops: a poll or script answer of an older count is dropped.
    quint64 m_developerActivityGeneration = 0;
    // The request has finished and its monitor is taking its last read.
    bool m_developerActivitySettling = false;
    DeveloperActivityScript::Handle m_developerActivityScript;
    void stopDeveloperActivityMonitor();
    // `last`: the read after the finish, after which the loop ends.
    void pollDeveloperActivityTranscript(quint64 generation, const QString &path, quint64 offset,
                                         std::shared_ptr<DeveloperActivityTranscript::LineSplitter> splitter,
                                         const QUuid &requestID, bool last = false);
    // Publishes the steps (and the phase they give) when they changed; false, with nothing done,
    // when the request is no longer the running one. After the finish, the last read's steps are
    // published and the phase stays the finish's.
    bool publishDeveloperActivityEvents(const QList<DeveloperActivityEvent> &events, const QUuid &requestID);
    int m_developerGitRefreshRequest = 0;
    void storeSelectedDeveloperChatSession();
    void storeDeveloperProjectName();
    void storeDeveloperProjectsPanelVisible();
    void storeDeveloperFreshContext();
    void callDeveloperRefresher(const std::function<void()> &replacement, const std::function<void()> &own);
    // Puts a new session first in the chat's list and stores the list.
    void prependChatSession(const ChatSession &session);

    ApplicationCore &m_core;
    ChatController &m_chat;
    ModelsController &m_models;
    LocalModelsController &m_localModels;
    Dependencies m_dependencies;
};
