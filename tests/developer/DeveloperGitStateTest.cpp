// The git status refresh of the developer workspace, run on real repositories.
#include "developer/DeveloperWorld.h"
#include "developer/GitWorld.h"
#include "support/ControllerFixture.h"

#include <QtCore/QFile>

namespace {

const QString noRepository = QStringLiteral("No Git repository detected in this project folder.");

class DeveloperGitState : public ControllerFixture
{
protected:
    // A folder whose path has a blank and a quote, as users name them.
    QString folder(const QString &name) const { return home.filePath(QStringLiteral("Bob's projects/") + name); }

    DeveloperGitStatus refreshed(DeveloperController &developer, const QString &path)
    {
        developer.setDeveloperProjectPath(path);
        developer.refreshDeveloperGitStatus();
        EXPECT_TRUE(developer.developerGitIsRefreshing());
        EXPECT_TRUE(waitUntil([&developer] { return !developer.developerGitIsRefreshing(); }));
        return developer.developerGitStatus();
    }

    GitWorld git;
};

TEST_F(DeveloperGitState, AFolderOutsideAnyRepositoryOrInsideAnotherOneIsNoRepository)
{
    DeveloperWorld world;
    EXPECT_EQ(world.developer.developerGitStatus().message, QStringLiteral("GitHub not checked yet"));

    const QString plain = folder(QStringLiteral("plain app"));
    QDir().mkpath(plain);
    DeveloperGitStatus expected;
    expected.message = noRepository;
    EXPECT_EQ(refreshed(world.developer, plain), expected);

    const QString workspace = folder(QStringLiteral("workspace"));
    GitWorld::makeRepository(workspace);
    QDir().mkpath(workspace + QStringLiteral("/site"));
    expected.message = QStringLiteral(
        "The parent workspace repository was ignored. Initialize Git in this project before connecting GitHub.");
    EXPECT_EQ(refreshed(world.developer, workspace + QStringLiteral("/site")), expected);

    expected.message = noRepository;
    EXPECT_EQ(refreshed(world.developer, folder(QStringLiteral("missing"))), expected);
}

TEST_F(DeveloperGitState, OriginOnGitHubWithAnUpstreamTwoBehindAndFiveAhead)
{
    // The upstream is a local bare repository that has two commits the project lacks; the project
    // has five of its own. "origin" names GitHub, and its branch was fetched from the bare one.
    const QString bare = folder(QStringLiteral("shop.git"));
    const QString project = folder(QStringLiteral("shop"));
    const QString other = folder(QStringLiteral("other"));
    GitWorld::makeRepository(project);
    GitWorld::git(folder(QString()), {QStringLiteral("clone"), QStringLiteral("--quiet"), QStringLiteral("--bare"), project, bare});
    GitWorld::git(folder(QString()), {QStringLiteral("clone"), QStringLiteral("--quiet"), bare, other});
    for (const char *subject : {"Upstream change 1", "Upstream change 2"})
        GitWorld::commit(other, QStringLiteral("upstream.txt"), QString::fromLatin1(subject));
    GitWorld::git(other, {QStringLiteral("push"), QStringLiteral("--quiet")});
    for (int change = 1; change <= 5; ++change)
        GitWorld::commit(project, QStringLiteral("local.txt"), QStringLiteral("Local change %1").arg(change));
    GitWorld::git(project, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                            QStringLiteral("git@github.com:owner/shop.git")});
    GitWorld::git(project, {QStringLiteral("fetch"), QStringLiteral("--quiet"), bare,
                            QStringLiteral("main:refs/remotes/origin/main")});
    GitWorld::git(project, {QStringLiteral("branch"), QStringLiteral("--quiet"), QStringLiteral("-u"), QStringLiteral("origin/main")});
    const QString head = GitWorld::git(project, {QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")});

    DeveloperWorld world;
    const struct
    {
        QString remote;
        QString shown;
    } forms[] = {
        {QStringLiteral("git@github.com:owner/shop.git"), QStringLiteral("git@github.com:owner/shop.git")},
        {QStringLiteral("https://github.com/owner/shop.git"), QStringLiteral("https://github.com/owner/shop.git")},
        // A token in the address is never shown, copied or sent with a request.
        {QStringLiteral("https://owner:ghp_abcdefghijklmnopqrstuvwxyz0123@github.com/owner/shop.git"),
         QStringLiteral("https://github.com/owner/shop.git")},
    };
    for (const auto &form : forms) {
        GitWorld::git(project, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), form.remote});
        const DeveloperGitStatus status = refreshed(world.developer, project);
        EXPECT_TRUE(status.isRepository);
        EXPECT_EQ(status.branch, QStringLiteral("main"));
        EXPECT_EQ(status.remoteURL, form.shown);
        EXPECT_EQ(status.repoSlug, QStringLiteral("owner/shop"));
        EXPECT_EQ(status.githubURL(), QStringLiteral("https://github.com/owner/shop"));
        EXPECT_EQ(status.behind, 2);
        EXPECT_EQ(status.ahead, 5);
        EXPECT_EQ(status.lastCommit, head + QStringLiteral(" Local change 5"));
        EXPECT_EQ(status.message, QStringLiteral("Working tree clean"));
    }
}

TEST_F(DeveloperGitState, ChangesADetachedHeadAndAFolderReachedThroughALink)
{
    const QString project = folder(QStringLiteral("site"));
    GitWorld::makeRepository(project);
    GitWorld::write(project + QStringLiteral("/staged.txt"), "new\n");
    GitWorld::git(project, {QStringLiteral("add"), QStringLiteral("staged.txt")});
    GitWorld::write(project + QStringLiteral("/README.md"), "changed\n");
    GitWorld::write(project + QStringLiteral("/notes.txt"), "untracked\n");

    DeveloperWorld world;
    DeveloperGitStatus status = refreshed(world.developer, project);
    EXPECT_TRUE(status.isRepository);
    EXPECT_EQ(status.changedFiles, (QStringList{QStringLiteral("M README.md"), QStringLiteral("A  staged.txt"),
                                                QStringLiteral("?? notes.txt")}));
    EXPECT_EQ(status.message, QStringLiteral("3 changed files"));
    EXPECT_EQ(status.remoteURL, QString());
    EXPECT_EQ(status.repoSlug, QString());
    EXPECT_EQ(status.behind, 0); // no upstream
    EXPECT_EQ(status.lastCommit.section(QLatin1Char(' '), 1), QStringLiteral("First commit"));

    const QString link = folder(QStringLiteral("link to site"));
    ASSERT_TRUE(QFile::link(project, link));
    EXPECT_EQ(refreshed(world.developer, link).changedFiles.size(), 3);

    GitWorld::git(project, {QStringLiteral("checkout"), QStringLiteral("--quiet"), QStringLiteral("--detach")});
    status = refreshed(world.developer, project);
    EXPECT_TRUE(status.isRepository);
    EXPECT_EQ(status.branch, QString());
}

TEST_F(DeveloperGitState, ARefreshTheEngineRefusesIsNoRepository)
{
    // A project under ~/.openclaw names OpenClaw for the selection guard, which refuses while the
    // profile cannot be selected.
    const QString project = home.filePath(QStringLiteral(".openclaw/workspace/projects/app"));
    GitWorld::makeRepository(project);
    DeveloperWorld world;
    EXPECT_TRUE(refreshed(world.developer, project).isRepository);

    environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("not a profile"));
    const DeveloperGitStatus refused = refreshed(world.developer, project);
    EXPECT_FALSE(refused.isRepository);
    EXPECT_EQ(refused.branch, QStringLiteral("No branch"));
    EXPECT_EQ(refused.message, noRepository);
}

TEST_F(DeveloperGitState, OnlyTheLatestRefreshPublishes)
{
    // Project A's git answers slowly; the refresh of B, started after it, answers first.
    const QString a = folder(QStringLiteral("a"));
    QDir().mkpath(a);
    FakeToolFolder fakes;
    fakes.tool(QStringLiteral("git"))
        .reply({.arguments = {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")}},
               {.output = QFile::encodeName(a), .delay = std::chrono::milliseconds(1500)})
        .reply(FakeReply{.output = "main"});
    fakes.putFirstOnPath();

    DeveloperWorld world;
    QList<DeveloperGitStatus> published;
    QObject::connect(&world.developer, &DeveloperController::developerGitStatusChanged,
                     [&] { published.append(world.developer.developerGitStatus()); });
    world.developer.setDeveloperProjectPath(a);
    world.developer.refreshDeveloperGitStatus();
    world.developer.setDeveloperProjectPath(folder(QStringLiteral("b (not made)")));
    world.developer.refreshDeveloperGitStatus();

    ASSERT_TRUE(waitUntil([&world] { return !world.developer.developerGitIsRefreshing(); }));
    settle(); // A's refresh ends too, and its answer arrives
    ASSERT_EQ(fakes.tool(QStringLiteral("git")).calls().size(), 6); // A really ran to its end
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.constFirst().message, noRepository);
    EXPECT_EQ(world.developer.developerGitStatus().message, noRepository);
    EXPECT_FALSE(world.developer.developerGitIsRefreshing());
}

} // namespace
