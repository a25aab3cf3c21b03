/*
 * Checks what the installer engine reads from an OpenClaw setup: the configuration, the chat
 * agent, its model and its directory. The first two tests pass parsed JSON to static functions and
 * touch no files. The `SelectedConfiguration` tests write files into a temporary home and query an
 * engine instance, so there each step builds on the files and environment variables left by the
 * steps before it. Where no configuration exists, a fake `openclaw` program on the path supplies
 * the agent list and records how it was called.
 */
#include "engine/InstallerEngine.h"
#include "support/JsonText.h"

#include "support/CleanOpenClawEnvironment.h"
#include "support/FakeToolFolder.h"
#include "support/TemporaryHome.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace {

TEST(ConfiguredChatModel, ReadsTheAgentsModelInEitherLayout)
{
    struct Case
    {
        const char *configuration;
        std::optional<const char *> expected;
    };
    // The chat agent is settled first and its model looked up second. With agents `a` and `b` and
    // no default, the answer is therefore empty, although `defaults` names `d/m`. A model of the
    // wrong type, such as 7, counts as not set, and `defaults` that is not an object does not
    // disturb an agent's own model.
    const Case cases[] = {
        // An own model, as a string with blanks around it or as an object with `primary`.
        {R"({"agents": {"entries": {"main": {"model": "  lmstudio/qwen3-8b\n"}}}})", "lmstudio/qwen3-8b"},
        {R"({"agents": {"list": [{"id": "main", "model": {"primary": "openrouter/x/y", "fallbacks": []}}]}})",
         "openrouter/x/y"},
        // An empty own model falls back to the default one.
        {R"({"agents": {"entries": {"main": {"model": {"primary": ""}}}, "defaults": {"model": "openai/gpt-5"}}})",
         "openai/gpt-5"},
        {R"({"agents": {"entries": {"main": {"model": 7}}, "defaults": {"model": {"primary": " a/b "}}}})", "a/b"},
        // `entries` is consulted alone: the list's model is not seen.
        {R"({"agents": {"entries": {"ops": {}}, "list": [{"id": "ops", "model": "from/list"}],
                        "defaults": {"model": "from/defaults"}}})",
         "from/defaults"},
        // A list with an element that is not an object holds no entry (and names no agent but main).
        {R"({"agents": {"list": [{"id": "main", "model": "from/list"}, 1], "defaults": {"model": "d/m"}}})", "d/m"},
        // The list is searched by exact id.
        {R"({"agents": {"list": [{"id": "Main", "model": "x/y"}, {"id": "main"}], "defaults": {"model": "d/m"}}})",
         "d/m"},
        {R"({"agents": {"entries": {"main": {}}}})", std::nullopt},
        {R"({"agents": {"entries": {"main": {"model": "x/y"}}, "defaults": []}})", "x/y"},
        {R"({"agents": {"entries": {"a": {"model": "x/y"}, "b": {}}, "defaults": {"model": "d/m"}}})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto model = InstallerEngine::configuredChatModel(json(c.configuration));
        if (c.expected)
            EXPECT_EQ(model, QString::fromUtf8(*c.expected)) << c.configuration;
        else
            EXPECT_EQ(model, std::nullopt) << c.configuration;
    }
}

TEST(ChatAgentDirectory, ResolvesTheFormsOfAgentDir)
{
    // Both folders are plain arguments used to build the result, so they need not exist on the
    // machine that runs the test.
    const QString state = QStringLiteral("/state");
    const QString home = QStringLiteral("/Users/me");
    struct Case
    {
        const char *configuration;
        std::optional<const char *> expected;
    };
    // Without a usable `agentDir` the result is the state folder plus `agents/<id>/agent`; blanks
    // and the number 3 count as not set. A leading `~` stands for the home folder only when alone
    // or followed by a slash, and a trailing slash is dropped. A relative path or `~ops` gives no
    // directory instead of the default one, and so does an undecided agent.
    const Case cases[] = {
        {R"({})", "/state/agents/main/agent"},
        {R"({"agents": {"entries": {"ops": {"agentDir": "~"}}}})", "/Users/me"},
        {R"({"agents": {"entries": {"ops": {"agentDir": " ~/agents/ops \n"}}}})", "/Users/me/agents/ops"},
        {R"({"agents": {"list": [{"id": "ops", "agentDir": "/srv/ops/"}]}})", "/srv/ops"},
        {R"({"agents": {"entries": {"ops": {"agentDir": "agents/ops"}}}})", std::nullopt},
        {R"({"agents": {"entries": {"ops": {"agentDir": "~ops"}}}})", std::nullopt},
        {R"({"agents": {"entries": {"ops": {"agentDir": "  "}}}})", "/state/agents/ops/agent"},
        {R"({"agents": {"entries": {"ops": {"agentDir": 3}}}})", "/state/agents/ops/agent"},
        {R"({"agents": {"entries": {"a": {}, "b": {}}}})", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto directory = InstallerEngine::chatAgentDirectory(json(c.configuration), state, home);
        if (c.expected)
            EXPECT_EQ(directory, QString::fromUtf8(*c.expected)) << c.configuration;
        else
            EXPECT_EQ(directory, std::nullopt) << c.configuration;
    }
}

// Members are constructed in the order declared, so the environment and the temporary home are in
// place before the engine exists. They are destroyed in reverse, the engine first.
class SelectedConfiguration : public testing::Test
{
protected:
    void writeConfig(const QByteArray &contents) const { home.write(QStringLiteral(".openclaw/openclaw.json"), contents); }
    // The selector is a small file per agent: for "ops" it is `.openclaw/agents/ops/.model` below
    // the temporary home.
    void writeSelector(const QString &agent, const QByteArray &contents) const
    {
        home.write(QStringLiteral(".openclaw/agents/") + agent + QStringLiteral("/.model"), contents);
    }

    CleanOpenClawEnvironment environment;
    TemporaryHome home;
    InstallerEngine engine;
};

// The check for a missing file has to come first, since later steps leave a configuration behind.
TEST_F(SelectedConfiguration, ReadsOnlyAStrictJSONObject)
{
    EXPECT_EQ(engine.readOpenClawConfig(), std::nullopt) << "missing file";

    const std::pair<const char *, bool> cases[] = {
        {R"({"gateway": {"port": 18789}})", true},
        {R"({"gateway": {"port": 18789},})", false}, // trailing comma
        {"{\"a\": 1 // note\n}", false},           // comment
        {R"([{"a": 1}])", false},                    // array at the top
        {"", false},
    };
    for (const auto &[contents, readable] : cases) {
        writeConfig(contents);
        EXPECT_EQ(engine.readOpenClawConfig().has_value(), readable) << contents;
    }

    // The file named by OPENCLAW_CONFIG_PATH is the one read.
    home.write(QStringLiteral("elsewhere.json"), R"({"where": "elsewhere"})");
    // The default location still holds the empty text of the last case, which cannot be read. A
    // value found now can therefore only come from the file the variable names.
    qputenv("OPENCLAW_CONFIG_PATH", QFile::encodeName(home.filePath(QStringLiteral("elsewhere.json"))));
    // Stops here if nothing was read, because the next line dereferences the optional.
    ASSERT_TRUE(engine.readOpenClawConfig().has_value());
    EXPECT_EQ(engine.readOpenClawConfig()->value(QLatin1String("where")).toString(), QStringLiteral("elsewhere"));
}

TEST_F(SelectedConfiguration, AnAmbiguousProfileReadsNothing)
{
    // This configuration would give model `a/b` by itself, so the empty results below come from
    // the profile setting alone.
    writeConfig(R"({"agents": {"entries": {"ops": {"model": "a/b"}}}})");
    // A profile name made of blanks is treated as undecided rather than as unset.
    qputenv("OPENCLAW_PROFILE", "   ");
    EXPECT_EQ(engine.readOpenClawConfig(), std::nullopt);
    EXPECT_EQ(engine.getCurrentModel(), QStringLiteral("Profile selection required"));
}

// The steps share one home and their order matters: the selector files stay in place while the
// configuration is replaced again and again.
TEST_F(SelectedConfiguration, CurrentModelForDisplay)
{
    // No configuration: main's selector file, when it says something.
    EXPECT_EQ(engine.getCurrentModel(), QStringLiteral("Not configured"));
    writeSelector(QStringLiteral("main"), " \n");
    EXPECT_EQ(engine.getCurrentModel(), QStringLiteral("Not configured"));
    writeSelector(QStringLiteral("main"), "lmstudio/qwen3-8b\n");
    EXPECT_EQ(engine.getCurrentModel(), QStringLiteral("lmstudio/qwen3-8b"));
    // The last two bytes are not valid UTF-8. Such a selector counts as saying nothing, rather
    // than being shown with replacement characters.
    writeSelector(QStringLiteral("main"), "lmstudio/\xff\xfe");
    EXPECT_EQ(engine.getCurrentModel(), QStringLiteral("Not configured"));
    // Puts a usable selector back, since the steps below need to show when it is used and when it
    // is passed over.
    writeSelector(QStringLiteral("main"), "lmstudio/qwen3-8b");

    // A configuration without agents: the implicit main, its selector when no model is configured.
    writeConfig(R"({"gateway": {}})");
    EXPECT_EQ(engine.getCurrentModel(), QStringLiteral("lmstudio/qwen3-8b"));

    writeConfig(R"({"agents": {"defaults": {"model": {"primary": "openrouter/a/b"}}}})");
    // A model from the configuration wins over main's selector, which still names
    // `lmstudio/qwen3-8b`.
    EXPECT_EQ(engine.getCurrentModel(), QStringLiteral("openrouter/a/b"));

    // The selector of the chat agent, not of main.
    writeSelector(QStringLiteral("ops"), "openai/gpt-5");
    writeConfig(R"({"agents": {"entries": {"ops": {}}}})");
    EXPECT_EQ(engine.getCurrentModel(), QStringLiteral("openai/gpt-5"));

    // No chat agent: the selector files are not consulted.
    writeConfig(R"({"agents": {"entries": {"ops": {}, "dev": {}}}})");
    EXPECT_EQ(engine.getCurrentModel(), QStringLiteral("Agent selection required"));

    // The file exists but is not an object. That is not handled like a missing file: main's
    // selector is still there, yet it is not used.
    writeConfig(R"([{"agents": {}}])");
    EXPECT_EQ(engine.getCurrentModel(), QStringLiteral("Not configured"));
}

TEST_F(SelectedConfiguration, ChatAgentFromTheConfigurationNeverAsksTheTool)
{
    FakeToolFolder bin;
    bin.putFirstOnPath();
    FakeTool &openclaw = bin.tool(QStringLiteral("openclaw"));
    // The fake names `main`, an answer that neither configuration below gives, so asking the
    // program would show in the results as well as in the call record.
    openclaw.reply({.output = R"([{"id": "main"}])"});

    writeConfig(R"({"agents": {"entries": {"ops": {}, "dev": {}}}})");
    // Two agents without a default stay undecided. Having no answer in the configuration is no
    // reason to ask the program.
    EXPECT_EQ(engine.resolvedChatAgentID(), std::nullopt);
    writeConfig(R"({"agents": {"list": [{"id": "ops", "default": true}, {"id": "main"}]}})");
    EXPECT_EQ(engine.resolvedChatAgentID(), QStringLiteral("ops"));
    EXPECT_TRUE(openclaw.calls().isEmpty());
}

TEST_F(SelectedConfiguration, ChatAgentFromTheAgentListWithoutAConfiguration)
{
    struct Case
    {
        FakeReply reply;
        std::optional<const char *> expected;
    };
    // The printed list follows the same choice as a configured one, and text before the JSON is
    // skipped. An empty list gives no implicit `main`. An element that is not an object, an object
    // around the list, or output without JSON gives no agent. With exit code 1 even a well-formed
    // list is ignored.
    const Case cases[] = {
        {{.output = "Config warnings: none\n[{\"id\": \"main\", \"isDefault\": false},"
                    " {\"id\": \"ops\", \"isDefault\": true}]\n"},
         "ops"},
        {{.output = R"([{"id": "solo"}])"}, "solo"},
        {{.output = R"([])"}, std::nullopt},
        {{.output = R"([{"id": "main"}, "ops"])"}, std::nullopt},
        {{.output = R"({"agents": [{"id": "main"}]})"}, std::nullopt},
        {{.output = "no JSON here"}, std::nullopt},
        {{.output = R"([{"id": "main"}])", .exitCode = 1}, std::nullopt},
    };
    for (const Case &c : cases) {
        // A new folder and fake for each case keep the recorded calls apart, so the count below
        // starts from zero.
        FakeToolFolder bin;
        bin.putFirstOnPath();
        FakeTool &tool = bin.tool(QStringLiteral("openclaw"));
        tool.reply(c.reply);
        const auto agent = engine.resolvedChatAgentID();
        if (c.expected)
            EXPECT_EQ(agent, QString::fromUtf8(*c.expected)) << c.reply.output.bytes().constData();
        else
            EXPECT_EQ(agent, std::nullopt) << c.reply.output.bytes().constData();
        // Exactly one call is expected, also after a failure, so there is no retry. Stopping here
        // protects `first()` from an empty list.
        ASSERT_EQ(tool.calls().size(), 1);
        EXPECT_EQ(tool.calls().first().arguments,
                  (QStringList{QStringLiteral("--no-color"), QStringLiteral("agents"), QStringLiteral("list"),
                               QStringLiteral("--json")}));
    }
}

} // namespace
