/*
 * Builds shell text for GitHub's `gh` tool and reads its repository list back; nothing here runs a
 * command. Paths and names from the caller pass through one quoting helper before they join the
 * fixed text, and stderr is folded into stdout so that gh's messages travel with the output. The
 * list command and the list reader form a pair: one asks for a single owner/name a line, the other
 * keeps just the lines of that shape.
 */
#include "developer/DeveloperGitHub.h"

#include "developer/DeveloperGit.h"
#include "developer/DeveloperProjectNaming.h"
#include "platform/ShellQuote.h"

#include <algorithm>

namespace {

QString quoted(const QString &word)
{
    return platform::shellQuote(word, platform::QuoteStyle::DoubleQuoted);
}

// A publish without an ignore list of the project's own would send installed dependencies, build
// output and secrets in .env files to GitHub.
const QString defaultIgnoreList = QStringLiteral(
    "if [ ! -e .gitignore ]; then printf '%s\\n' 'node_modules/' 'dist/' 'build/' '.env' '.env.*' > .gitignore; fi\n");

} // namespace

QString DeveloperGitHub::connectCommand()
{
    // The status check is silenced, so a user who is signed in sees no output, and the login runs
    // just when that check fails.
    return QStringLiteral("gh auth status >/dev/null 2>&1 || gh auth login -h ") + DeveloperGit::githubHost
        + QStringLiteral(" -w 2>&1");
}

QString DeveloperGitHub::listCommand()
{
    return QStringLiteral("gh repo list --limit 50 --json nameWithOwner --jq '.[].nameWithOwner' 2>&1");
}

QString DeveloperGitHub::cloneCommand(const QString &projectsRoot, const QString &repository, const QString &folderName)
{
    const QString root = quoted(projectsRoot);
    return QStringLiteral("mkdir -p ") + root + QStringLiteral(" && cd ") + root + QStringLiteral(" && gh repo clone ")
        + quoted(repository) + QLatin1Char(' ') + quoted(folderName) + QStringLiteral(" 2>&1");
}

QString DeveloperGitHub::createScript(const QString &projectPath, const QString &repositoryName)
{
    // Leaving with 2 keeps git from acting in the wrong folder. Both roots are physical paths, so
    // a symbolic link does not make them differ; for /work/app inside a repository at /work they
    // do differ, and the folder gets its own. The ignore list must come before `git add -A`.
    return QStringLiteral("cd ") + quoted(projectPath) + QStringLiteral(" 2>&1 || exit 2\n")
        + QStringLiteral("project_root=\"$(pwd -P)\"\n"
                         "repo_root=\"$(git rev-parse --show-toplevel 2>/dev/null || true)\"\n"
                         "if [ -n \"$repo_root\" ]; then repo_root=\"$(cd \"$repo_root\" 2>/dev/null && pwd -P)\"; fi\n"
                         "if [ \"$repo_root\" != \"$project_root\" ]; then git init .; fi\n")
        + defaultIgnoreList
        + QStringLiteral("git add -A\n"
                         "if ! git rev-parse --verify HEAD >/dev/null 2>&1; then git commit -m 'Initial Quillmere "
                         "project' || true; fi\n"
                         "gh repo create ")
        + quoted(repositoryName) + QStringLiteral(" --source . --private --remote origin --push 2>&1");
}

QString DeveloperGitHub::newRepositoryName(const QString &typedName, const QString &projectName)
{
    const QString typed = typedName.trimmed();
    return DeveloperProjectNaming::slugifyProjectName(typed.isEmpty() ? projectName : typed);
}

QStringList DeveloperGitHub::repositoriesFromList(const QString &output)
{
    QStringList repositories;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QString entry = line.trimmed();
        const qsizetype slash = entry.indexOf(QLatin1Char('/'));
        // "owner/name" passes; "/name", "owner/" and "a/b/c" do not.
        const bool ownerAndName = slash > 0 && slash < entry.size() - 1 && entry.count(QLatin1Char('/')) == 1;
        // A sentence from gh may hold exactly one slash, so blanks rule it out.
        const bool hasBlank = std::any_of(entry.cbegin(), entry.cend(), [](QChar c) { return c.isSpace(); });
        if (ownerAndName && !hasBlank)
            repositories.append(entry);
    }
    return repositories;
}

QString DeveloperGitHub::repositoryListStatus(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("No GitHub repositories found.");
    return QString::number(count) + QStringLiteral(" repositories available.");
}
