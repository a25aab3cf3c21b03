// The gh command lines, exactly as sent, and the reading of the repository list.
#include "developer/DeveloperGitHub.h"

#include <gtest/gtest.h>

namespace {

TEST(DeveloperGitHubCommands, CommandLinesQuoteEveryPathRepositoryAndName)
{
    EXPECT_EQ(DeveloperGitHub::connectCommand(),
              QStringLiteral("gh auth status >/dev/null 2>&1 || gh auth login -h github.com -w 2>&1"));
    EXPECT_EQ(DeveloperGitHub::listCommand(),
              QStringLiteral("gh repo list --limit 50 --json nameWithOwner --jq '.[].nameWithOwner' 2>&1"));
    EXPECT_EQ(DeveloperGitHub::cloneCommand(QStringLiteral("/Users/bob's mac/.openclaw/workspace/projects"),
                                            QStringLiteral("owner/it's"), QStringLiteral("it-s")),
              QStringLiteral("mkdir -p '/Users/bob'\"'\"'s mac/.openclaw/workspace/projects' && cd "
                             "'/Users/bob'\"'\"'s mac/.openclaw/workspace/projects' && gh repo clone "
                             "'owner/it'\"'\"'s' 'it-s' 2>&1"));
    EXPECT_EQ(DeveloperGitHub::createScript(QStringLiteral("/p/Bob's app"), QStringLiteral("bob-s-app")),
              QStringLiteral(R"script(cd '/p/Bob'"'"'s app' 2>&1 || exit 2
project_root="$(pwd -P)"
repo_root="$(git rev-parse --show-toplevel 2>/dev/null || true)"
if [ -n "$repo_root" ]; then repo_root="$(cd "$repo_root" 2>/dev/null && pwd -P)"; fi
if [ "$repo_root" != "$project_root" ]; then git init .; fi
if [ ! -e .gitignore ]; then printf '%s\n' 'node_modules/' 'dist/' 'build/' '.env' '.env.*' > .gitignore; fi
git add -A
if ! git rev-parse --verify HEAD >/dev/null 2>&1; then git commit -m 'Initial Quillmere project' || true; fi
gh repo create 'bob-s-app' --source . --private --remote origin --push 2>&1)script"));
}

TEST(DeveloperGitHubCommands, TheNewRepositoryIsNamedByTheTypedNameOrTheProjects)
{
    EXPECT_EQ(DeveloperGitHub::newRepositoryName(QString(), QStringLiteral("My Café App")), QStringLiteral("my-cafe-app"));
    EXPECT_EQ(DeveloperGitHub::newRepositoryName(QStringLiteral(" \t"), QStringLiteral("My Café App")),
              QStringLiteral("my-cafe-app"));
    EXPECT_EQ(DeveloperGitHub::newRepositoryName(QStringLiteral(" Shop.git "), QStringLiteral("My App")),
              QStringLiteral("shop-git"));
    EXPECT_EQ(DeveloperGitHub::newRepositoryName(QStringLiteral("?!"), QStringLiteral("My App")), QStringLiteral("my-app"));
}

TEST(DeveloperGitHubCommands, TheListKeepsOwnerAndNameLinesOnly)
{
    const QString output = QStringLiteral("owner/shop\n"
                                          "  owner/error-pages  \r\n"
                                          "\n"
                                          "owner/owner.github.io\n"
                                          "To get started with GitHub CLI, please run:  gh auth login\n"
                                          "warning: something/odd happened\n"
                                          "a/b/c\n"
                                          "/name\n"
                                          "owner/\n"
                                          "error\n"
                                          "someone-else/my.site");
    EXPECT_EQ(DeveloperGitHub::repositoriesFromList(output),
              (QStringList{QStringLiteral("owner/shop"), QStringLiteral("owner/error-pages"),
                           QStringLiteral("owner/owner.github.io"), QStringLiteral("someone-else/my.site")}));
    EXPECT_EQ(DeveloperGitHub::repositoriesFromList(QString()), QStringList());
    EXPECT_EQ(DeveloperGitHub::repositoryListStatus(0), QStringLiteral("No GitHub repositories found."));
    EXPECT_EQ(DeveloperGitHub::repositoryListStatus(1), QStringLiteral("1 repositories available."));
    EXPECT_EQ(DeveloperGitHub::repositoryListStatus(50), QStringLiteral("50 repositories available."));
}

} // namespace
