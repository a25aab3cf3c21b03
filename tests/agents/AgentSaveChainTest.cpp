// The steps of an agent's save and where each failure stops them.
#include "agents/AgentSaveChain.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFileInfo>

namespace {

// The surroundings of one save: a temporary home, a command runner that only records and answers,
// and a model writer that does the same. A test sets the exit codes and the failure flag before
// calling save.
struct World
{
    TemporaryHome home;
    // Commands are kept in the order they were asked for, so tests can check both their number and
    // their position.
    QStringList commands;
    QStringList modelWrites;
    int createExit = 0;
    int identityExit = 0;
    bool configFails = false;

    AgentSaveChain::Outcome save(AgentSaveChain::Request request)
    {
        // The state folder lies in the temporary home, so files the save writes there stay out of
        // the real one. The workspace gets a default there too, unless the test has chosen its
        // own.
        request.selectedStatePath = home.path() + QStringLiteral("/.openclaw");
        if (request.workspace.isEmpty())
            request.workspace = home.path() + QStringLiteral("/ws");
        return AgentSaveChain::run(
            request,
            [this](const QString &command) {
                commands << command;
                // The create command is recognised by its text, and every other command is
                // answered with identityExit. A new kind of command in the chain would therefore
                // share the identity step's result.
                if (command.contains(QLatin1String(" agents add ")))
                    return ShellResult{createExit, createExit ? QStringLiteral("add refused") : QString()};
                return ShellResult{identityExit, identityExit ? QStringLiteral("identity refused") : QString()};
            },
            [this](const QString &model) {
                modelWrites << model;
                // The failure text is fixed because the table below expects it inside the chain's
                // own message.
                return configFails ? StepResult::fail(QStringLiteral("No model to configure"))
                                   : StepResult::ok(QStringLiteral("Model configured: ") + model);
            });
    }
};

AgentSaveChain::Request request(const char *id, bool isNew, const char *name, const char *emoji, const char *goal,
                                const char *model)
{
    // The state path is left unset and the workspace empty, since save fills them in once the home
    // is known.
    AgentSaveChain::Request made;
    made.id = QString::fromUtf8(id);
    made.isNew = isNew;
    made.name = QString::fromUtf8(name);
    made.emoji = QString::fromUtf8(emoji);
    made.goal = QString::fromUtf8(goal);
    made.model = QString::fromUtf8(model);
    return made;
}

} // namespace

TEST(AgentSaveChain, WhereEachSaveStops)
{
    // A failed create ends the save at once, after one command and one line. A failed
    // configuration for main still lets the model file be written, but the name is not saved, so
    // no command runs. A failed identity command comes after its file was saved, so that line
    // stays. With nothing to change, the save succeeds with a single line about the workspace.
    const struct
    {
        const char *title;
        AgentSaveChain::Request request;
        int createExit;
        bool configFails;
        int identityExit;
        std::vector<const char *> lines;
        bool succeeded;
        int commands;
    } cases[] = {
        {"new, everything", request("support", true, "Sam", "🛟", "Help", "lmstudio/q"), 0, false, 0,
         {"Agent support created.", "Model set to lmstudio/q.", "Goal saved.", "Name and emoji saved."}, true, 2},
        {"create fails", request("support", true, "Sam", "", "", "lmstudio/q"), 1, false, 0,
         {"Agent create failed: add refused"}, false, 1},
        {"main's config fails", request("main", false, "Sam", "", "", "openrouter/q"), 0, true, 0,
         {"Model config failed: No model to configure", "Model set to openrouter/q."}, false, 0},
        {"identity command fails", request("support", false, "Sam", "", "", ""), 0, false, 1,
         {"Identity file saved.", "Identity save failed: identity refused"}, false, 1},
        {"only a goal", request("support", false, "", "", "Ship", ""), 0, false, 0, {"Goal saved."}, true, 0},
        {"nothing", request("support", false, "", "", "", ""), 0, false, 0, {"Workspace identity file ready."}, true, 0},
        {"new without a model", request("bare", true, "", "", "", ""), 0, false, 0,
         {"Agent bare created.", "Workspace identity file ready."}, true, 1},
    };
    for (const auto &testCase : cases) {
        // Each row gets its own world, so files and recorded commands from one case cannot affect
        // the next.
        World world;
        world.createExit = testCase.createExit;
        world.configFails = testCase.configFails;
        world.identityExit = testCase.identityExit;
        const AgentSaveChain::Outcome outcome = world.save(testCase.request);
        QStringList expected;
        for (const char *line : testCase.lines)
            expected << QString::fromUtf8(line);
        // The whole list is compared, so a missing, extra or reordered line fails the row.
        EXPECT_EQ(outcome.lines, expected) << testCase.title;
        EXPECT_EQ(outcome.succeeded, testCase.succeeded) << testCase.title;
        EXPECT_EQ(world.commands.size(), testCase.commands) << testCase.title;
    }
}

TEST(AgentSaveChain, MainWritesTheConfigurationAndTheModelFileOthersOnlyTheFile)
{
    World world;
    ASSERT_TRUE(world.save(request("main", false, "", "", "", "openrouter/q")).succeeded);
    EXPECT_EQ(world.modelWrites, QStringList{QStringLiteral("openrouter/q")});
    EXPECT_TRUE(QFileInfo::exists(world.home.path() + QStringLiteral("/.openclaw/agents/main/.model")));

    // The second save runs in the same world, so a count still at 1 means that helper did not
    // reach the configuration writer.
    ASSERT_TRUE(world.save(request("helper", false, "", "", "", "openrouter/q")).succeeded);
    EXPECT_EQ(world.modelWrites.size(), 1);
}

TEST(AgentSaveChain, ANewAgentWithoutAModelIsCreatedWithoutOne)
{
    World world;
    ASSERT_TRUE(world.save(request("bare", true, "", "", "", "")).succeeded);
    // The single command is the create itself: with no name or emoji given, no identity command
    // follows.
    ASSERT_EQ(world.commands.size(), 1);
    // An absent model must leave no trace: no option on the command line, no .model file and no
    // call to the configuration writer.
    EXPECT_FALSE(world.commands.first().contains(QLatin1String("--model")));
    EXPECT_FALSE(QFileInfo::exists(world.home.path() + QStringLiteral("/.openclaw/agents/bare/.model")));
    EXPECT_TRUE(world.modelWrites.isEmpty());
}

TEST(AgentSaveChain, CommandLinesQuoteEveryValue)
{
    World world;
    // The name and the workspace both hold an apostrophe, the one character that would end a
    // single-quoted shell word early.
    AgentSaveChain::Request quoted = request("support", true, "Sam's desk", "🛟", "", "lmstudio/google/gemma-4-e4b");
    quoted.workspace = world.home.path() + QStringLiteral("/o'brien ws");
    ASSERT_TRUE(world.save(quoted).succeeded);
    ASSERT_EQ(world.commands.size(), 2);
    // Each apostrophe closes the quotes, adds an escaped one and opens them again, so o'brien
    // becomes o'\''brien inside the quoted path.
    const QString workspace = QStringLiteral("'") + world.home.path() + QStringLiteral("/o'\\''brien ws'");
    // The folder is made first, and && keeps the agent from being added if that fails. The same
    // quoted path is used in both places, and 2>&1 puts error output into the same stream as the
    // answer.
    EXPECT_EQ(world.commands[0], QStringLiteral("mkdir -p ") + workspace + QStringLiteral(" && openclaw --no-color agents add "
              "'support' --workspace ") + workspace + QStringLiteral(" --model 'lmstudio/google/gemma-4-e4b' --non-interactive --json 2>&1"));
    EXPECT_EQ(world.commands[1], QStringLiteral("openclaw --no-color agents set-identity --agent 'support' --name 'Sam'\\''s desk' "
                                                "--emoji '🛟' --json 2>&1"));
}
