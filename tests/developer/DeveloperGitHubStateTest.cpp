// The GitHub actions of the developer workspace with a fake gh whose clones and pushes reach a real
// repository standing in for GitHub, read back with git.
#include "developer/DeveloperWorld.h"
#include "developer/GitWorld.h"
#include "support/ControllerFixture.h"

#include "developer/DeveloperProjectStore.h"

#include <QtCore/QFile>

namespace {

using std::chrono::milliseconds;

QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

FakeWhen callsWith(const char *arguments)
{
    return {.arguments = words(arguments)};
}

const QStringList listArguments =
    words("repo list --limit 50 --json nameWithOwner --jq .[].nameWithOwner");

class DeveloperGitHubState : public ControllerFixture
{
protected:
    DeveloperGitHubState()
    {
        // GitHub's copy of owner/Shop: one commit.
        const QString upstream = home.filePath(QStringLiteral("upstream"));
        GitWorld::makeRepository(upstream);
        GitWorld::git(home.path(), {QStringLiteral("clone"), QStringLiteral("--quiet"), QStringLiteral("--bare"), upstream, remote});
    }

    QString projectsRoot() const { return home.filePath(QStringLiteral(".openclaw/workspace/projects")); }

    // Every value the action status takes from now on.
    void recordActionStatuses(DeveloperController &developer)
    {
        QObject::connect(&developer, &DeveloperController::developerGitActionStatusChanged,
                         [this, &developer] { m_statuses.append(developer.developerGitActionStatus()); });
    }
    const QStringList &actionStatuses() const { return m_statuses; }

    static bool actionDone(DeveloperController &developer)
    {
        return waitUntil([&developer] { return !developer.developerGitActionRunning(); });
    }

    GitWorld git;
    const QString remote = home.filePath(QStringLiteral("github/owner/Shop.git"));
    FakeGitHub gh{remote};

private:
    QStringList m_statuses;
};

TEST_F(DeveloperGitHubState, ConnectingWhenSignedInReloadsTheList)
{
    gh.replies()
        .reply(callsWith("auth status"), {})
        .reply(callsWith("repo list"), {.output = fixture(QStringLiteral("gh/repo-list.txt"))});
    DeveloperWorld world;

    world.developer.developerConnectGitHub();
    EXPECT_EQ(world.developer.developerGitActionStatus(), QStringLiteral("Opening GitHub login..."));
    ASSERT_TRUE(waitUntil([&world] {
        return world.developer.developerGitHubRepoListStatus() == QStringLiteral("4 repositories available.");
    }));
    EXPECT_EQ(world.developer.developerGitActionStatus(), QStringLiteral("GitHub account connected."));
    // A repository whose name holds "error" is still one of them.
    EXPECT_EQ(world.developer.developerGitHubRepos(), (QStringList{QStringLiteral("owner/shop"), QStringLiteral("owner/error-pages"),
                                                          QStringLiteral("owner/owner.github.io"),
                                                          QStringLiteral("someone-else/my.site")}));
    EXPECT_FALSE(world.developer.developerGitHubRepoListLoading());
    EXPECT_EQ(gh.calls(), (QList<QStringList>{words("auth status"), listArguments}));
}

TEST_F(DeveloperGitHubState, TheWebSignInShowsEachLineAsItComes)
{
    gh.replies()
        .reply(callsWith("auth status"), {.exitCode = 1})
        .reply(callsWith("auth login"),
               {.output = fixture(QStringLiteral("gh/auth-login-web.txt")), .linePause = milliseconds(400)})
        .reply(callsWith("repo list"), {.output = fixture(QStringLiteral("gh/repo-list-one.txt"))});
    DeveloperWorld world;
    recordActionStatuses(world.developer);

    world.developer.developerConnectGitHub();
    const QString code = QStringLiteral("! First copy your one-time code: 1A2B-3C4D");
    ASSERT_TRUE(waitUntil([&world, &code] { return world.developer.developerGitActionStatus() == code; }));
    // The user reads the code while the sign-in still waits for it.
    EXPECT_FALSE(actionStatuses().contains(QStringLiteral("GitHub account connected.")));

    ASSERT_TRUE(waitUntil([&world] {
        return world.developer.developerGitHubRepoListStatus() == QStringLiteral("1 repositories available.");
    }));
    EXPECT_EQ(actionStatuses(),
              (QStringList{QStringLiteral("Opening GitHub login..."), code,
                           QStringLiteral("Open this URL to continue in your web browser: https://github.com/login/device"),
                           QStringLiteral("✓ Authentication complete."), QStringLiteral("✓ Logged in as owner"),
                           QStringLiteral("GitHub account connected.")}));
    EXPECT_EQ(world.developer.developerGitHubRepos(), QStringList{QStringLiteral("owner/shop")});
    EXPECT_EQ(gh.calls(), (QList<QStringList>{words("auth status"), words("auth login -h github.com -w"), listArguments}));
}

TEST_F(DeveloperGitHubState, TheListSaysHowManyAndAFailedListKeepsTheOldOne)
{
    gh.replies()
        .reply({.call = 1}, {.output = fixture(QStringLiteral("gh/repo-list-one.txt"))})
        .reply({.call = 2}, {.output = fixture(QStringLiteral("gh/not-logged-in.txt")), .exitCode = 4})
        .reply({.call = 3}, {});
    DeveloperWorld world;
    const auto listed = [&world] {
        world.developer.refreshDeveloperGitHubRepos();
        EXPECT_TRUE(world.developer.developerGitHubRepoListLoading());
        EXPECT_EQ(world.developer.developerGitHubRepoListStatus(), QStringLiteral("Loading GitHub repositories..."));
        // Asked again while it loads: ignored.
        world.developer.refreshDeveloperGitHubRepos();
        EXPECT_TRUE(waitUntil([&world] { return !world.developer.developerGitHubRepoListLoading(); }));
        return world.developer.developerGitHubRepoListStatus();
    };

    EXPECT_EQ(listed(), QStringLiteral("1 repositories available."));
    EXPECT_EQ(listed(), QStringLiteral("Connect GitHub to list repositories."));
    EXPECT_EQ(world.developer.developerGitHubRepos(), QStringList{QStringLiteral("owner/shop")});
    EXPECT_EQ(listed(), QStringLiteral("No GitHub repositories found."));
    EXPECT_EQ(world.developer.developerGitHubRepos(), QStringList());
    EXPECT_EQ(gh.calls(), (QList<QStringList>{listArguments, listArguments, listArguments}));
}

TEST_F(DeveloperGitHubState, RefusedRequestsChangeNothing)
{
    gh.replies().reply({});
    DeveloperWorld world;
    world.developer.setDeveloperProjectPath(home.filePath(QStringLiteral("site")));
    recordActionStatuses(world.developer);

    world.developer.setDeveloperGitRepoInput(QStringLiteral(" \t\n "));
    world.developer.developerCloneGitHubRepo();

    world.developer.setDeveloperGitRepoInput(QStringLiteral("owner/Shop"));
    world.developer.setDeveloperGitActionRunning(true);
    world.developer.developerCloneGitHubRepo();
    world.developer.developerCreateGitHubRepo();

    world.developer.setDeveloperGitHubRepoListLoading(true);
    world.developer.refreshDeveloperGitHubRepos();

    settle();
    EXPECT_EQ(actionStatuses(), QStringList());
    EXPECT_EQ(world.developer.developerGitHubRepoListStatus(), QString());
    EXPECT_TRUE(world.developer.developerGitActionRunning());
    EXPECT_EQ(gh.calls(), QList<QStringList>());
}

TEST_F(DeveloperGitHubState, FailuresShowGhsOwnWordsRedactedOrAFallback)
{
    gh.replies()
        .reply(callsWith("auth status"), {.exitCode = 1})
        .reply(callsWith("auth login"), {.exitCode = 1})
        .reply(callsWith("repo list"), {.exitCode = 1})
        .reply({.call = 4}, {.exitCode = 1}) // the first clone
        .reply(callsWith("repo clone"),
               {.errors = "GraphQL: Could not resolve to a Repository with the name 'owner/nope'. "
                          "(token ghp_abcdefghijklmnopqrstuvwxyz0123)",
                .exitCode = 1})
        .reply(callsWith("repo create"), {.exitCode = 1});
    DeveloperWorld world;
    // A repository with a commit already: the create script itself prints nothing.
    GitWorld::makeRepository(home.filePath(QStringLiteral("site")));
    world.developer.setDeveloperProjectPath(home.filePath(QStringLiteral("site")));

    world.developer.developerConnectGitHub();
    ASSERT_TRUE(waitUntil([&world] {
        return world.developer.developerGitHubRepoListStatus() == QStringLiteral("Connect GitHub to list repositories.");
    }));
    EXPECT_EQ(world.developer.developerGitActionStatus(), QStringLiteral("GitHub connection failed."));

    world.developer.setDeveloperGitRepoInput(QStringLiteral("owner/nope"));
    world.developer.developerCloneGitHubRepo();
    ASSERT_TRUE(actionDone(world.developer));
    EXPECT_EQ(world.developer.developerGitActionStatus(), QStringLiteral("Clone failed. Check GitHub auth."));

    world.developer.developerCloneGitHubRepo();
    ASSERT_TRUE(actionDone(world.developer));
    EXPECT_EQ(world.developer.developerGitActionStatus(),
              QStringLiteral("GraphQL: Could not resolve to a Repository with the name 'owner/nope'. (token <redacted>)"));
    EXPECT_EQ(world.developer.developerGitRepoInput(), QStringLiteral("owner/nope")); // kept for another try

    world.developer.setDeveloperGitNewRepoName(QStringLiteral("site"));
    world.developer.developerCreateGitHubRepo();
    ASSERT_TRUE(actionDone(world.developer));
    EXPECT_EQ(world.developer.developerGitActionStatus(), QStringLiteral("Create repo failed. Check GitHub auth."));
    EXPECT_EQ(world.developer.developerGitNewRepoName(), QStringLiteral("site"));
}

TEST_F(DeveloperGitHubState, ACloneOpensAsTheCurrentProjectInTheFolderGhWasGiven)
{
    gh.replies().reply({});
    DeveloperWorld world;
    world.developer.setDeveloperGitRepoInput(QStringLiteral("  owner/Shop.git "));

    world.developer.developerCloneGitHubRepo();
    EXPECT_TRUE(world.developer.developerGitActionRunning());
    EXPECT_EQ(world.developer.developerGitActionStatus(), QStringLiteral("Cloning repository..."));
    ASSERT_TRUE(actionDone(world.developer));

    EXPECT_EQ(world.developer.developerGitActionStatus(), QStringLiteral("Repository cloned."));
    const QString shop = projectsRoot() + QStringLiteral("/shop");
    EXPECT_EQ(world.developer.developerProjectName(), QStringLiteral("shop"));
    EXPECT_EQ(world.developer.developerProjectPath(), shop);
    ASSERT_FALSE(world.developer.developerProjects().isEmpty());
    EXPECT_EQ(world.developer.developerProjects().constFirst().path, shop);
    EXPECT_EQ(world.developer.selectedDeveloperProjectID(), world.developer.developerProjects().constFirst().id);
    EXPECT_EQ(preferences().get(DeveloperProjectStore::selectedProjectKey), world.developer.selectedDeveloperProjectID());
    EXPECT_EQ(world.developer.developerGitRepoInput(), QString());
    EXPECT_EQ(world.developer.developerActiveTab(), QStringLiteral("github"));

    const QList<FakeCall> calls = gh.replies().calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.constFirst().arguments, words("repo clone owner/Shop.git shop"));
    EXPECT_EQ(calls.constFirst().workingDirectory, projectsRoot());

    // The status is the clone's own, read by git.
    ASSERT_TRUE(waitUntil([&world] { return !world.developer.developerGitIsRefreshing(); }));
    EXPECT_TRUE(world.developer.developerGitStatus().isRepository);
    EXPECT_EQ(world.developer.developerGitStatus().branch, QStringLiteral("main"));
    EXPECT_EQ(world.developer.developerGitStatus().remoteURL, remote);
    EXPECT_EQ(world.developer.developerGitStatus().lastCommit.section(QLatin1Char(' '), 1), QStringLiteral("First commit"));

    // The folder is there now: gh fails with its own words, and nothing changes.
    world.developer.setDeveloperGitRepoInput(QStringLiteral("owner/shop"));
    world.developer.developerCloneGitHubRepo();
    ASSERT_TRUE(actionDone(world.developer));
    EXPECT_EQ(world.developer.developerGitActionStatus(),
              QStringLiteral("fatal: destination path 'shop' already exists and is not an empty directory."));
    EXPECT_EQ(world.developer.developerProjects().size(), 1);
}

TEST_F(DeveloperGitHubState, AQuoteInARepositoryStaysOneShellWord)
{
    gh.replies().reply({.exitCode = 1});
    DeveloperWorld world;
    const QString repository = QStringLiteral("owner/it's'; touch pwned; echo '");
    world.developer.setDeveloperGitRepoInput(repository);

    world.developer.developerCloneGitHubRepo();
    ASSERT_TRUE(actionDone(world.developer));
    ASSERT_EQ(gh.calls().size(), 1);
    EXPECT_EQ(gh.calls().constFirst(),
              (QStringList{QStringLiteral("repo"), QStringLiteral("clone"), repository, QStringLiteral("it-s-touch-pwned-echo")}));
    EXPECT_FALSE(QFile::exists(projectsRoot() + QStringLiteral("/pwned")));
}

TEST_F(DeveloperGitHubState, PublishingCommitsIgnoresSecretsAndPushesToOrigin)
{
    struct Case
    {
        const char *name;
        QString projectFolder;
        QString typedName;
        bool insideWorkspaceRepository;
        QByteArray ownIgnoreList; // empty: none
        QString repository;
    };
    const Case cases[] = {
        {"no repository, no ignore list", QStringLiteral("Bob's café"), QString(), false, {}, QStringLiteral("my-cafe-app")},
        {"inside the workspace repository, with an ignore list", QStringLiteral("shop"), QStringLiteral("  It's Shop "),
         true, ".env\n", QStringLiteral("it-s-shop")},
    };
    const QString workspace = home.filePath(QStringLiteral(".openclaw/workspace"));
    GitWorld::makeRepository(workspace);
    const QString workspaceHead = GitWorld::git(workspace, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    gh.replies().reply({});
    DeveloperWorld world;
    world.developer.setDeveloperProjectName(QStringLiteral("My Café App"));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString project = (c.insideWorkspaceRepository ? workspace + QStringLiteral("/projects/")
                                                             : home.filePath(QStringLiteral("elsewhere/")))
            + c.projectFolder;
        GitWorld::write(project + QStringLiteral("/index.html"), "<h1>Hi</h1>\n");
        GitWorld::write(project + QStringLiteral("/.env"), "API_TOKEN=secret\n");
        GitWorld::write(project + QStringLiteral("/node_modules/left-pad/index.js"), "module.exports = 1;\n");
        if (!c.ownIgnoreList.isEmpty())
            GitWorld::write(project + QStringLiteral("/.gitignore"), c.ownIgnoreList);
        const QString published = home.filePath(QStringLiteral("github/")) + c.repository + QStringLiteral(".git");
        GitWorld::makeBareRepository(published);
        gh.setRemote(published);
        const qsizetype callsBefore = gh.calls().size();

        world.developer.setDeveloperProjectPath(project);
        world.developer.setDeveloperGitNewRepoName(c.typedName);
        world.developer.developerCreateGitHubRepo();
        EXPECT_EQ(world.developer.developerGitActionStatus(), QStringLiteral("Creating GitHub repository..."));
        ASSERT_TRUE(actionDone(world.developer));

        EXPECT_EQ(world.developer.developerGitActionStatus(), QStringLiteral("GitHub repository created and pushed."));
        EXPECT_EQ(world.developer.developerGitNewRepoName(), QString());
        EXPECT_EQ(gh.calls().mid(callsBefore),
                  (QList<QStringList>{QStringList{QStringLiteral("repo"), QStringLiteral("create"), c.repository}
                                      + words("--source . --private --remote origin --push")}));
        EXPECT_EQ(GitWorld::read(project + QStringLiteral("/.gitignore")),
                  c.ownIgnoreList.isEmpty() ? QStringLiteral("node_modules/\ndist/\nbuild/\n.env\n.env.*\n")
                                            : QString::fromUtf8(c.ownIgnoreList));
        // What reached "GitHub": the first commit, without the secrets and, without an ignore
        // list of the project's own, without the dependencies.
        EXPECT_EQ(GitWorld::git(published, {QStringLiteral("log"), QStringLiteral("--format=%s")}),
                  QStringLiteral("Initial Quillmere project"));
        const QStringList files = GitWorld::git(published, {QStringLiteral("ls-tree"), QStringLiteral("-r"),
                                                            QStringLiteral("--name-only"), QStringLiteral("HEAD")})
                                      .split(QLatin1Char('\n'));
        EXPECT_TRUE(files.contains(QStringLiteral("index.html")));
        EXPECT_FALSE(files.contains(QStringLiteral(".env")));
        EXPECT_EQ(files.contains(QStringLiteral("node_modules/left-pad/index.js")), !c.ownIgnoreList.isEmpty());
        EXPECT_EQ(GitWorld::git(project, {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}),
                  published);

        ASSERT_TRUE(waitUntil([&world] { return !world.developer.developerGitIsRefreshing(); }));
        EXPECT_TRUE(world.developer.developerGitStatus().isRepository);
        EXPECT_EQ(world.developer.developerGitStatus().remoteURL, published);
    }
    // The workspace repository around the second project is as it was.
    EXPECT_EQ(GitWorld::git(workspace, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), workspaceHead);
}

} // namespace
