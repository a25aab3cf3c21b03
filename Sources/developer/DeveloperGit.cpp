#include "developer/DeveloperGit.h"

#include "developer/DeveloperProjectNaming.h"
#include "platform/ShellQuote.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringTokenizer>

namespace {

constexpr QLatin1String parentRepositoryMarker("__QUILLMERE_PARENT_REPO__");
constexpr QLatin1String noRepositoryMarker("__QUILLMERE_NO_REPO__");
constexpr QLatin1String branchMarker("__BRANCH__");
constexpr QLatin1String remoteMarker("__REMOTE__");
constexpr QLatin1String aheadBehindMarker("__AHEAD_BEHIND__");
constexpr QLatin1String lastCommitMarker("__LAST__");
constexpr QLatin1String changeMarker("__CHANGE__");

// Follows "cd '<project>'". Both roots are compared with links resolved, so a project reached
// through a link is still the top of its own repository.
const QString statusScriptBody = QStringLiteral(
    " 2>/dev/null || exit 2\n"
    "project_root=\"$(pwd -P)\"\n"
    "repo_root=\"$(git rev-parse --show-toplevel 2>/dev/null || true)\"\n"
    "if [ -z \"$repo_root\" ]; then\n"
    "  echo \"__QUILLMERE_NO_REPO__\"\n"
    "  exit 0\n"
    "fi\n"
    "repo_root=\"$(cd \"$repo_root\" 2>/dev/null && pwd -P)\"\n"
    "if [ \"$repo_root\" != \"$project_root\" ]; then\n"
    "  printf \"__QUILLMERE_PARENT_REPO__%s\\n\" \"$repo_root\"\n"
    "  exit 0\n"
    "fi\n"
    "printf \"__BRANCH__%s\\n\" \"$(git branch --show-current 2>/dev/null || git rev-parse --short HEAD 2>/dev/null)\"\n"
    "printf \"__REMOTE__%s\\n\" \"$(git remote get-url origin 2>/dev/null || true)\"\n"
    "printf \"__AHEAD_BEHIND__%s\\n\" \"$(git rev-list --left-right --count @{upstream}...HEAD 2>/dev/null || echo \"0 0\")\"\n"
    "printf \"__LAST__%s\\n\" \"$(git log -1 --pretty=format:'%h %s' 2>/dev/null || true)\"\n"
    "git status --short 2>/dev/null | sed 's/^/__CHANGE__/'");

DeveloperGitStatus notARepository(const QString &message)
{
    DeveloperGitStatus status;
    status.message = message;
    return status;
}

int countOrZero(QStringView piece)
{
    bool ok = false;
    const int value = piece.toInt(&ok, 10);
    return ok ? value : 0;
}

// The text with one trailing "/" and then one trailing ".git" taken off: "owner/owner.github.io.git"
// keeps its ".github".
QString withoutRepositorySuffix(QString text)
{
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (text.endsWith(QLatin1String(".git")))
        text.chop(4);
    return text;
}

} // namespace

QString DeveloperGitStatus::githubURL() const
{
    if (repoSlug.isEmpty())
        return {};
    return QStringLiteral("https://") + DeveloperGit::githubHost + QLatin1Char('/') + repoSlug;
}

QString DeveloperGit::statusScript(const QString &projectPath)
{
    return QStringLiteral("cd ") + platform::shellQuote(projectPath, platform::QuoteStyle::DoubleQuoted)
        + statusScriptBody;
}

DeveloperGitStatus DeveloperGit::parseDeveloperGitStatus(const QString &output)
{
    // The two answers that end the script early stand on a line of their own, before any line of
    // a repository's status; a commit subject or a file name that holds one is only text.
    DeveloperGitStatus status;
    bool sawBranch = false;
    status.changedFiles.reserve(output.count(QLatin1Char('\n')) + 1);
    for (const QStringView line : QStringTokenizer(output, QLatin1Char('\n'))) {
        if (!sawBranch && line.startsWith(parentRepositoryMarker))
            return notARepository(QStringLiteral("The parent workspace repository was ignored. Initialize Git in this "
                                                 "project before connecting GitHub."));
        if (!sawBranch && line.trimmed() == noRepositoryMarker)
            return notARepository(QStringLiteral("No Git repository detected in this project folder."));
        if (line.startsWith(changeMarker)) {
            const QStringView change = line.mid(changeMarker.size()).trimmed();
            if (!change.isEmpty())
                status.changedFiles.append(change.toString());
        } else if (line.startsWith(branchMarker)) {
            status.branch = line.mid(branchMarker.size()).trimmed().toString();
            sawBranch = true;
        } else if (line.startsWith(remoteMarker)) {
            status.remoteURL = withoutUserPart(line.mid(remoteMarker.size()).trimmed().toString());
            status.repoSlug = githubRepoSlug(status.remoteURL);
        } else if (line.startsWith(aheadBehindMarker)) {
            static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
            const QList<QStringView> counts
                = line.mid(aheadBehindMarker.size()).trimmed().split(blanks, Qt::SkipEmptyParts);
            if (counts.size() >= 2) {
                status.behind = countOrZero(counts.at(0));
                status.ahead = countOrZero(counts.at(1));
            }
        } else if (line.startsWith(lastCommitMarker)) {
            status.lastCommit = line.mid(lastCommitMarker.size()).trimmed().toString();
        }
    }
    // Only the script's own answer names a branch: anything else (the folder could not be
    // entered, the command engine refused the command or could not start the shell) says nothing
    // about a repository.
    if (!sawBranch)
        return notARepository(QStringLiteral("No Git repository detected in this project folder."));

    status.isRepository = true;
    const qsizetype changes = status.changedFiles.size();
    if (changes == 0)
        status.message = QStringLiteral("Working tree clean");
    else
        status.message = QString::number(changes) + QStringLiteral(" changed file")
            + (changes == 1 ? QString() : QStringLiteral("s"));
    return status;
}

QString DeveloperGit::githubRepoSlug(const QString &remoteURL)
{
    const QString remote = withoutRepositorySuffix(remoteURL.trimmed());
    for (const QChar separator : {QLatin1Char(':'), QLatin1Char('/')}) {
        const QString hostAndSeparator = githubHost + separator;
        const qsizetype at = remote.indexOf(hostAndSeparator);
        if (at >= 0)
            return remote.mid(at + hostAndSeparator.size());
    }
    return {};
}

QString DeveloperGit::githubRepoName(const QString &name)
{
    const QStringList pieces = withoutRepositorySuffix(name.trimmed()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString last = pieces.isEmpty() ? QString() : pieces.constLast();
    return DeveloperProjectNaming::slugifyProjectName(last.isEmpty() ? QStringLiteral("github-project") : last);
}

QString DeveloperGit::withoutUserPart(const QString &remoteURL)
{
    // scheme://user:password@host/...: everything between "://" and the last "@" before the path.
    static const QRegularExpression userPart(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://)[^/]*@"));
    QString address = remoteURL;
    address.replace(userPart, QStringLiteral("\\1"));
    return address;
}
