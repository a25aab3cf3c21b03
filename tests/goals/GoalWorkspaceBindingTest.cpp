/*
 * Checks which folder an agent works in, given its id, the configuration, the environment and the
 * home. The first two tests hand `resolve` its whole input as arguments, while the third goes
 * through `runtimeBinding`, which finds the state folder and reads the configuration from disk.
 * Expected paths start from a temporary home, and the last two tests measure from its canonical
 * path because the temporary folder may itself be reached through a link.
 */
#include "goals/GoalWorkspaceBinding.h"

#include "support/JsonText.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

// An agent's own workspace wins over the one in `defaults`, and a blank one counts as unset. Ids
// match whatever their case, and a `list` element displaces the entry with the same id: `WRITER`
// over `Writer` gives `/from-list`.
TEST(GoalWorkspaceBinding, findsTheWorkspaceWhereOpenClawPutsIt)
{
    TemporaryHome home;
    const QString state = home.filePath(QStringLiteral(".openclaw"));
    // A relative workspace is joined to this folder, not to the home or the state folder.
    const QString cwd = home.filePath(QStringLiteral("cwd"));
    // Also passed to rows whose agent is not the default; their expected paths show that it is
    // ignored there.
    const platform::Environment withOverride{{QStringLiteral("OPENCLAW_WORKSPACE_DIR"), QStringLiteral("~/override")}};
    struct Case
    {
        const char *name;
        const char *agent;
        const char *config;
        platform::Environment environment;
        QString workspace;
    };
    // The default agent takes the configured root itself and another agent a folder below it: from
    // `~/agents`, `main` gets `agents` and `Writer` gets `agents/writer`. With no root they get
    // `workspace` and `workspace-writer` in the state folder. So the expected path reveals who
    // counts as the default: two marks leave `main` at `workspace-main`, as does a malformed
    // `entries` or `list`, but `agents` of the wrong type reads as no configuration.
    const Case cases[] = {
        {"empty configuration, main in any case", "MAIN", "{}", {}, state + QStringLiteral("/workspace")},
        {"empty configuration, main with the override", "main", "{}", withOverride, home.filePath(QStringLiteral("override"))},
        {"empty configuration, another agent", "Writer", "{}", withOverride, state + QStringLiteral("/workspace-writer")},
        {"defaults root for another agent", "Writer", R"({"agents":{"defaults":{"workspace":" ~/agents "}}})", {},
         home.filePath(QStringLiteral("agents/writer"))},
        {"defaults root for the default agent", "main", R"({"agents":{"defaults":{"workspace":"~/agents"}}})", {},
         home.filePath(QStringLiteral("agents"))},
        {"a relative workspace of the agent's own", "writer",
         R"({"agents":{"entries":{"writer":{"workspace":"rel/dir"}},"defaults":{"workspace":"/ignored"}}})", {},
         cwd + QStringLiteral("/rel/dir")},
        {"two marked defaults make none", "main",
         R"({"agents":{"entries":{"main":{"default":true},"writer":{"default":true}}}})", withOverride,
         state + QStringLiteral("/workspace-main")},
        {"an explicit ownership ignores the mark", "writer",
         R"({"agents":{"ownership":"explicit","entries":{"main":{},"writer":{"default":true}}}})", withOverride,
         state + QStringLiteral("/workspace-writer")},
        {"one marked default among several", "writer",
         R"({"agents":{"entries":{"main":{},"writer":{"default":true}}}})", withOverride, home.filePath(QStringLiteral("override"))},
        {"a single entry is the default", "helper", R"({"agents":{"entries":{"helper":{}}}})", {},
         state + QStringLiteral("/workspace")},
        {"a list element replaces an entry differing in case", "writer",
         R"({"agents":{"entries":{"Writer":{"workspace":"/from-entries"}},"list":[{"id":"WRITER","workspace":"/from-list"}]}})",
         {}, QStringLiteral("/from-list")},
        {"a blank workspace falls through", "writer",
         R"({"agents":{"entries":{"writer":{"workspace":"  "},"main":{}},"defaults":{"workspace":"/root"}}})", {},
         QStringLiteral("/root/writer")},
        {"a list holding a string is ignored but rules out main", "main",
         R"({"agents":{"list":[{"id":"main","workspace":"/listed"},"main"]}})", withOverride,
         state + QStringLiteral("/workspace-main")},
        {"an entries key of the wrong type rules out main", "main", R"({"agents":{"entries":[]}})", {},
         state + QStringLiteral("/workspace-main")},
        {"agents of the wrong type", "main", R"({"agents":[]})", {}, state + QStringLiteral("/workspace")},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(GoalWorkspaceBinding::resolve(QString::fromLatin1(testCase.agent), json(testCase.config), state,
                                                home.path(), testCase.environment, cwd),
                  testCase.workspace)
            << testCase.name;
}

TEST(GoalWorkspaceBinding, resolvesLinksInTheLongestExistingPart)
{
    TemporaryHome home;
    QDir(home.path()).mkpath(QStringLiteral("real/agents"));
    // Makes `linked` point at `real`, so the configured path reaches `real/agents` through both a
    // link and a `..`.
    QFile::link(home.filePath(QStringLiteral("real")), home.filePath(QStringLiteral("linked")));
    const QString workspace = GoalWorkspaceBinding::resolve(
        QStringLiteral("writer"), json(R"({"agents":{"defaults":{"workspace":"~/linked/agents/../agents"}}})"),
        home.filePath(QStringLiteral("state")), home.path(), {}, home.path());
    // The `writer` folder does not exist, so it cannot be canonicalised itself; it is appended
    // unchanged to the resolved `real/agents`.
    EXPECT_EQ(workspace, QDir(home.path()).canonicalPath() + QStringLiteral("/real/agents/writer"));
}

TEST(GoalWorkspaceBinding, theRuntimeBindingReadsTheSelectedProfile)
{
    TemporaryHome home;
    home.write(QStringLiteral(".openclaw-work/openclaw.json"),
               R"({"agents":{"entries":{"main":{"workspace":"~/main-ws"}}}})");
    // The profile name becomes the suffix of the state folder, `.openclaw-work`, and
    // `openclaw.json` is read from there. A `~` in it still means the home.
    const platform::Environment environment{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work")}};
    const GoalWorkspaceBinding::RuntimeBinding binding =
        GoalWorkspaceBinding::runtimeBinding(QStringLiteral("main"), home.path(), environment);
    const QString resolvedHome = QDir(home.path()).canonicalPath();
    EXPECT_EQ(binding.statePath, resolvedHome + QStringLiteral("/.openclaw-work"));
    EXPECT_EQ(binding.workspacePath, home.path() == resolvedHome ? home.filePath(QStringLiteral("main-ws"))
                                                                 : resolvedHome + QStringLiteral("/main-ws"));

    // A configuration that is not JSON counts as empty.
    home.write(QStringLiteral(".openclaw-work/openclaw.json"), "{ not json");
    // The second call sees the rewritten file. With nothing configured, `main` is the default
    // again and gets plain `workspace` inside the profile's state folder.
    EXPECT_EQ(GoalWorkspaceBinding::runtimeBinding(QStringLiteral("main"), home.path(), environment).workspacePath,
              resolvedHome + QStringLiteral("/.openclaw-work/workspace"));
}
