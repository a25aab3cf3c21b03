/*
 * Connects the chat turn to the developer workspace. The chat side calls through
 * `chatNeighbourHooks`, whose entries lead either to this view model's own methods or to the
 * stateless quick-edit functions. The const getters at the end pass the stored git status,
 * transcript or project path to helpers that hold no state themselves. Most hooks capture `this`,
 * so they must not be called once the view model is gone.
 */
#include "shell/InstallerViewModel.h"

#include "developer/DeveloperProjectFolder.h"
#include "developer/DeveloperQuickEdit.h"
#include "developer/DeveloperRequestContext.h"

// What a developer request carries and what the chat turn asks of the developer workspace.

void InstallerViewModel::connectDeveloperChatHooks()
{
    // Evaluated at each call, not when connected, so the chat turn gets the git status held at
    // that moment.
    chatNeighbourHooks.developerGitContext = [this] { return developerGitContext(); };
    chatNeighbourHooks.developerMemoryPreview = [this] { return developerMemoryPreview(); };
    chatNeighbourHooks.isSimpleDeveloperEdit = &DeveloperQuickEdit::isSimpleDeveloperEdit;
    chatNeighbourHooks.developerRunPreview = [this] { developerRunPreview(false); };
    // Captures nothing and works from its two arguments alone, so it does not touch the view model
    // while the edit blocks on the file system.
    chatNeighbourHooks.applyQuickDeveloperColorEdit =
        [](const QString &projectPath, const QString &text) -> std::optional<QuickDeveloperEditResult> {
        const std::optional<DeveloperQuickEdit::Result> edit =
            DeveloperQuickEdit::applyQuickDeveloperColorEdit(projectPath, text);
        // An empty result covers both a request that is no colour edit and one that changed no
        // file; the caller can't tell them apart here.
        if (!edit)
            return std::nullopt;
        // Copied field by field into the chat side's own result type, which keeps
        // `DeveloperQuickEdit` out of the hook's signature.
        return QuickDeveloperEditResult{edit->themeName, edit->changedFiles};
    };
    chatNeighbourHooks.beginDeveloperActivity = [this](const QUuid &requestID, const QString &model, int timeoutSeconds) {
        beginDeveloperActivity(requestID, model, timeoutSeconds);
    };
    chatNeighbourHooks.updateDeveloperActivityPhase = [this](const QString &phase, const QUuid &requestID) {
        updateDeveloperActivityPhase(phase, requestID);
    };
    chatNeighbourHooks.startDeveloperActivityMonitor = [this](const QString &sessionID, const QUuid &requestID) {
        startDeveloperActivityMonitor(sessionID, requestID);
    };
    chatNeighbourHooks.finishDeveloperActivity = [this] { finishDeveloperActivity(); };
    chatNeighbourHooks.continueDeveloperAfterTimeout = [this](const ChatMessage &message) {
        continueDeveloperAfterTimeout(message);
    };
}

void InstallerViewModel::updateDeveloperChatSession(const std::function<void(ChatSession &)> &change)
{
    // Must come before the ID is read on the next line, so that the change goes to a session that
    // has been ensured.
    ensureDeveloperChatSession();
    changeChatSession(activeDeveloperChatSessionID(), change);
}

void InstallerViewModel::attachDeveloperImage(const QString &path)
{
    // An empty path keeps the image already attached, so this method can't be used to clear it.
    if (!path.isEmpty())
        setDeveloperImagePath(path);
}

QString InstallerViewModel::developerGitContext() const
{
    // Formats the status already stored; git is not run here, so the text is as fresh as the last
    // stored status.
    return DeveloperRequestContext::developerGitContext(m_developerGitStatus);
}

QStringList InstallerViewModel::developerMemoryPreview() const
{
    return DeveloperRequestContext::developerMemoryPreview(developerChatMessages());
}

QList<DeveloperProjectFolder::Entry> InstallerViewModel::developerProjectFiles(int limit) const
{
    return DeveloperProjectFolder::developerProjectFiles(m_developerProjectPath, limit);
}

QString InstallerViewModel::developerRelativePath(const QString &path) const
{
    return DeveloperProjectFolder::developerRelativePath(m_developerProjectPath, path);
}

QStringList InstallerViewModel::developerProjectSummary() const
{
    return DeveloperProjectFolder::developerProjectSummary(m_developerProjectPath);
}
