#include "engine/InstallerEngine.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/FakeToolFolder.h"
#include "support/JsonText.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>

// Everything here is named apart, so that this file builds in one unit with its neighbours.
namespace provider_auth_test {

const QString configRelative = QStringLiteral(".openclaw/openclaw.json");
const QString storeRelative = QStringLiteral(".openclaw/agents/main/agent/auth-profiles.json");
// Matches calls that carry further arguments too: the real call goes on with the agent and --json.
const FakeWhen statusCall{.arguments = {QStringLiteral("models"), QStringLiteral("status")}};
// A well-formed report that names no provider, so a negative answer comes from a successful run
// and not from a failed one.
const QByteArray emptyReport = R"({"auth": {"providers": []}})";

// Compares whole arguments, not parts of them, and counts a call once even if the word occurs in
// it twice.
qsizetype callsWith(const FakeTool &tool, const QString &word)
{
    qsizetype count = 0;
    for (const FakeCall &call : tool.calls())
        count += call.arguments.contains(word) ? 1 : 0;
    return count;
}

// A profile with the implicit chat agent "main", a fake `openclaw` where npm's user prefix puts it,
// and a fake `launchctl` in the tool table.
struct AuthScene
{
    // The empty object matters: with no configuration file the engine answers false before it
    // looks anywhere. The plain launchctl reply has no output, which means the variable is not
    // set; a case may replace it.
    AuthScene()
    {
        home.write(configRelative, "{}");
        launchctl.reply({});
    }

    CleanOpenClawEnvironment environment;
    TemporaryHome home;
    // Its folder is derived from home, and members are built in the order they are declared, so
    // home must stay above it. For the same reason tools stands above launchctl, and the engine
    // comes last, once its surroundings are ready.
    FakeTool openclaw{home.filePath(QStringLiteral(".npm-global/bin")), QStringLiteral("openclaw")};
    FakeToolFolder tools;
    FakeTool &launchctl = tools.standIn(platform::Tool::Launchctl, QStringLiteral("launchctl"));
    InstallerEngine engine;
};


TEST(ProviderAuth, AsksTheCheapestSourcesFirstAndOpenClawLast)
{
    struct Case
    {
        const char *name;
        QString provider;
        std::function<void(AuthScene &)> setUp;
        bool expected;
        // Zero means the search ended before launchd, either with a credential found or with no
        // reason to ask.
        qsizetype launchctlRuns;
        qsizetype statusRuns;
    };
    const QString openrouter = QStringLiteral("openrouter");
    // The two counts spell out the order. A hit in the store, the configuration or the process
    // environment gives 0 and 0; a hit in launchd or a .env file gives 1 and 0; a hit in the
    // report, or none at all, gives 1 and 1 for a provider with a variable.
    const Case cases[] = {
        {"nothing anywhere", openrouter, [](AuthScene &) {}, false, 1, 1},
        {"the agent's store, its profile id in capitals", openrouter,
         [](AuthScene &s) { s.home.write(storeRelative, R"({"profiles": {"OPENROUTER:default": {"key": "k"}}})"); }, true, 0, 0},
        {"a profile id that only continues the provider id", openrouter,
         [](AuthScene &s) { s.home.write(storeRelative, R"({"profiles": {"openrouter-alt:default": {"key": "k"}}})"); },
         false, 1, 1},
        {"an OAuth profile in the configuration", openrouter,
         [](AuthScene &s) { s.home.write(configRelative, R"({"auth": {"profiles": {"openrouter:me": {"type": "OAuth"}}}})"); },
         true, 0, 0},
        {"x-ai settings count for xai", QStringLiteral("xai"),
         [](AuthScene &s) { s.home.write(configRelative, R"({"models": {"providers": {"x-ai": {"apiKey": "k"}}}})"); },
         true, 0, 0},
        {"a blank key does not count", QStringLiteral("xai"),
         [](AuthScene &s) { s.home.write(configRelative, R"({"models": {"providers": {"xai": {"apiKey": "  "}}}})"); },
         false, 1, 1},
        {"the configuration's own env", openrouter,
         [](AuthScene &s) { s.home.write(configRelative, R"({"env": {"OPENROUTER_API_KEY": "k", "N": 1}})"); }, true, 0, 0},
        {"this process's environment", openrouter,
         [](AuthScene &s) { s.environment.set(QStringLiteral("OPENROUTER_API_KEY"), QStringLiteral("k")); }, true, 0, 0},
        {"launchd's environment", openrouter, [](AuthScene &s) { s.launchctl.reply({.output = "k\n"}); }, true, 1, 0},
        {"the profile's .env", openrouter,
         [](AuthScene &s) { s.home.write(QStringLiteral(".openclaw/.env"), "A=1\nOPENROUTER_API_KEY=k\n"); }, true, 1, 0},
        {".env.local, indented", openrouter,
         [](AuthScene &s) { s.home.write(QStringLiteral(".openclaw/.env.local"), "  OPENROUTER_API_KEY=k\r\n"); }, true, 1, 0},
        {"a blank before the equals sign", openrouter,
         [](AuthScene &s) { s.home.write(QStringLiteral(".openclaw/.env.local"), "OPENROUTER_API_KEY =k\n"); }, false, 1, 1},
        {"a blank value", openrouter,
         [](AuthScene &s) { s.home.write(QStringLiteral(".openclaw/.env"), "OPENROUTER_API_KEY=   \n"); }, false, 1, 1},
        {"OpenClaw's report", openrouter,
         [](AuthScene &s) {
             // The report's "OpenRouter" has to match the id "openrouter", so case is ignored here
             // as well.
             s.openclaw.reply(statusCall, {.output = R"({"auth": {"providers": [{"provider": "OpenRouter", "profiles": {"apiKey": 1}}]}})"});
         },
         true, 1, 1},
        {"a provider without a variable asks only the report", QStringLiteral("openai-codex"),
         [](AuthScene &s) {
             // The OpenAI variable is set on purpose: it must not count for openai-codex, whose
             // launchctl count of 0 shows that no variable is looked up at all.
             s.environment.set(QStringLiteral("OPENAI_API_KEY"), QStringLiteral("k"));
             // The text contains a closing bracket followed by a quote, which would end a plain
             // raw string early; hence the delimiter j.
             s.openclaw.reply(statusCall, {.output = R"j({"auth": {"providersWithOAuth": ["openai-codex (1)"]}})j"});
         },
         true, 0, 1},
        {"no provider id (the custom provider): nothing to ask", QString(), [](AuthScene &) {}, false, 0, 0},
        {"no configuration: false even with the variable set", openrouter,
         [](AuthScene &s) {
             // The variable set next would be enough on its own in any scene with a configuration,
             // so the false answer comes from the missing file alone.
             QFile::remove(s.home.filePath(configRelative));
             s.environment.set(QStringLiteral("OPENROUTER_API_KEY"), QStringLiteral("k"));
         },
         false, 0, 0},
        {"no chat agent: false even with the variable set", openrouter,
         [](AuthScene &s) {
             // With two agents and no choice between them there is no chat agent, unlike the empty
             // configuration, which implies "main". The key in env is then not considered.
             s.home.write(configRelative, R"({"agents": {"entries": {"a": {}, "b": {}}}, "env": {"OPENROUTER_API_KEY": "k"}})");
         },
         false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AuthScene scene;
        c.setUp(scene);
        // Comes after the case's own set-up: for the same condition the reply given first wins, so
        // the cases that supply a report keep theirs.
        scene.openclaw.reply(statusCall, {.output = emptyReport});
        EXPECT_EQ(scene.engine.hasProviderAuth(c.provider), c.expected);
        EXPECT_EQ(scene.launchctl.calls().size(), c.launchctlRuns);
        EXPECT_EQ(callsWith(scene.openclaw, QStringLiteral("status")), c.statusRuns);

        // Without the report (a fresh scene: an engine keeps the report it read): what the cheaper
        // sources found, and no start of the tool.
        AuthScene cheap;
        // The set-up runs a second time, so it may change only the scene it is given.
        c.setUp(cheap);
        cheap.openclaw.reply(statusCall, {.output = emptyReport});
        // A credential known only from the report is not found here. For the "OpenClaw's report"
        // case, expected is true but statusRuns is 1, so this must be false; for launchd's
        // environment it stays true.
        EXPECT_EQ(cheap.engine.hasProviderAuthWithoutStatus(c.provider), c.expected && c.statusRuns == 0);
        EXPECT_EQ(callsWith(cheap.openclaw, QStringLiteral("status")), 0);
    }
}

// The variable does not follow from the provider id: "google" is looked up as GEMINI_API_KEY, and
// no second name is tried.
TEST(ProviderAuth, LaunchdIsAskedForTheProvidersVariableOnly)
{
    AuthScene scene;
    scene.openclaw.reply(statusCall, {.output = emptyReport});
    EXPECT_FALSE(scene.engine.hasProviderAuth(QStringLiteral("google")));
    ASSERT_EQ(scene.launchctl.calls().size(), 1);
    EXPECT_EQ(scene.launchctl.calls()[0].arguments, (QStringList{QStringLiteral("getenv"), QStringLiteral("GEMINI_API_KEY")}));
}

TEST(ProviderAuth, ConfiguredProvidersFromAModelStatusReport)
{
    struct Case
    {
        const char *report;
        QSet<QString> expected;
    };
    // Names are lowered and a trailing count is cut off, so "OpenAI (2)" gives "openai", while
    // "bad name!" is dropped. One positive whole count is enough: Anthropic has count 0 but token
    // 2. Provider "c" fails because 1.5, "1" and true are not whole numbers. An entry without a
    // usable name, or one that is no object, is passed over.
    const Case cases[] = {
        {R"({})", {}},
        {R"({"auth": []})", {}},
        {R"j({"auth": {"providersWithOAuth": ["OpenAI (2)", "bad name!"]}})j", {QStringLiteral("openai")}},
        {R"({"auth": {"providers": [{"provider": "Anthropic", "profiles": {"count": 0, "token": 2}}]}})",
         {QStringLiteral("anthropic")}},
        // No profiles, but an effective credential of some kind.
        {R"({"auth": {"providers": [{"provider": "xai", "profiles": {"count": 0}, "effective": {"kind": "env"}}]}})",
         {QStringLiteral("xai")}},
        {R"({"auth": {"providers": [{"provider": "xai", "profiles": {}, "effective": {"kind": "NONE"}},
                                    {"provider": "a", "effective": {"kind": "Missing"}},
                                    {"provider": "b", "effective": {"kind": "unconfigured"}},
                                    {"provider": "c", "profiles": {"count": 1.5, "oauth": "1", "apiKey": true}}]}})",
         {}},
        // Missing in use beats every other sign.
        {R"({"auth": {"missingProvidersInUse": ["OpenRouter"], "providersWithOAuth": ["openrouter"],
                      "providers": [{"provider": "openrouter", "profiles": {"count": 3}}, {"provider": "openai",
                                     "profiles": {"oauth": 1}}]}})",
         {QStringLiteral("openai")}},
        {R"({"auth": {"providers": [{"provider": "", "profiles": {"count": 1}}, 7, {"profiles": {"count": 1}}]}})", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InstallerEngine::configuredProviders(json(c.report)), c.expected) << c.report;
}

TEST(ProviderAuth, OpenClawsReportIsCachedForThirtySecondsPerScope)
{
    AuthScene scene;
    // The profile "work" has its own folder and a single agent, "ops", so a call made for it can
    // be told from one for "main".
    scene.home.write(QStringLiteral(".openclaw-work/openclaw.json"), R"({"agents": {"list": [{"id": "ops"}]}})");
    // The first run fails: nothing is cached, and the next call asks again.
    scene.openclaw.reply(FakeWhen{.call = 1}, {.output = "gateway busy", .exitCode = 1});
    // The warning line before the JSON is part of the output, so the reader has to find where the
    // report begins.
    scene.openclaw.reply(statusCall, {.output = "[warn] slow plugin\n"
                                                R"({"auth": {"providers": [{"provider": "openai", "profiles": {"oauth": 1}}]}})"});
    const InstallerEngine::ProviderAuthStatus openai{{QStringLiteral("openai")}, {QStringLiteral("openai")}};

    EXPECT_EQ(scene.engine.providersConfiguredByOpenClawStatus(), InstallerEngine::ProviderAuthStatus{});
    EXPECT_EQ(scene.engine.providersConfiguredByOpenClawStatus(), openai);
    EXPECT_EQ(scene.engine.providersConfiguredByOpenClawStatus(), openai);
    // Three questions, two runs: the failed one, the successful one, and an answer from the cache.
    EXPECT_EQ(scene.openclaw.calls().size(), 2);
    EXPECT_EQ(scene.openclaw.calls()[1].arguments,
              (QStringList{QStringLiteral("models"), QStringLiteral("status"), QStringLiteral("--agent"),
                           QStringLiteral("main"), QStringLiteral("--json")}));

    // Another profile is another scope; going back finds the first answer still fresh.
    scene.environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work"));
    EXPECT_EQ(scene.engine.providersConfiguredByOpenClawStatus(), openai);
    EXPECT_EQ(scene.openclaw.calls().size(), 3);
    // The agent was read from the work profile's configuration, so the scope covers the agent as
    // well as the folder.
    EXPECT_TRUE(scene.openclaw.calls()[2].arguments.contains(QStringLiteral("ops")));
    // Only the last reading is kept.
    scene.environment.unset(QStringLiteral("OPENCLAW_PROFILE"));
    scene.engine.providersConfiguredByOpenClawStatus();
    // Back in the first profile the count still rises from 3 to 4, because the work profile's
    // reading had replaced the earlier one.
    EXPECT_EQ(scene.openclaw.calls().size(), 4);

    // Another engine starts with nothing cached.
    InstallerEngine().providersConfiguredByOpenClawStatus();
    // The fifth run shows that the cache belongs to one engine object and is not shared across the
    // process.
    EXPECT_EQ(scene.openclaw.calls().size(), 5);
}

} // namespace provider_auth_test
