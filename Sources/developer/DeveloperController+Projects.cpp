/*
 * Keeps the project list, the selected id and the current name and path in step, in memory and in
 * the preferences. Opening, choosing, creating and moving a project all pass through
 * rememberDeveloperProject, which saves the list and the selection. syncDeveloperProjectFolder
 * gives the current name a folder under the projects root, or keeps a folder chosen elsewhere; it
 * reads the name and path members, so callers set those first. Renaming, restyling and removing
 * change list entries only, so a folder follows a new name only at a later sync that moves it.
 */
#include "developer/DeveloperController.h"

#include "chat/ChatController.h"
#include "developer/DeveloperProjectFolder.h"
#include "developer/DeveloperProjectNaming.h"
#include "developer/DeveloperProjectStore.h"
#include "modelchoice/LocalModelsController.h"
#include "modelchoice/ModelsController.h"
#include "platform/FileSystem.h"
#include "platform/UserCharacters.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>


// The developer project list and the current project's folder: making, opening, choosing,
// renaming, restyling and removing projects. No operation here deletes a file or a folder.

namespace {

// The slash added to the root limits this to what lies inside it: for /p/projects, /p/projects/app
// passes, while /p/projects-old and the root itself do not. cleanPath works on the text alone, so
// it resolves ".." but follows no symbolic links.
bool developerFolderIsUnder(const QString &path, const QString &root)
{
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(root) + QLatin1Char('/'));
}

} // namespace

QString DeveloperController::developerProjectsRoot()
{
    return QDir::homePath() + QStringLiteral("/.openclaw/workspace/projects");
}

void DeveloperController::rememberDeveloperProject(const QString &name, const QString &path)
{
    // The whole list is written back below, so the stored records must be in m_developerProjects
    // before the entry is worked in.
    m_core.ensureRecordsRestored();
    platform::Preferences &preferences = platform::Preferences::standard();
    const DeveloperProjectStore::Remembered remembered = DeveloperProjectStore::rememberedDeveloperProject(
        m_developerProjects, name, path, platform::ReferenceDate::now());
    setDeveloperProjects(remembered.projects);
    DeveloperProjectStore::persistDeveloperProjects(preferences, m_developerProjects);
    setSelectedDeveloperProjectID(remembered.selectedID);
    preferences.set(DeveloperProjectStore::selectedProjectKey, remembered.selectedID);
}

// A replacement runs instead of the controller's own refresh, not besides it. An empty
// std::function throws when called, hence both tests; with neither set, nothing happens.
void DeveloperController::callDeveloperRefresher(const std::function<void()> &replacement, const std::function<void()> &own)
{
    if (replacement)
        replacement();
    else if (own)
        own();
}

void DeveloperController::prepareDeveloperWorkspace()
{
    ensureDeveloperChatSession();
    if (m_developerProjectPath == QDir::homePath() + QStringLiteral("/.openclaw/workspace")) {
        // A visit makes nothing under ~/.openclaw (the tool's folder, perhaps not installed yet):
        // the project points at the folder of its name, made once the user acts on the project.
        const QString target = developerProjectFolderOf(m_developerProjectName);
        // With the folder already there, the sync adopts it: the bare workspace is neither kept as
        // a chosen folder nor moved, so the call ends at the existing target.
        if (QFileInfo(target).isDir())
            syncDeveloperProjectFolder(true);
        else
            setDeveloperProjectPath(target);
    }
    const DeveloperWorkspaceRefreshers &refresh = developerWorkspaceRefreshers;
    callDeveloperRefresher(refresh.chatInfo, [this] { m_models.refreshOpenClawChatInfo(); });
    callDeveloperRefresher(refresh.localModels, [this] { m_localModels.refreshLocalLMStudioModels(); });
    callDeveloperRefresher(refresh.cloudModels, [this] { m_models.refreshOpenRouterModels(); });
    callDeveloperRefresher(refresh.reconcileModel, [this] { m_models.reconcileSelectedChatModelForCurrentMode(); });
    // Runs after the path is settled, since the git script is built from m_developerProjectPath.
    // The sync above may have started a refresh too; refreshes are numbered, so only the later
    // answer is shown.
    callDeveloperRefresher(refresh.gitStatus, [this] { refreshDeveloperGitStatus(); });
}

// Works out the path and creates nothing. A blank name counts as "My App", the same fallback as in
// syncDeveloperProjectFolder, so both arrive at one folder.
QString DeveloperController::developerProjectFolderOf(const QString &projectName)
{
    const QString trimmed = projectName.trimmed();
    return developerProjectsRoot() + QLatin1Char('/')
        + DeveloperProjectNaming::slugifyProjectName(trimmed.isEmpty() ? QStringLiteral("My App") : trimmed);
}

// True means that nothing failed, not that the folder exists: a missing folder outside the
// projects root is left missing and still gives true. False comes only from a failed creation,
// whose error is then in the preview status.
bool DeveloperController::makeDeveloperProjectFolderIfMissing()
{
    const QString folder = m_developerProjectPath;
    if (QFileInfo(folder).isDir() || !developerFolderIsUnder(folder, developerProjectsRoot()))
        return true;
    QString error;
    if (!DeveloperProjectFolder::makeFolder(folder, error)) {
        setDeveloperPreviewStatus(QStringLiteral("Could not prepare project folder: ") + error);
        return false;
    }
    // The project enters the list only once its folder has been made, so a failure leaves no new
    // entry behind.
    rememberDeveloperProject(m_developerProjectName, folder);
    return true;
}

// Tries three outcomes in order: keep a folder chosen elsewhere, move the current project folder
// to the name's folder, or make and use that folder. With moveExistingProject false only the last
// applies, which is how a new app leaves the previous project where it is. On false, the path and
// the list are as they were.
bool DeveloperController::syncDeveloperProjectFolder(bool moveExistingProject)
{
    const QString trimmed = m_developerProjectName.trimmed();
    const QString name = trimmed.isEmpty() ? QStringLiteral("My App") : trimmed;
    const QString slug = DeveloperProjectNaming::slugifyProjectName(name);
    const QString root = developerProjectsRoot();
    const QString target = developerProjectFolderOf(name);
    const QString current = QDir::cleanPath(m_developerProjectPath);
    const bool currentIsUnderRoot = developerFolderIsUnder(current, root);
    // The path is set before the git refresh, which reads it. The name saved is the trimmed one or
    // the fallback; m_developerProjectName itself is not changed.
    const auto succeed = [this](const QString &path, const QString &name, const QString &shownName) {
        setDeveloperProjectPath(path);
        rememberDeveloperProject(name, path);
        setDeveloperPreviewRefreshID(QUuid::createUuid());
        setDeveloperActiveTab(QStringLiteral("preview"));
        setDeveloperPreviewStatus(QStringLiteral("Project folder ready: ") + shownName);
        callDeveloperRefresher(developerWorkspaceRefreshers.gitStatus, [this] { refreshDeveloperGitStatus(); });
        return true;
    };
    const auto fail = [this](const QString &error) {
        setDeveloperPreviewStatus(QStringLiteral("Could not prepare project folder: ") + error);
        return false;
    };

    // A folder the user chose elsewhere is their project: it is never swapped for an empty one
    // under the root. Only the bare default workspace moves on to a folder of its own.
    const bool isDefaultWorkspace = current == QDir::cleanPath(QDir::homePath() + QStringLiteral("/.openclaw/workspace"));
    // The folder must still exist to be kept. If it has gone, the steps below give the project a
    // folder under the root.
    if (moveExistingProject && !currentIsUnderRoot && !isDefaultWorkspace && QFileInfo(current).isDir())
        return succeed(current, name, QFileInfo(current).fileName());

    QString error;
    if (!DeveloperProjectFolder::makeFolder(root, error))
        return fail(error);
    // A move needs a source that exists and a free target. Say the current folder is root/a and
    // the name now gives root/b: with no root/b, a becomes b; if root/b exists, a stays untouched
    // and the project switches to b.
    if (moveExistingProject && currentIsUnderRoot && current != target && QFileInfo::exists(current)
        && !QFileInfo::exists(target)) {
        // The target was free a moment ago, but something may have appeared there since; a move
        // that refuses to replace keeps that from being overwritten.
        if (!platform::FileSystem::moveWithoutReplacing(current, target, &error))
            return fail(error);
        return succeed(target, name, slug);
    }
    if (!DeveloperProjectFolder::makeFolder(target, error))
        return fail(error);
    return succeed(target, name, slug);
}

void DeveloperController::developerNewApp()
{
    m_core.ensureRecordsRestored();
    developerStopPreview();
    const ChatSession session = ChatSession::developerFresh();
    prependChatSession(session);
    setSelectedDeveloperChatSessionID(session.id);

    // The sync takes the name from the member, so the new one has to be in place before the call,
    // and the old one is kept for going back.
    const QString previousName = m_developerProjectName;
    setDeveloperProjectName(DeveloperProjectNaming::nextDeveloperProjectName(developerProjectsRoot(), QStringLiteral("My App")));
    // False keeps the previous project's folder from being moved to the new name.
    if (!syncDeveloperProjectFolder(false)) {
        // The new name has no folder: the current project keeps its name, and no request is
        // prepared that would send the agent into it.
        setDeveloperProjectName(previousName);
        return;
    }
    rememberDeveloperProject(m_developerProjectName, m_developerProjectPath);
    m_chat.setDeveloperInput(QStringLiteral("Create a new web app named ") + m_developerProjectName + QStringLiteral(" in ")
                      + m_developerProjectPath
                      + QStringLiteral(". Set up a minimal runnable project, then tell me how to preview it locally "
                                       "inside Quillmere."));
    m_core.setScreen(Navigation::Screen::Developer);
}

void DeveloperController::openDeveloperProject(const DeveloperProject &project)
{
    developerStopPreview();
    setDeveloperProjectName(project.name);
    setDeveloperProjectPath(project.path);
    setSelectedDeveloperProjectID(project.id);
    platform::Preferences::standard().set(DeveloperProjectStore::selectedProjectKey, project.id);
    // This call sets the selection again, in memory and in the preferences, so the id that stands
    // is the one it gets back from the store.
    rememberDeveloperProject(project.name, project.path);
    setDeveloperPreviewRefreshID(QUuid::createUuid());
    setDeveloperActiveTab(QStringLiteral("preview"));
    setDeveloperPreviewStatus(QStringLiteral("Project opened. Run preview to load it."));
    callDeveloperRefresher(developerWorkspaceRefreshers.gitStatus, [this] { refreshDeveloperGitStatus(); });
}

void DeveloperController::developerChooseFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    // Cleaning also drops a trailing slash, which the name depends on: "/home/me/app/" would give
    // an empty fileName, while "/home/me/app" gives "app".
    const QString path = QDir::cleanPath(folder);
    developerStopPreview();
    setDeveloperProjectPath(path);
    setDeveloperProjectName(QFileInfo(path).fileName());
    rememberDeveloperProject(m_developerProjectName, path);
    setDeveloperPreviewRefreshID(QUuid::createUuid());
    setDeveloperActiveTab(QStringLiteral("preview"));
    setDeveloperPreviewStatus(QStringLiteral("App opened. Run preview to load it."));
    m_chat.setDeveloperInput(QStringLiteral("Use this project folder as context: ") + path
                      + QStringLiteral(". Inspect it and suggest the next development step."));
    callDeveloperRefresher(developerWorkspaceRefreshers.gitStatus, [this] { refreshDeveloperGitStatus(); });
}

// Ends the edit in every case; a blank name or an unknown id just leaves the list unchanged. The
// entry's path is not touched: for the selected project under the projects root, the next run of
// the preview syncs and may move the folder to the new name.
void DeveloperController::commitEditingDeveloperProject()
{
    m_core.ensureRecordsRestored();
    const QString trimmed = m_editingDeveloperProjectName.trimmed();
    if (!m_editingDeveloperProjectID.isEmpty() && !trimmed.isEmpty()) {
        QList<DeveloperProject> projects = m_developerProjects;
        for (DeveloperProject &project : projects) {
            if (project.id != m_editingDeveloperProjectID)
                continue;
            // The limit counts characters as the user sees them, and is applied after trimming, so
            // leading spaces use up none of the 48.
            project.name = platform::UserCharacters::first(trimmed, 48);
            setDeveloperProjects(projects);
            DeveloperProjectStore::persistDeveloperProjects(platform::Preferences::standard(), m_developerProjects);
            // The current project's name is a separate copy and must follow, or the next sync
            // would work from the old name.
            if (project.id == m_selectedDeveloperProjectID)
                setDeveloperProjectName(project.name);
            break;
        }
    }
    setEditingDeveloperProjectID({});
    setEditingDeveloperProjectName({});
}

// An absent icon or colour means "leave as it is", so a caller can change one alone. An unknown id
// returns before anything is saved.
void DeveloperController::updateDeveloperProjectStyle(const QString &projectID, const std::optional<QString> &icon,
                                                     const std::optional<QString> &colorName)
{
    m_core.ensureRecordsRestored();
    QList<DeveloperProject> projects = m_developerProjects;
    const auto found = std::find_if(projects.begin(), projects.end(),
                                    [&projectID](const DeveloperProject &project) { return project.id == projectID; });
    if (found == projects.end())
        return;
    platform::Preferences &preferences = platform::Preferences::standard();
    if (icon) {
        found->icon = *icon;
        setDeveloperProjects(projects);
        DeveloperProjectStore::persistDeveloperProjects(preferences, m_developerProjects);
    }
    if (colorName) {
        found->colorName = *colorName;
        setDeveloperProjects(projects);
        DeveloperProjectStore::persistDeveloperProjects(preferences, m_developerProjects);
    }
}

void DeveloperController::deletePendingDeveloperProject()
{
    m_core.ensureRecordsRestored();
    const QString candidate = m_developerProjectDeleteCandidateID;
    if (candidate.isEmpty())
        return;
    // Several entries may point at one folder, so the candidate's folder key is looked up first
    // and its twins go too. With A and B on one folder and C on another, removing A keeps only C.
    // An empty key matches by id alone, so entries without a key are not swept away together.
    QString key;
    for (const DeveloperProject &project : m_developerProjects)
        if (project.id == candidate) {
            key = project.folderKey();
            break;
        }
    QList<DeveloperProject> kept;
    for (const DeveloperProject &project : m_developerProjects)
        if (project.id != candidate && (key.isEmpty() || project.folderKey() != key))
            kept.append(project);
    platform::Preferences &preferences = platform::Preferences::standard();
    setDeveloperProjects(kept);
    DeveloperProjectStore::persistDeveloperProjects(preferences, m_developerProjects);
    if (candidate == m_selectedDeveloperProjectID) {
        setSelectedDeveloperProjectID({});
        preferences.set(DeveloperProjectStore::selectedProjectKey, QString());
    }
    // The project's name and path stay current even when its entry goes; only the status tells.
    // The temporary project puts the current path through the same folderKey rule as the list
    // entries.
    if (!key.isEmpty() && DeveloperProject{.path = m_developerProjectPath}.folderKey() == key)
        setDeveloperPreviewStatus(QStringLiteral("Project removed from Quillmere list. Files were kept."));
    if (m_editingDeveloperProjectID == candidate) {
        setEditingDeveloperProjectID({});
        setEditingDeveloperProjectName({});
    }
    setDeveloperProjectDeleteCandidateID({});
    setDeveloperProjectDeleteCandidateName({});
}
