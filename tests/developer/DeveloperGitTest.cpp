// The git status script, its reader and the names derived from remotes and folders.
#include "developer/DeveloperGit.h"
#include "developer/DeveloperProjectNaming.h"

#include "support/FakeTool.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

QString recorded(const char *name)
{
    QFile file(fixturePath(QStringLiteral("developer-git/") + QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

const QString noRepositoryText = QStringLiteral("No Git repository detected in this project folder.");
const QString parentRepositoryText = QStringLiteral(
    "The parent workspace repository was ignored. Initialize Git in this project before connecting GitHub.");

TEST(DeveloperGitStatusScript, EntersTheQuotedFolderAndPrintsTheMarkedLines)
{
    EXPECT_EQ(DeveloperGit::statusScript(QStringLiteral("/Users/me/Bob's app")),
              QStringLiteral(R"script(cd '/Users/me/Bob'"'"'s app' 2>/dev/null || exit 2
project_root="$(pwd -P)"
repo_root="$(git rev-parse --show-toplevel 2>/dev/null || true)"
if [ -z "$repo_root" ]; then
  echo "__QUILLMERE_NO_REPO__"
  exit 0
fi
repo_root="$(cd "$repo_root" 2>/dev/null && pwd -P)"
if [ "$repo_root" != "$project_root" ]; then
  printf "__QUILLMERE_PARENT_REPO__%s\n" "$repo_root"
  exit 0
fi
printf "__BRANCH__%s\n" "$(git branch --show-current 2>/dev/null || git rev-parse --short HEAD 2>/dev/null)"
printf "__REMOTE__%s\n" "$(git remote get-url origin 2>/dev/null || true)"
printf "__AHEAD_BEHIND__%s\n" "$(git rev-list --left-right --count @{upstream}...HEAD 2>/dev/null || echo "0 0")"
printf "__LAST__%s\n" "$(git log -1 --pretty=format:'%h %s' 2>/dev/null || true)"
git status --short 2>/dev/null | sed 's/^/__CHANGE__/')script"));
}

TEST(DeveloperGitStatusReader, RecordedOutputs)
{
    const DeveloperGitStatus upstream = DeveloperGit::parseDeveloperGitStatus(recorded("upstream-2-behind-5-ahead.txt"));
    EXPECT_TRUE(upstream.isRepository);
    EXPECT_EQ(upstream.branch, QStringLiteral("main"));
    EXPECT_EQ(upstream.remoteURL, QStringLiteral("git@github.com:owner/shop.git"));
    EXPECT_EQ(upstream.repoSlug, QStringLiteral("owner/shop"));
    EXPECT_EQ(upstream.githubURL(), QStringLiteral("https://github.com/owner/shop"));
    EXPECT_EQ(upstream.behind, 2);
    EXPECT_EQ(upstream.ahead, 5);
    EXPECT_EQ(upstream.lastCommit, QStringLiteral("ff8303c Local change 5"));
    // The leading blank of " M" is lost with the trim.
    EXPECT_EQ(upstream.changedFiles, (QStringList{QStringLiteral("M src/app.js"), QStringLiteral("A  staged.txt"),
                                                  QStringLiteral("?? notes.txt")}));
    EXPECT_EQ(upstream.message, QStringLiteral("3 changed files"));

    const DeveloperGitStatus detached = DeveloperGit::parseDeveloperGitStatus(recorded("detached-head.txt"));
    EXPECT_TRUE(detached.isRepository);
    EXPECT_EQ(detached.branch, QString());
    EXPECT_EQ(detached.repoSlug, QStringLiteral("owner/shop"));
    EXPECT_EQ(detached.message, QStringLiteral("Working tree clean"));

    struct NotARepository
    {
        const char *fixture;
        QString message;
    };
    for (const NotARepository &expected : {NotARepository{"no-repository.txt", noRepositoryText},
                                           NotARepository{"parent-repository.txt", parentRepositoryText},
                                           NotARepository{"refused-by-guard.txt", noRepositoryText}}) {
        DeveloperGitStatus status;
        status.message = expected.message;
        EXPECT_EQ(DeveloperGit::parseDeveloperGitStatus(recorded(expected.fixture)), status) << expected.fixture;
    }
}

TEST(DeveloperGitStatusReader, MarkedLines)
{
    struct Case
    {
        const char *name;
        QString output;
        bool isRepository;
        QString branch;
        int behind;
        int ahead;
        QString message;
    };
    const Case cases[] = {
        {"nothing at all", QString(), false, QStringLiteral("No branch"), 0, 0, noRepositoryText},
        {"only blanks", QStringLiteral(" \n\t\n"), false, QStringLiteral("No branch"), 0, 0, noRepositoryText},
        {"the no-repository answer", QStringLiteral("__QUILLMERE_NO_REPO__\n"), false, QStringLiteral("No branch"), 0, 0,
         noRepositoryText},
        {"the parent answer after the login shell's own lines", QStringLiteral("Welcome back\n__QUILLMERE_PARENT_REPO__/w"),
         false, QStringLiteral("No branch"), 0, 0, parentRepositoryText},
        // A commit subject or a file name that holds an answer is only text.
        {"markers inside a repository's lines",
         QStringLiteral("__BRANCH__main\n__LAST__abc1234 Print __QUILLMERE_NO_REPO__ and __QUILLMERE_PARENT_REPO__/x\n"
                        "__CHANGE__?? __QUILLMERE_NO_REPO__\n__QUILLMERE_PARENT_REPO__/late"),
         true, QStringLiteral("main"), 0, 0, QStringLiteral("1 changed file")},
        {"a shell that could not start", QStringLiteral("Failed command: cd '/p'\nNo such file or directory"), false,
         QStringLiteral("No branch"), 0, 0, noRepositoryText},
        {"a marker not at the start of its line", QStringLiteral(" __BRANCH__main"), false, QStringLiteral("No branch"), 0,
         0, noRepositoryText},
        {"no upstream", QStringLiteral("__BRANCH__main\n__AHEAD_BEHIND__0 0"), true, QStringLiteral("main"), 0, 0,
         QStringLiteral("Working tree clean")},
        {"a count that is no number", QStringLiteral("__BRANCH__main\n__AHEAD_BEHIND__x 1"), true, QStringLiteral("main"),
         0, 1, QStringLiteral("Working tree clean")},
        {"one count only", QStringLiteral("__BRANCH__main\n__AHEAD_BEHIND__4"), true, QStringLiteral("main"), 0, 0,
         QStringLiteral("Working tree clean")},
        {"the last marker wins", QStringLiteral("__BRANCH__old\n__AHEAD_BEHIND__1 1\n__BRANCH__ new \n__AHEAD_BEHIND__ 3  4"),
         true, QStringLiteral("new"), 3, 4, QStringLiteral("Working tree clean")},
        {"one changed file", QStringLiteral("__BRANCH__main\n__CHANGE__ M a.js\n__CHANGE__   \n"), true,
         QStringLiteral("main"), 0, 0, QStringLiteral("1 changed file")},
        {"Windows line ends", QStringLiteral("__BRANCH__main\r\n__AHEAD_BEHIND__1\t2\r\n__CHANGE__?? a\r\n__CHANGE__?? b\r\n"),
         true, QStringLiteral("main"), 1, 2, QStringLiteral("2 changed files")},
    };
    for (const Case &c : cases) {
        const DeveloperGitStatus status = DeveloperGit::parseDeveloperGitStatus(c.output);
        EXPECT_EQ(status.isRepository, c.isRepository) << c.name;
        EXPECT_EQ(status.branch, c.branch) << c.name;
        EXPECT_EQ(status.behind, c.behind) << c.name;
        EXPECT_EQ(status.ahead, c.ahead) << c.name;
        EXPECT_EQ(status.message, c.message) << c.name;
    }
}

TEST(DeveloperGitStatusReader, ARemoteIsShownWithoutItsUserPart)
{
    const DeveloperGitStatus status = DeveloperGit::parseDeveloperGitStatus(
        QStringLiteral("__BRANCH__main\n__REMOTE__https://user:ghp_abcdefghijklmnopqrstuvwxyz0123@github.com/owner/app.git"));
    EXPECT_EQ(status.remoteURL, QStringLiteral("https://github.com/owner/app.git"));
    EXPECT_EQ(status.repoSlug, QStringLiteral("owner/app"));

    const struct
    {
        QString remote;
        QString shown;
    } cases[] = {
        {QStringLiteral("https://x-access-token:abc@github.com/owner/app.git"), QStringLiteral("https://github.com/owner/app.git")},
        {QStringLiteral("https://token@github.com/owner/app"), QStringLiteral("https://github.com/owner/app")},
        {QStringLiteral("ssh://git@github.com/owner/app.git"), QStringLiteral("ssh://github.com/owner/app.git")},
        {QStringLiteral("git@github.com:owner/app.git"), QStringLiteral("git@github.com:owner/app.git")},
        {QStringLiteral("https://github.com/owner/a@b"), QStringLiteral("https://github.com/owner/a@b")},
        {QStringLiteral("/srv/git/app.git"), QStringLiteral("/srv/git/app.git")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeveloperGit::withoutUserPart(c.remote), c.shown) << c.remote.toStdString();
}

TEST(DeveloperGitNames, RepositorySlugAndPage)
{
    const struct
    {
        QString remote;
        QString slug;
    } cases[] = {
        {QStringLiteral("git@github.com:owner/shop.git"), QStringLiteral("owner/shop")},
        {QStringLiteral("https://github.com/owner/shop.git"), QStringLiteral("owner/shop")},
        {QStringLiteral("  https://github.com/owner/shop/ \n"), QStringLiteral("owner/shop")},
        {QStringLiteral("https://github.com/owner/shop.git/"), QStringLiteral("owner/shop")},
        {QStringLiteral("https://github.com/owner/shop/tree/main"), QStringLiteral("owner/shop/tree/main")},
        {QStringLiteral("git@github.com:owner/owner.github.io.git"), QStringLiteral("owner/owner.github.io")},
        {QStringLiteral("https://github.com/owner/.github"), QStringLiteral("owner/.github")},
        {QStringLiteral("git@gitlab.com:owner/shop.git"), QString()},
        {QStringLiteral("https://GitHub.com/owner/shop"), QString()}, // literal, case-sensitive
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DeveloperGit::githubRepoSlug(c.remote), c.slug) << c.remote.toStdString();
        DeveloperGitStatus status;
        status.repoSlug = c.slug;
        EXPECT_EQ(status.githubURL(), c.slug.isEmpty() ? QString() : QStringLiteral("https://github.com/") + c.slug);
    }
}

TEST(DeveloperGitNames, FolderSlugAndNewRepositoryName)
{
    const struct
    {
        QString name;
        QString slug;
    } slugs[] = {
        {QStringLiteral("My App 2"), QStringLiteral("my-app-2")},
        {QStringLiteral("  Hello, World!  "), QStringLiteral("hello-world")},
        {QStringLiteral("snake_case"), QStringLiteral("snake_case")},
        {QStringLiteral("!!!"), QStringLiteral("my-app")},
        {QString(), QStringLiteral("my-app")},
        {QStringLiteral("My Café App"), QStringLiteral("my-cafe-app")},
        {QString::fromUtf16(u"Cafe\u0301 Cre\u0300me"), QStringLiteral("cafe-creme")}, // combining accents
        {QStringLiteral("--a---b--"), QStringLiteral("a-b")},
        {QStringLiteral("ÉCOLE Ünïcode"), QStringLiteral("ecole-unicode")},
        {QStringLiteral("Straße"), QStringLiteral("straße")},
        // Spacing marks are part of the letters of many scripts, and other scripts stay.
        {QStringLiteral("किताब ऐप"), QStringLiteral("किताब-ऐप")},
        {QStringLiteral("東京 カメラ"), QStringLiteral("東京-カメラ")},
        {QStringLiteral("한국어 앱"), QStringLiteral("한국어-앱")},
        {QStringLiteral("Ⅻ ²"), QStringLiteral("ⅻ-²")},
        {QStringLiteral("emoji 🚀 app"), QStringLiteral("emoji-app")},
    };
    for (const auto &c : slugs)
        EXPECT_EQ(DeveloperProjectNaming::slugifyProjectName(c.name), c.slug) << c.name.toStdString();

    const struct
    {
        QString name;
        QString repository;
    } names[] = {
        {QStringLiteral("My Café App"), QStringLiteral("my-cafe-app")},
        {QStringLiteral("owner/Shop.git"), QStringLiteral("shop")},
        {QStringLiteral("https://github.com/owner/Shop.git/"), QStringLiteral("shop")},
        {QStringLiteral("owner/my.site"), QStringLiteral("my-site")},
        {QStringLiteral("owner/owner.github.io.git"), QStringLiteral("owner-github-io")},
        {QStringLiteral(".github"), QStringLiteral("github")},
        {QStringLiteral("owner/.github"), QStringLiteral("github")},
        {QStringLiteral("***"), QStringLiteral("my-app")},
        {QString(), QStringLiteral("github-project")},
        {QStringLiteral(" / "), QStringLiteral("github-project")},
        {QStringLiteral(".git"), QStringLiteral("github-project")},
    };
    for (const auto &c : names)
        EXPECT_EQ(DeveloperGit::githubRepoName(c.name), c.repository) << c.name.toStdString();
}

} // namespace
