#pragma once

#include "developer/DeveloperGitStatus.h"

#include <QtCore/QLatin1String>
#include <QtCore/QString>

// Reading the git state of a project folder: the one script that gathers it, the reader of its
// marked lines, and the GitHub names derived from a remote or a folder. Pure functions.
class DeveloperGit
{
public:
    DeveloperGit() = delete;

    // The GitHub service's host, for remotes, repository pages and the sign-in.
    static constexpr QLatin1String githubHost{"github.com"};

    // One login-shell script that enters the folder and prints the marked lines: nothing (exit 2)
    // when the folder cannot be entered, a marker when it is in no work tree or inside another
    // one's, otherwise branch, remote, behind and ahead, last commit and one line per change.
    static QString statusScript(const QString &projectPath);

    // The script's output read back. Output without a branch line (nothing at all, or the
    // command engine's refusal) reads as no repository.
    static DeveloperGitStatus parseDeveloperGitStatus(const QString &output);

    // owner/name of a remote on the GitHub host, in its SSH or https form; empty elsewhere.
    static QString githubRepoSlug(const QString &remoteURL);
    // A name for a new GitHub repository from a folder, project or repository name.
    static QString githubRepoName(const QString &name);
    // A remote address as it may be shown: a URL without the user and password before its host.
    static QString withoutUserPart(const QString &remoteURL);
};
