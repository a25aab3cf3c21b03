#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// GitHub from the developer workspace through GitHub's `gh` tool: the command lines of the
// sign-in, the repository list, a clone and the publishing of a project, and the reading of the
// list. Every repository, path and name goes into a command as one quoted shell word.
class DeveloperGitHub
{
public:
    DeveloperGitHub() = delete;

    // Signs in on the GitHub host in the browser unless already signed in.
    static QString connectCommand();
    // Up to 50 of the user's repositories, one owner/name a line.
    static QString listCommand();
    // Clones `repository` into the folder `folderName` of `projectsRoot`, made when missing.
    static QString cloneCommand(const QString &projectsRoot, const QString &repository, const QString &folderName);
    // Gives the project folder a repository of its own when it is not the top of one, ignores
    // dependencies, build output and .env files unless it has its own ignore list, commits
    // everything when there is no commit yet, and publishes it as the private repository
    // `repositoryName` with the remote "origin".
    static QString createScript(const QString &projectPath, const QString &repositoryName);

    // The repository name for publishing: the typed name, or the project's when none is typed,
    // made a slug.
    static QString newRepositoryName(const QString &typedName, const QString &projectName);

    // The owner/name lines of the list output, in order; gh's own messages are left out.
    static QStringList repositoriesFromList(const QString &output);
    // "<n> repositories available." or, with none, "No GitHub repositories found.".
    static QString repositoryListStatus(qsizetype count);
};
