// The OpenAI sign-in of the model choice: the credential check, the sign-in model list against a
// fake OpenClaw, the terminal login script, and when the assistant is presented.
#include "modelchoice/ModelChoiceWorld.h"
#include "support/ControllerFixture.h"

#include "support/FakeOpenClaw.h"
#include "support/ScopedEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace {

// Joins each model into "id=name", so one comparison of lists covers the IDs, the names and the
// order. An empty name leaves a bare equals sign at the end.
QStringList listed(const QList<OpenRouterModel> &models)
{
    QStringList entries;
    for (const OpenRouterModel &model : models)
        entries.append(model.id + QLatin1Char('=') + model.displayName);
    return entries;
}

// Matches the command by these two words, with or without the --agent option that may follow them.
const FakeWhen modelsList{.arguments = {QStringLiteral("models"), QStringLiteral("list")}};

} // namespace

class OAuthSignInState : public ControllerFixture
{
protected:
    // The fake is installed into the temporary home before a test builds its world, which then
    // finds this runtime.
    OAuthSignInState() { openclaw.install(home); }

    // The refresh answers later, so settle lets the reply arrive before the caller reads the list.
    void refreshModels(ModelChoiceWorld &world)
    {
        world.models.refreshOAuthModels();
        settle();
    }
    // Searches from the newest call backwards, so in a loop it finds the call of the current pass.
    // An empty result means the list was never asked for.
    QStringList lastModelsListCall()
    {
        const QList<FakeCall> calls = openclaw.node().calls();
        for (auto call = calls.crbegin(); call != calls.crend(); ++call)
            if (call->arguments.contains(QStringLiteral("list")))
                return call->arguments.mid(1); // after the entry script
        return {};
    }

    FakeOpenClaw openclaw;
};

// OpenClaw reports no signed-in provider in both passes, so the key in the environment alone
// decides the second answer.
TEST_F(OAuthSignInState, CheckPublishesItsTextsAndAnswersItsCaller)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{}");
    openclaw.node().reply({.output = R"({"auth": {"providers": []}})"});
    for (const bool signedIn : {false, true}) {
        // Made inside the loop, so that the variable is restored at the end of its pass.
        ScopedEnvironment keys;
        if (signedIn)
            keys.set(QStringLiteral("OPENROUTER_API_KEY"), QStringLiteral("sk-or-made-up-for-a-test"));
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        // Stays empty until the callback has run, which keeps "not answered yet" apart from the
        // answer false.
        std::optional<bool> answered;
        world->models.refreshOAuthAuthStatus([&answered](bool configured) { answered = configured; });
        ASSERT_TRUE(waitUntil([&answered] { return answered.has_value(); }));
        EXPECT_EQ(*answered, signedIn);
        EXPECT_EQ(world->models.cloudProviderAuthConfigured(), signedIn);
        EXPECT_EQ(world->models.oauthSetupStatus(), signedIn ? QStringLiteral("OAuth connected") : QStringLiteral("OAuth login required"));
    }
}

TEST_F(OAuthSignInState, ListNeedsALoginFirst)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{}");
    openclaw.node().reply({.output = R"({"auth": {"providers": []}})"});
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    // A leftover entry, so that the empty list below shows that it was cleared and not merely
    // never filled.
    world->models.setOauthModelsLive({{QStringLiteral("openai/x"), QStringLiteral("X")}});
    refreshModels(*world);
    EXPECT_TRUE(world->models.oauthModelsLive().isEmpty());
    EXPECT_EQ(world->models.oauthSetupStatus(), QStringLiteral("OAuth login required"));
    // Without a login the refresh stops after the credential check: the list command is not run,
    // and the log stays empty.
    EXPECT_TRUE(lastModelsListCall().isEmpty());
    EXPECT_TRUE(world->core.logs().isEmpty());
}

// The agent is named only when the configuration settles which one the chat uses. A single "main"
// gives "--agent main"; with "one" and "two", neither marked as default, the option is left out.
TEST_F(OAuthSignInState, ListCommandNamesTheChatAgentWhenThereIsOne)
{
    // The notice goes to the error stream and must not disturb the reading of the JSON on standard
    // output.
    openclaw.node().reply(modelsList, {.output = R"({"count": 0, "models": []})", .errors = "notice: 0 models\n"});
    openclaw.node().reply({.output = "[]"});
    const struct
    {
        QByteArray configuration;
        QStringList arguments;
    } cases[] = {
        {R"({"agents": {"list": [{"id": "main"}]}})",
         {QStringLiteral("models"), QStringLiteral("list"), QStringLiteral("--agent"), QStringLiteral("main"), QStringLiteral("--json")}},
        {R"({"agents": {"list": [{"id": "one"}, {"id": "two"}]}})",
         {QStringLiteral("models"), QStringLiteral("list"), QStringLiteral("--json")}},
    };
    for (const auto &testCase : cases) {
        home.write(QStringLiteral(".openclaw/openclaw.json"), testCase.configuration);
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        // Marks the login as present, so that the refresh goes straight to the list command.
        world->models.setCloudProviderAuthConfigured(true);
        refreshModels(*world);
        EXPECT_EQ(lastModelsListCall(), testCase.arguments);
        // An empty list is still a successful load: the log counts 0 models, while the status
        // tells the user that none are available.
        EXPECT_TRUE(world->core.logs().endsWith(QStringLiteral("✓ Loaded 0 OAuth models\n")) || world->core.logs().endsWith(QStringLiteral("✓ Loaded 0 OAuth models")));
        EXPECT_EQ(world->models.oauthSetupStatus(), QStringLiteral("No available OAuth models reported by OpenClaw"));
    }
    // An apostrophe cannot stand inside single quotes, so the quote is closed, the apostrophe
    // added in double quotes, and the quote opened again: it's becomes 'it', "'" and 's' joined
    // together.
    EXPECT_EQ(ModelsController::terminalQuote(QStringLiteral("it's")), QStringLiteral("'it'\"'\"'s'"));
}

// Two kinds of failure with different log lines. A failed command or output that is not JSON makes
// the list unavailable; JSON without a models array, or with an entry that has no key, is a failed
// refresh with a reason after the colon. Either way the old entries go.
TEST_F(OAuthSignInState, ListFailuresEmptyTheList)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"agents": {"list": [{"id": "main"}]}})");
    const struct
    {
        FakeReply reply;
        const char *line;
    } cases[] = {
        {{.output = R"({"models": []})", .exitCode = 78}, "OAuth model list unavailable"},
        {{.output = "no models here"}, "OAuth model list unavailable"},
        {{.output = R"({"count": 1})"}, "OAuth model list refresh failed: "},
        {{.output = R"({"models": [{"name": "no key"}]})"}, "OAuth model list refresh failed: "},
    };
    for (const auto &testCase : cases) {
        // Goes in front of the previous pass's reply, which would otherwise still match the same
        // command.
        openclaw.node().replyFirst(modelsList, testCase.reply);
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        world->models.setCloudProviderAuthConfigured(true);
        world->models.setOauthModelsLive({{QStringLiteral("openai/x"), QStringLiteral("X")}});
        refreshModels(*world);
        EXPECT_TRUE(world->models.oauthModelsLive().isEmpty()) << testCase.line;
        // The log is trimmed before it is split, because a line break at its end would make the
        // last piece empty.
        EXPECT_TRUE(world->core.logs().trimmed().split(QLatin1Char('\n')).last().startsWith(QLatin1String(testCase.line))) << testCase.line;
    }
}

// Follows one reply through every rule. The local model, the unavailable one and the two from
// providers without a sign-in fall out. Of the two that become openai/gpt-5.5 the first stays,
// with its name "c". An absent name is made from the ID, as in "Gpt 5.4 Mini", while an empty one
// stays empty.
TEST(OAuthModelReply, KeepsAvailableSignInModelsOnceSortedByName)
{
    const QByteArray reply = R"({"count": 8, "models": [
        {"key": "openai-codex/gpt-5.5", "name": "c", "input": "text", "contextWindow": 1, "tags": []},
        {"key": "openai/gpt-5.5", "name": "duplicate after rewrite"},
        {"key": "openai-codex/gpt-5.4-mini"},
        {"key": "github-copilot/m", "name": "A", "local": false, "available": true},
        {"key": "google-gemini-cli/g", "name": ""},
        {"key": "openai/local", "local": true},
        {"key": "openai/away", "available": false},
        {"key": "anthropic/claude-sonnet-5", "name": "Claude"},
        {"key": "lmstudio/q", "name": "Q"}]})";
    const ModelsController::OAuthModelReply newer = ModelsController::oauthModels(reply, QStringLiteral("2026.9.6"));
    ASSERT_TRUE(newer.models);
    // The order ignores case: the empty name, "A", "c", "Gpt 5.4 Mini". By character codes the
    // capital G would come before the small c.
    EXPECT_EQ(listed(*newer.models), (QStringList{QStringLiteral("google-gemini-cli/g="), QStringLiteral("github-copilot/m=A"),
                                                 QStringLiteral("openai/gpt-5.5=c"), QStringLiteral("openai/gpt-5.4-mini=Gpt 5.4 Mini")}));
    const ModelsController::OAuthModelReply older = ModelsController::oauthModels(reply, QStringLiteral("2026.7.9"));
    ASSERT_TRUE(older.models);
    EXPECT_EQ(older.models->size(), 5); // no rewrite: the two 5.5 models stay apart
    // One entry with a value of the wrong type, a number as key or a text as "local", voids the
    // whole reply and not just that entry. The result then holds no list, which differs from an
    // empty one.
    EXPECT_FALSE(ModelsController::oauthModels(R"({"models": [{"key": 7}]})", {}).models);
    EXPECT_FALSE(ModelsController::oauthModels(R"({"models": [{"key": "openai/x", "local": "no"}]})", {}).models);
}

// After a refresh in sign-in mode the chat model must be one the list offers. The old spelling
// openai-codex/gpt-5.4 is looked up as openai/gpt-5.4.
TEST_F(OAuthSignInState, SignInModeTakesTheListedChatModel)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"agents": {"list": [{"id": "main"}]}})");
    // The wanted model is the second entry, so a refresh that simply took the first would be
    // noticed.
    const QByteArray both = R"({"models": [{"key": "openai/gpt-5.5", "name": "A"}, {"key": "openai/gpt-5.4", "name": "B"}]})";
    const QByteArray other = R"({"models": [{"key": "openai/gpt-5.6", "name": "Z"}]})";
    const struct
    {
        const char *what;
        QByteArray reply;
        bool signInMode;
        QString chatModel;
    } cases[] = {
        {"listed in its new spelling", both, true, QStringLiteral("openai/gpt-5.4")},
        {"not listed: the first", other, true, QStringLiteral("openai/gpt-5.6")},
        {"an empty list leaves it", R"({"models": []})", true, QStringLiteral("openai-codex/gpt-5.4")},
        {"another mode leaves it", both, false, QStringLiteral("openai-codex/gpt-5.4")},
    };
    for (const auto &testCase : cases) {
        openclaw.node().replyFirst(modelsList, {.output = testCase.reply});
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        // At this version the "openai-codex/" prefix is already rewritten to "openai/".
        world->core.setOpenclawInstalledVersion(QStringLiteral("2026.8.1"));
        world->models.setCloudProviderAuthConfigured(true);
        if (testCase.signInMode)
            world->models.setSelectedCloudAuthMode(ModelsController::CloudAuthMode::OAuth);
        world->models.setSelectedChatModel(QStringLiteral("openai-codex/gpt-5.4"));
        // A marker set after the chat model, so that any other value found later was written by
        // the refresh.
        world->core.setCurrentModel(QStringLiteral("before"));
        refreshModels(*world);
        EXPECT_EQ(world->models.selectedChatModel(), testCase.chatModel) << testCase.what;
        // In sign-in mode the current model follows the chat model even when the list is empty and
        // the chat model itself does not change. In another mode the marker stays.
        EXPECT_EQ(world->core.currentModel(), testCase.signInMode ? testCase.chatModel : QStringLiteral("before")) << testCase.what;
    }
}

// Compares the whole script, blank lines included. The runtime is only filled in and none of its
// paths has to exist, as the text is built from the values alone.
TEST(OAuthTerminalScript, IsWrittenAsTheTerminalExpectsIt)
{
    OpenClawRuntimeInstallation runtime;
    runtime.node = QStringLiteral("/opt/node/bin/node");
    // The apostrophe in the path puts the quoting to the test: /h/a'b has to come out as
    // '/h/a'\''b' in every place it is used.
    runtime.package = QStringLiteral("/h/a'b/lib/node_modules/openclaw");
    runtime.prefix = QStringLiteral("/h/a'b");
    runtime.state = QStringLiteral("/h/.openclaw");
    runtime.config = QStringLiteral("/h/.openclaw/openclaw.json");
    const QString preamble = ModelsController::terminalPreamble(runtime);
    // The agent option is handed over as a finished piece of command line: it brings its own
    // leading space and quotes, and is set directly after the provider.
    const QString script = ModelsController::openAIOAuthScript(preamble, QStringLiteral("openai"),
                                                                 QStringLiteral(" --agent ") + ModelsController::terminalQuote(QStringLiteral("main")),
                                                                 QStringLiteral("openai/gpt-5.4"));
    // The literal needs its own delimiter, because the script contains a closing bracket followed
    // by a double quote, which would end a plain raw string early.
    const QString expected = QStringLiteral(R"SCRIPT(#!/bin/zsh
set -u
clear
export PATH='/opt/node/bin:/h/a'\''b/bin':"$PATH"
export OPENCLAW_DIST_DIR='/h/a'\''b/lib/node_modules/openclaw/dist'
export OPENCLAW_STATE_DIR='/h/.openclaw'
export OPENCLAW_CONFIG_PATH='/h/.openclaw/openclaw.json'



OPENCLAW_NODE='/opt/node/bin/node'
OPENCLAW_CLI='/h/a'\''b/lib/node_modules/openclaw/openclaw.mjs'
OPENCLAW_CMD=("$OPENCLAW_NODE" "$OPENCLAW_CLI")
openclaw_selected() { "$OPENCLAW_NODE" "$OPENCLAW_CLI" "$@"; }
OPENCLAW_BIN=openclaw_selected
echo "=========================================="
echo "  OpenAI OAuth Setup (Codex / ChatGPT)"
echo "=========================================="
echo ""

if [ ! -x "$OPENCLAW_NODE" ] || [ ! -f "$OPENCLAW_CLI" ]; then
    echo "[ERROR] selected OpenClaw runtime is incomplete"
    echo "Install OpenClaw first from Install tab."
    echo ""
else
    echo "Running the selected profile: models auth login --provider openai"
    echo ""
    "${OPENCLAW_CMD[@]}" models auth login --provider openai --agent 'main'
    echo ""
    echo "If login succeeded, use model: openai/gpt-5.4"
fi

echo ""
read -r "REPLY?Press Enter to close...")SCRIPT");
    EXPECT_EQ(script, expected);

    runtime.selectedProfile = QStringLiteral("work");
    runtime.serviceLabel = QStringLiteral("ai.openclaw.work");
    runtime.port = 19001;
    // In the script above the profile, label and port are unset, and three blank lines stand in
    // their place after the four exports. Once set, they fill the same three lines, at index 4 to
    // 6.
    const QStringList lines = ModelsController::terminalPreamble(runtime).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.mid(4, 3), (QStringList{QStringLiteral("export OPENCLAW_PROFILE='work'"),
                                            QStringLiteral("export OPENCLAW_LAUNCHD_LABEL='ai.openclaw.work'"),
                                            QStringLiteral("export OPENCLAW_GATEWAY_PORT=19001")}));
}

TEST_F(OAuthSignInState, TerminalLoginWritesAPrivateScriptAndOpensIt)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"agents": {"list": [{"id": "main"}]}})");
    // The fake terminal records how it was started, so no window opens and the login command
    // itself does not run.
    FakeTool &terminal = openclaw.tools().tool(QStringLiteral("x-terminal-emulator"));
    terminal.reply({});
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    world->core.setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
    world->models.openTerminalOpenAIOAuth();
    ASSERT_TRUE(waitUntil([&] { return !world->core.logs().isEmpty(); }));
    EXPECT_EQ(world->core.logs().trimmed(), QStringLiteral("Opened a terminal window for OpenAI OAuth login"));
    // The terminal is started detached: its record may still be being written when it first shows.
    ASSERT_TRUE(waitUntil([&] { return !terminal.calls().isEmpty() && terminal.calls().first().arguments.size() >= 3; }));
    // The terminal receives "-e", the shell and the path of the script, so the command line itself
    // holds none of the script's text.
    const QStringList arguments = terminal.calls().first().arguments;
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments.at(0), QStringLiteral("-e"));
    EXPECT_TRUE(arguments.at(1).endsWith(QLatin1String("zsh")));
    const QFileInfo script(arguments.at(2));
    // The name ends in a UUID of 36 characters, 32 hexadecimal digits and 4 dashes, so two logins
    // do not share a file.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^quillmere-openai-oauth-[0-9A-F-]{36}\\.sh$")).match(script.fileName()).hasMatch());
    // Qt keeps the owner, user, group and others in one hexadecimal digit each. The mask 0x7777
    // retains all four, so equality with the owner and user flags also proves that the group and
    // others have no access.
    EXPECT_EQ(script.permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                                 | QFile::WriteUser | QFile::ExeUser);
    QFile file(script.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("models auth login --provider openai --agent 'main'\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("use model: openai/gpt-5.4\"")));
    // The script outlives the start, since the detached terminal still has to read it; here the
    // test clears it away.
    file.remove();
}

// No application is called Terminal here: the sheet's status and the log say a terminal window opened.
TEST_F(OAuthSignInState, StartingTheLoginFromTheSheetSaysWhatOpened)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"agents": {"list": [{"id": "main"}]}})");
    FakeTool &terminal = openclaw.tools().tool(QStringLiteral("x-terminal-emulator"));
    terminal.reply({});
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    world->core.setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
    world->models.startOAuthLoginFromAssistant();
    // The status is set within the call, before the log reports the start of the terminal.
    EXPECT_EQ(world->models.oauthSetupStatus(), QStringLiteral("A terminal window opened. Finish the browser login, then click Check connection."));
    ASSERT_TRUE(waitUntil([&] { return world->core.logs().contains(QLatin1String("OAuth login")); }));
    EXPECT_TRUE(world->core.logs().contains(QLatin1String("Opened a terminal window for OpenAI OAuth login"))) << world->core.logs().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !terminal.calls().isEmpty() && terminal.calls().first().arguments.size() >= 3; }));
    // The third argument is the path of the script, which nothing else in this test removes.
    QFile::remove(terminal.calls().first().arguments.at(2));
}

TEST_F(OAuthSignInState, FailedTerminalStartIsReported)
{
    // The search path set below includes /usr/bin and /bin, so a real emulator there would be
    // started and the expected failure would not occur.
    for (const char *name : {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")}).isEmpty())
            GTEST_SKIP() << "this machine has a terminal emulator";
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{}");
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    // A PATH with the runtime but no terminal emulator.
    ScopedEnvironment path;
    // Keeps the fake runtime and the system's basic commands within reach, so that only the
    // terminal is not found. No fake emulator was added in this test.
    path.set(QStringLiteral("PATH"), openclaw.tools().path() + QStringLiteral(":/usr/bin:/bin"));
    world->models.openTerminalOpenAIOAuth();
    ASSERT_TRUE(waitUntil([&] { return !world->core.logs().isEmpty(); }));
    // Only the beginning is fixed; the reason after the colon is left open.
    EXPECT_TRUE(world->core.logs().startsWith(QLatin1String("Failed to open OAuth terminal: "))) << world->core.logs().toStdString();
}

// Asking for backend use moves the settings to OpenAI with a sign-in whether or not the check
// passes. What the answer decides is whether the assistant opens and which status it shows.
TEST_F(OAuthSignInState, BackendUseNeedsASignIn)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{}");
    openclaw.node().reply({.output = R"({"auth": {"providers": []}})"});
    for (const bool signedIn : {false, true}) {
        ScopedEnvironment keys;
        if (signedIn)
            keys.set(QStringLiteral("OPENAI_API_KEY"), QStringLiteral("made-up-openai-key-for-a-test"));
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        world->core.setOpenclawInstalledVersion(QStringLiteral("2026.9.6")); // signs in as "openai"
        std::optional<bool> answer;
        // The text handed in becomes the status when the login is missing, so the caller decides
        // how the refusal reads.
        world->models.requireOAuthAuthBeforeBackendUse(QStringLiteral("OAuth login required before using this model."),
                                                [&answer](bool configured) { answer = configured; });
        ASSERT_TRUE(waitUntil([&answer] { return answer.has_value(); }));
        EXPECT_EQ(*answer, signedIn);
        // The assistant opens only on a refusal.
        EXPECT_EQ(world->models.showOAuthSetupAssistant(), !signedIn);
        EXPECT_EQ(world->models.oauthSetupStatus(),
                  signedIn ? QStringLiteral("OAuth connected") : QStringLiteral("OAuth login required before using this model."));
        EXPECT_EQ(world->models.selectedProvider(), ModelsController::AIProvider::OpenAI);
        EXPECT_EQ(world->models.selectedCloudAuthMode(), ModelsController::CloudAuthMode::OAuth);
        EXPECT_EQ(world->models.openAIAuthMethod(), ModelsController::OpenAIAuthMethod::OAuth);
        EXPECT_EQ(world->models.selectedChatResponseMode(), ModelsController::ChatResponseMode::Cloud);
        settle();
    }
    // With the login confirmed, an assistant that is already open stays open and reports the
    // connection, so the user sees the result in the sheet.
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    world->models.setShowOAuthSetupAssistant(true);
    world->models.presentOAuthSetupAssistantIfNeeded(true);
    EXPECT_TRUE(world->models.showOAuthSetupAssistant());
    EXPECT_EQ(world->models.oauthSetupStatus(), QStringLiteral("OAuth connected"));
}
