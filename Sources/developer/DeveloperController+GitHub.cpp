#include "developer/DeveloperController.h"

#include "developer/DeveloperCommand.h"
#include "developer/DeveloperGit.h"
#include "developer/DeveloperGitHub.h"
#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>

// GitHub through `gh`: sign-in, the repository list, cloning a repository as a new project and
// publishing the current one. Each action reads what it needs and sets its busy flag here, runs
// one command on a worker and publishes its answer back here. A request refused by a busy flag or
// a blank input changes nothing.

namespace {

QFuture<ShellResult> startDeveloperCommand(const QString &command, const InstallerEngine::Progress &progress = {})
{
    return WorkerCall::start(*QThreadPool::globalInstance(),
                             [command, progress] { return DeveloperCommand::run(command, progress); });
}

} // namespace

void DeveloperController::developerConnectGitHub()
{
    setDeveloperGitActionStatus(QStringLiteral("Opening GitHub login..."));
    // The web sign-in prints a one-time code to type in the browser and then waits for it: each
    // line shows as it comes, not when the sign-in is over.
    const auto showLine = WorkerCall::reporter<QString>(this, [this](const QString &line) {
        setDeveloperGitActionStatus(line);
    });
    const QFuture<ShellResult> connected = startDeveloperCommand(DeveloperGitHub::connectCommand(), showLine);
    WorkerCall::whenAnswered(this, connected, [this](const ShellResult &result) {
        setDeveloperGitActionStatus(result.exitCode == 0
                                        ? QStringLiteral("GitHub account connected.")
                                        : DeveloperCommand::statusText(result.output,
                                                                       QStringLiteral("GitHub connection failed.")));
        refreshDeveloperGitHubRepos();
    });
}

void DeveloperController::refreshDeveloperGitHubRepos()
{
    if (m_developerGitHubRepoListLoading)
        return;
    setDeveloperGitHubRepoListLoading(true);
    setDeveloperGitHubRepoListStatus(QStringLiteral("Loading GitHub repositories..."));
    const QFuture<ShellResult> listed = startDeveloperCommand(DeveloperGitHub::listCommand());
    WorkerCall::whenAnswered(this, listed, [this](const ShellResult &result) {
        setDeveloperGitHubRepoListLoading(false);
        if (result.exitCode != 0) {
            // The list on screen stays as it was.
            setDeveloperGitHubRepoListStatus(QStringLiteral("Connect GitHub to list repositories."));
            return;
        }
        setDeveloperGitHubRepos(DeveloperGitHub::repositoriesFromList(result.output));
        setDeveloperGitHubRepoListStatus(DeveloperGitHub::repositoryListStatus(m_developerGitHubRepos.size()));
    });
}

void DeveloperController::developerCloneGitHubRepo()
{
    const QString repository = m_developerGitRepoInput.trimmed();
    if (repository.isEmpty() || m_developerGitActionRunning)
        return;
    setDeveloperGitActionRunning(true);
    setDeveloperGitActionStatus(QStringLiteral("Cloning repository..."));
    // gh is told the folder, so the project opened afterwards is the one it made, whatever the
    // letter case or punctuation of the repository's own name.
    const QString root = developerProjectsRoot();
    const QString name = DeveloperGit::githubRepoName(repository);
    const QFuture<ShellResult> cloned = startDeveloperCommand(DeveloperGitHub::cloneCommand(root, repository, name));
    WorkerCall::whenAnswered(this, cloned, [this, root, name](const ShellResult &result) {
        setDeveloperGitActionRunning(false);
        if (result.exitCode != 0) {
            setDeveloperGitActionStatus(
                DeveloperCommand::statusText(result.output, QStringLiteral("Clone failed. Check GitHub auth.")));
            return;
        }
        const QString path = root + QLatin1Char('/') + name;
        setDeveloperProjectName(name);
        setDeveloperProjectPath(path);
        rememberDeveloperProject(name, path);
        setDeveloperGitRepoInput(QString());
        setDeveloperGitActionStatus(QStringLiteral("Repository cloned."));
        setDeveloperActiveTab(QStringLiteral("github"));
        refreshDeveloperGitStatus();
    });
}

void DeveloperController::developerCreateGitHubRepo()
{
    if (m_developerGitActionRunning)
        return;
    setDeveloperGitActionRunning(true);
    setDeveloperGitActionStatus(QStringLiteral("Creating GitHub repository..."));
    const QString script = DeveloperGitHub::createScript(
        m_developerProjectPath, DeveloperGitHub::newRepositoryName(m_developerGitNewRepoName, m_developerProjectName));
    const QFuture<ShellResult> created = startDeveloperCommand(script);
    WorkerCall::whenAnswered(this, created, [this](const ShellResult &result) {
        setDeveloperGitActionRunning(false);
        if (result.exitCode != 0) {
            setDeveloperGitActionStatus(
                DeveloperCommand::statusText(result.output, QStringLiteral("Create repo failed. Check GitHub auth.")));
            return;
        }
        setDeveloperGitNewRepoName(QString());
        setDeveloperGitActionStatus(QStringLiteral("GitHub repository created and pushed."));
        refreshDeveloperGitStatus();
    });
}
