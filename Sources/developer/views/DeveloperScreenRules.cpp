/*
 * Turns state passed in by the caller (a Git status, a tab id, a message role, typed text) into
 * the words, icon names, colour roles and yes/no answers that the developer screen shows. Nothing
 * is remembered between calls, so they can come in any order. Ids, symbols and roles are matched
 * exactly, case included, and an unmatched one falls through to the last return of its function. A
 * few functions lean on another: tabContent asks developerSecondaryTabIsActive, and
 * openGitHubCommand takes its default opener from systemOpener.
 */
#include "developer/views/DeveloperScreenRules.h"

#include "engine/SecretRedactor.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"

using namespace Qt::StringLiterals;

QList<DeveloperScreenRules::StatusItem> DeveloperScreenRules::statusItems(const QString &projectName,
                                                                          const DeveloperGitStatus &git, bool previewRunning)
{
    const bool repository = git.isRepository;
    // An empty change list alone is not enough: without the repository test, a folder outside Git
    // could show the green check beside "Not tracked".
    const bool clean = repository && git.changedFiles.isEmpty();
    // A repository with no branch name still reads "Repository" and keeps its green tint, which
    // depends on isRepository alone.
    const QString sourceControl = !repository ? u"Connect GitHub"_s : git.branch.isEmpty() ? u"Repository"_s : git.branch;
    // There is no singular: one change reads "1 files" like any other count.
    const QString changes = !repository ? u"Not tracked"_s
                            : clean     ? u"Clean"_s
                                        : QString::number(git.changedFiles.size()) + u" files"_s;
    return {
        {u"Workspace"_s, projectName, u"folder.fill"_s, u"accent"_s},
        {u"Source control"_s, sourceControl, u"arrow.triangle.branch"_s, repository ? u"green"_s : u"orange"_s},
        {u"Changes"_s, changes, clean ? u"checkmark.circle.fill"_s : u"circle.dashed"_s, clean ? u"green"_s : u"orange"_s},
        {u"Preview"_s, previewRunning ? u"Running"_s : u"Stopped"_s,
         previewRunning ? u"play.circle.fill"_s : u"stop.circle"_s, previewRunning ? u"green"_s : u"muted"_s},
    };
}

bool DeveloperScreenRules::developerSecondaryTabIsActive(const QString &tab)
{
    return tab == "database"_L1 || tab == "deploy"_L1 || tab == "logs"_L1;
}

QString DeveloperScreenRules::tabContent(const QString &tab)
{
    // A known id comes back unchanged, so "logs" stays "logs", while "Logs" or an empty id ends up
    // as "preview".
    if (tab == "files"_L1 || tab == "github"_L1 || developerSecondaryTabIsActive(tab))
        return tab;
    return u"preview"_s;
}

QString DeveloperScreenRules::trailingControls(const QString &tab)
{
    return tab == "preview"_L1 || tab == "github"_L1 ? tab : QString();
}

QString DeveloperScreenRules::iconButtonTooltip(const QString &symbol)
{
    if (symbol == "paperclip"_L1)
        return u"Attach file"_s;
    if (symbol == "clipboard"_L1)
        return u"Paste image"_s;
    if (symbol == "terminal"_L1)
        return u"Prepare project checks"_s;
    if (symbol == "photo"_L1)
        return u"Attach image"_s;
    // An unlisted symbol serves as its own tooltip, so a new icon button shows its raw symbol name
    // until it gets a case here.
    return symbol;
}

bool DeveloperScreenRules::sendEnabled(bool sending, const QString &input, const QString &imagePath)
{
    // While sending is true the control stays enabled even with an empty composer.
    return sending || !input.isEmpty() || !imagePath.isEmpty();
}

QString DeveloperScreenRules::sendTooltip(const QString &selectedModel, const QString &configuredLabel)
{
    return u"Send with "_s + (selectedModel.isEmpty() ? configuredLabel : selectedModel);
}

bool DeveloperScreenRules::showsImage(const QString &imagePath)
{
    // Trimmed here but not in sendEnabled: a path of two spaces enables Send yet shows no image.
    return !imagePath.trimmed().isEmpty();
}

bool DeveloperScreenRules::statusIsIdle(const QString &chatStatus)
{
    // The comparison is exact, so this literal must change together with the status text it is
    // compared with.
    return chatStatus == "Ready"_L1;
}

DeveloperScreenRules::BubbleStyle DeveloperScreenRules::bubbleStyle(const QString &role)
{
    if (role == "user"_L1)
        return {u"user"_s, u"You"_s, u"accent"_s};
    if (role == "error"_L1)
        return {u"error"_s, u"Error"_s, u"red"_s};
    // Any role other than "user" and "error", an empty one included, is styled as the agent.
    return {u"agent"_s, u"OpenClaw"_s, u"muted"_s};
}

QString DeveloperScreenRules::bubbleModelName(const QString &role, const QString &modelName)
{
    return role == "user"_L1 ? QString() : modelName.trimmed();
}

QString DeveloperScreenRules::bubbleText(const QString &role, const QString &text)
{
    // Error messages and unknown roles are redacted too; only the exact role "user" skips it.
    return role == "user"_L1 ? text : SecretRedactor::redactConfigText(text);
}

QString DeveloperScreenRules::gitSubtitle(const DeveloperGitStatus &git)
{
    if (!git.isRepository)
        return u"Connect GitHub, clone a repository, or create one for this workspace."_s;
    // The result is empty when the repository has neither a slug nor a remote URL.
    return git.repoSlug.isEmpty() ? git.remoteURL : git.repoSlug;
}

bool DeveloperScreenRules::cloneEnabled(bool actionRunning, const QString &repoInput)
{
    return !actionRunning && !repoInput.trimmed().isEmpty();
}

bool DeveloperScreenRules::actionStatusFailed(const QString &status)
{
    // The word may stand anywhere and in any case, so a failure message must contain it to be
    // shown as one.
    return status.contains("failed"_L1, Qt::CaseInsensitive);
}

QString DeveloperScreenRules::syncText(int ahead, int behind)
{
    // Zeros are kept: 2 ahead and 0 behind gives "↑2 ↓0".
    return u"\u2191"_s + QString::number(ahead) + u" \u2193"_s + QString::number(behind);
}

QStringList DeveloperScreenRules::shownChangedFiles(const QStringList &changedFiles)
{
    // mid() stops at the end of the list: 3 files give 3, and 40 give the first 16, while
    // statusItems still counts all 40.
    return changedFiles.mid(0, shownChanges);
}

QString DeveloperScreenRules::openGitHubCommand(const QString &githubURL, const QString &opener)
{
    // Only the address is quoted here. The opener goes in as it is, so it must already be fit for
    // the shell; quoting it again would wrap systemOpener's own quotes.
    return opener + u' ' + platform::shellQuote(githubURL, platform::QuoteStyle::DoubleQuoted);
}

QString DeveloperScreenRules::systemOpener()
{
#if defined(Q_OS_MACOS)
    return u"open"_s;
#else
    return platform::shellQuote(platform::ToolPaths::path(platform::Tool::Open), platform::QuoteStyle::DoubleQuoted);
#endif
}

QString DeveloperScreenRules::detectedText(const QStringList &labels)
{
    return labels.isEmpty() ? u"No database framework detected yet."_s : labels.join(u" \u00b7 "_s);
}

QString DeveloperScreenRules::logsCommands(const QString &projectPath)
{
    // The path stands as stored: the block is read by the user, not run.
    return u"cd "_s + projectPath + u"\nnpm run dev\nnpm run build\nnpm test"_s;
}

bool DeveloperScreenRules::projectRowSelected(const QString &id, const QString &path, const QString &selectedID,
                                              const QString &currentPath)
{
    // Paths are compared as text, so two spellings of one folder do not match.
    return id == selectedID || path == currentPath;
}

QUrl DeveloperScreenRules::fileUrl(const QString &path)
{
    // fromLocalFile escapes characters such as `#` and `?`, which would otherwise be read as a
    // fragment or a query.
    return QUrl::fromLocalFile(path);
}

QString DeveloperScreenRules::projectChecksRequest(const QString &projectPath)
{
    return u"Run the project checks for "_s + projectPath + u" and summarize failures with fixes."_s;
}

QString DeveloperScreenRules::preparedRequest(const QString &kind)
{
    if (kind == "gitSetup"_L1)
        return u"Set up Git for this project and explain how to connect it to a GitHub repository safely."_s;
    if (kind == "gitReview"_L1)
        return u"Review the current Git changes in this project. Explain what changed, risks, and what should be tested before committing."_s;
    if (kind == "database"_L1)
        return u"Inspect database/storage needs for this project and propose the simplest local setup."_s;
    if (kind == "deploy"_L1)
        return u"Prepare this project for deployment. Identify the platform, build command, output directory, and missing environment variables."_s;
    if (kind == "logs"_L1)
        return u"Check recent project logs and summarize the actionable errors."_s;
    // An unknown kind gives an empty request. The kinds are not the same set as the tab ids:
    // "github" is a tab, but its panel's requests are "gitSetup" and "gitReview".
    return {};
}
