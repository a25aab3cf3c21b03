// The model selection against the real tool: the configured model it writes read back into the
// backend selection and into the chat's header, a retired id rewritten into a configuration it accepts, the sign-in check
// before and after a key, its model list for the chat agent, and the terminal preamble run by zsh.
#include "realpeer/StatePeerTest.h"

#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThreadPool>

namespace {

// The helpers come at the configuration from two sides: setModel has the real tool write it, while
// readBack and checked ask the application's view model what it makes of the result. A test
// therefore compares two independent readers of the same files under the temporary home.
class ModelSelectionPeer : public StatePeerTest
{
protected:
    // The value goes to the tool as JSON because of --strict-json, so the id is wrapped in double
    // quotes: lmstudio/x is passed as "lmstudio/x". Nothing is escaped, so the id must hold no
    // quote or backslash. The assertion is fatal only to this helper: after a failure the calling
    // test still runs on.
    void setModel(const QString &model)
    {
        const auto set = openclaw({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("agents.defaults.model"),
                                   QLatin1Char('"') + model + QLatin1Char('"'), QStringLiteral("--strict-json")});
        ASSERT_EQ(set.exitStatus, 0) << RealPeer::printed(set).toStdString();
    }
    // Waiting takes two steps. The pool wait blocks the main thread until the background work is
    // done, so a result posted back to that thread can only be handled afterwards. The second wait
    // has a condition that is never true and simply runs its full 200 ms.
    static void readBack(InstallerViewModel &state)
    {
        state.models()->loadOpenRouterModelFromConfig();
        QThreadPool::globalInstance()->waitForDone();
        MainThreadWait::until([] { return false; }, 200); // lets the answer arrive
    }
    // Turns the callback into a return value by waiting up to two minutes for it. No answer in
    // that time records a failure and returns false, so a test that expects false still fails
    // instead of taking silence for "not signed in".
    static bool checked(InstallerViewModel &state)
    {
        std::optional<bool> answer;
        state.models()->refreshOAuthAuthStatus([&answer](bool configured) { answer = configured; });
        EXPECT_TRUE(MainThreadWait::until([&answer] { return answer.has_value(); }, 120000));
        return answer.value_or(false);
    }
};

TEST_F(ModelSelectionPeer, LocalModelTheToolSetReadsBackAsTheLocalBackend)
{
    // The tool sets only a model it can resolve: LM Studio's provider declares this one.
    const auto provider = openclaw({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("models.providers.lmstudio"),
                                    QStringLiteral(R"({"baseUrl": "http://127.0.0.1:1234/v1", "apiKey": "lm-studio",
                                                      "api": "openai-completions",
                                                      "models": [{"id": "google/gemma-4-e4b", "name": "Gemma 4 E4B"}]})"),
                                    QStringLiteral("--strict-json")});
    ASSERT_EQ(provider.exitStatus, 0) << RealPeer::printed(provider).toStdString();
    // Only the first segment names the provider; the rest, google/gemma-4-e4b, is the model's id
    // and has a slash of its own. The expectations below would fail if the id were cut at its last
    // slash.
    setModel(QStringLiteral("lmstudio/google/gemma-4-e4b"));
    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    readBack(state);
    EXPECT_EQ(state.models()->inferenceMode(), InstallerViewModel::InferenceMode::Local);
    EXPECT_EQ(state.localModels()->selectedLocalLMStudioModel(), QStringLiteral("google/gemma-4-e4b"));
    // The provider entry above names the model just "Gemma 4 E4B", so the longer name expected
    // here cannot be a plain copy of what the configuration says.
    EXPECT_EQ(state.localModels()->selectedModel(), QStringLiteral("Gemma 4 E4B Q4_K_M"));

    // The chat's own read-back names the model the tool set, and keeps the local choice.
    state.models()->refreshOpenClawChatInfo();
    // Checked before the main thread waits, so the refresh has to set this text within the call
    // itself. It also gives the wait below a real change to observe, as "Ready" can then not be
    // left over from earlier.
    EXPECT_EQ(state.chat()->chatStatus(), QStringLiteral("Checking setup..."));
    EXPECT_TRUE(MainThreadWait::until([&state] { return state.chat()->chatStatus() == QLatin1String("Ready"); }, 120000));
    EXPECT_EQ(state.core()->currentModel(), QStringLiteral("lmstudio/google/gemma-4-e4b"));
    EXPECT_EQ(state.localModels()->selectedLocalLMStudioModel(), QStringLiteral("google/gemma-4-e4b"));
    EXPECT_EQ(state.models()->inferenceMode(), InstallerViewModel::InferenceMode::Local);
}

TEST_F(ModelSelectionPeer, RetiredIdIsRewrittenIntoAConfigurationTheToolAccepts)
{
    // The tool no longer sets the retired id; a configuration written by an older release holds it.
    const auto created = openclaw({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("gateway.mode"), QStringLiteral("local")});
    ASSERT_EQ(created.exitStatus, 0) << RealPeer::printed(created).toStdString();
    // The set command above leaves a configuration file written by the tool itself, and the
    // retired id is then put in by editing the JSON directly, past the tool's own check of model
    // names.
    QFile file(home() + QStringLiteral("/.openclaw/openclaw.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject configuration = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    // QJsonObject has value semantics: this is a copy, empty when the file has no agents entry.
    // The edit reaches the configuration only through the insert that puts the copy back.
    QJsonObject agents = configuration.value(QStringLiteral("agents")).toObject();
    agents.insert(QStringLiteral("defaults"), QJsonObject{{QStringLiteral("model"), QStringLiteral("moonshot/kimi-k2.5")}});
    configuration.insert(QStringLiteral("agents"), agents);
    // Truncating matters because the new text may be shorter than the old one, whose tail would
    // otherwise stay behind and spoil the JSON.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(configuration).toJson());
    // Closing flushes the buffered text, so the view model created next finds the whole file on
    // disk.
    file.close();

    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    readBack(state);
    EXPECT_EQ(state.models()->inferenceMode(), InstallerViewModel::InferenceMode::Cloud);
    // The retired moonshot/kimi-k2.5 must come out as this OpenRouter id. The tool is then asked
    // about the same file, since a value corrected only in memory would pass here too.
    EXPECT_EQ(state.core()->currentModel(), QStringLiteral("openrouter/openai/gpt-5.4-mini"));

    const auto validate = openclaw({QStringLiteral("config"), QStringLiteral("validate"), QStringLiteral("--json")});
    const QString printed = RealPeer::printed(validate);
    EXPECT_EQ(validate.exitStatus, 0) << printed.toStdString();
    // The printed text is standard output followed by standard error, so the report is picked out
    // as the first JSON object instead of parsing the whole text.
    const std::optional<QJsonObject> report = InstallerEngine::firstJSONObject(printed);
    ASSERT_TRUE(report) << printed.toStdString();
    EXPECT_EQ(report->value(QStringLiteral("valid")), QJsonValue(true)) << printed.toStdString();
    const auto model = openclaw({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("agents.defaults.model")});
    EXPECT_TRUE(RealPeer::printed(model).contains(QStringLiteral("openrouter/openai/gpt-5.4-mini"))) << RealPeer::printed(model).toStdString();
}

TEST_F(ModelSelectionPeer, SignInCheckFindsAKeyOnceOneIsStored)
{
    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    // The version is given by hand. It matters because the application picks its sign-in option by
    // version, as the version-line test in ModelsPeerTest.cpp shows.
    state.core()->setOpenclawInstalledVersion(QString::fromLatin1(RealPeer::openclawVersion));
    state.models()->setInferenceMode(InstallerViewModel::InferenceMode::OAuth);
    // The check before the key is the baseline: without it, the true answer further down could
    // come from something other than the stored key.
    EXPECT_FALSE(checked(state));
    EXPECT_EQ(state.models()->oauthSetupStatus(), QStringLiteral("OAuth login required"));

    // A made-up key: stored through the tool's own credential command, never sent anywhere.
    const StepResult stored = InstallerEngine().writeApiKeyToConfig(QStringLiteral("openai"), QStringLiteral("sk-proj-madeupmadeupmadeup0123"));
    ASSERT_EQ(stored.state, InstallState::Ok) << stored.message.toStdString();
    // Asked of the same view model, so the earlier false must not be remembered: the new key has
    // to be noticed without a restart.
    EXPECT_TRUE(checked(state));
    EXPECT_EQ(state.models()->oauthSetupStatus(), QStringLiteral("OAuth connected"));
}

TEST_F(ModelSelectionPeer, ModelListOfTheChatAgentReadsAsNoSignInModels)
{
    const auto list = openclaw({QStringLiteral("models"), QStringLiteral("list"), QStringLiteral("--agent"),
                                QStringLiteral("main"), QStringLiteral("--json")});
    ASSERT_EQ(list.exitStatus, 0) << RealPeer::printed(list).toStdString();
    // The reply's form: a count and the models, the notice on standard error.
    const QJsonObject reply = QJsonDocument::fromJson(list.output).object();
    // Only standard output is parsed here. With the notice from standard error joined on, the text
    // would no longer be one JSON document and the object would come out empty.
    EXPECT_TRUE(reply.contains(QStringLiteral("count"))) << list.output.left(2000).toStdString();
    EXPECT_TRUE(reply.value(QStringLiteral("models")).isArray()) << list.output.left(2000).toStdString();

    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    state.core()->setOpenclawInstalledVersion(QString::fromLatin1(RealPeer::openclawVersion));
    // No key is stored in this test, so the signed-in state is set by hand before the list is
    // requested.
    state.models()->setCloudProviderAuthConfigured(true);
    state.models()->refreshOAuthModels();
    // Waits for a fragment of the log line, so a differently worded line about OAuth models also
    // ends the wait, and the exact comparison below then shows its text.
    ASSERT_TRUE(MainThreadWait::until([&state] { return state.core()->logs().contains(QLatin1String("OAuth model")); }, 120000))
        << state.core()->logs().toStdString();
    // Compares the whole log, not just a part: the refresh must leave this single line, with no
    // warning beside it.
    EXPECT_EQ(state.core()->logs().trimmed(), QStringLiteral("✓ Loaded 0 OAuth models"));
    EXPECT_EQ(state.models()->oauthSetupStatus(), QStringLiteral("No available OAuth models reported by OpenClaw"));
}

TEST_F(ModelSelectionPeer, TerminalPreambleRunsTheSelectedToolUnderAHomeWithAQuote)
{
    // The folder name has both an apostrophe and a space. Unquoted in the script, the first would
    // open a string and the second would split the path into two words.
    const QString quoted = home() + QStringLiteral("/it's home");
    ASSERT_TRUE(QDir().mkpath(quoted + QStringLiteral("/.openclaw")));
    OpenClawRuntimeInstallation runtime;
    runtime.node = RealPeer::nodeBinary();
    runtime.package = RealPeer::openclawPackage();
    runtime.prefix = RealPeer::openclawPrefix();
    runtime.state = quoted + QStringLiteral("/.openclaw");
    runtime.config = quoted + QStringLiteral("/.openclaw/openclaw.json");
    // The two lines added after the preamble expose what it defined. print -r -- writes the path
    // without interpreting backslashes, and the quoted array expansion keeps each element one
    // word, so paths with spaces stay whole.
    const QString script = ModelsController::terminalPreamble(runtime)
                           + QStringLiteral("\nprint -r -- \"$OPENCLAW_STATE_DIR\"\n\"${OPENCLAW_CMD[@]}\" --version");
    // The -f option keeps zsh from reading the user's startup files, so the variables printed must
    // come from the preamble.
    const auto run = RealPeer::run(QStringLiteral("/bin/zsh"), {QStringLiteral("-f"), QStringLiteral("-c"), script}, quoted);
    const QString printed = RealPeer::printed(run);
    EXPECT_EQ(run.exitStatus, 0) << printed.toStdString();
    // The newline is part of the match: the path has to end right after .openclaw, so a longer
    // path such as that of openclaw.json does not count.
    EXPECT_TRUE(printed.contains(quoted + QStringLiteral("/.openclaw\n"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QString::fromLatin1(RealPeer::openclawVersion))) << printed.toStdString();
}

} // namespace
