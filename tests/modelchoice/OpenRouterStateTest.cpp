// The OpenRouter list and key check against a loopback server, and the read-back of the configured
// model from a temporary home. The keys here are made up and never printed.
#include "modelchoice/ModelChoiceWorld.h"
#include "support/ControllerFixture.h"

#include "shell/StateObjectFixture.h"
#include "support/CatalogServer.h"
#include "support/FakeTool.h"
#include "support/FakeToolFolder.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

namespace {

// Has the sk-or- prefix and is longer than the 20 characters the key check asks for, so it gets
// past both tests made before a request is sent.
const QString madeUpKey = QStringLiteral("sk-or-v1-0123456789abcdef"); // 25 characters

} // namespace

using Mode = ModelsController::InferenceMode;
using Provider = ModelsController::AIProvider;

// Points the model choice at a loopback server, so a test can script the answer, trigger a list
// refresh or key check, and then read the request heads, the state and the log. The server
// outlives the worlds built in a test's loop and keeps their requests, which is why the tests look
// at the last request or at those since a remembered count.
class OpenRouterState : public ControllerFixture
{
protected:
    // The service is swapped before the world is handed out, so a refresh or key check started by
    // the test goes to the loopback port. Only the base address is given here; the /api/v1 paths
    // come from the service.
    std::unique_ptr<ModelChoiceWorld> makeServedWorld()
    {
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        world->models.replaceOpenRouterService(
            std::make_shared<OpenRouterService>(QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(server.port()))));
        return world;
    }
    // Refreshes and waits for the log line the refresh ends with.
    void refresh(ModelChoiceWorld &world)
    {
        // The size is taken before the call, so that lines already in the log do not end the wait.
        // A failed ASSERT in this helper leaves only the helper; the calling test goes on.
        const qsizetype before = world.core.logs().size();
        world.models.refreshOpenRouterModels();
        ASSERT_TRUE(waitUntil([&] { return world.core.logs().size() > before; }));
    }
    // Trimmed first, because a log ending in a newline would otherwise yield an empty last line.
    static QString lastLine(const ModelChoiceWorld &world) { return world.core.logs().trimmed().split(QLatin1Char('\n')).last(); }

    CatalogServer server;
};

TEST_F(OpenRouterState, ModelListSendsTheKeyOnlyWithOpenRoutersPrefix)
{
    server.answer({.body = R"({"data": []})"});
    // The three rows are a key with the prefix, one without it, and none. Only the first may
    // appear in a request.
    for (const QString &key : {madeUpKey, QStringLiteral("or-not-a-key-0123456789"), QString()}) {
        std::unique_ptr<ModelChoiceWorld> world = makeServedWorld();
        // Blanks and a newline surround the key, as after a careless paste. The header compared
        // below holds the bare key followed directly by the line end, so they must be stripped.
        world->models.setOpenRouterApiKey(QStringLiteral("  ") + key + QStringLiteral("\n"));
        refresh(*world);
        const QByteArray head = server.requests().last();
        EXPECT_TRUE(head.startsWith("GET /api/v1/models "));
        EXPECT_TRUE(head.contains("HTTP-Referer: https://quillmere.app\r\n"));
        EXPECT_TRUE(head.contains("X-Title: Quillmere\r\n"));
        EXPECT_TRUE(head.contains("Accept: application/json\r\n"));
        const bool authorized = head.contains("Authorization: Bearer " + madeUpKey.toUtf8() + "\r\n");
        EXPECT_EQ(authorized, key == madeUpKey);
        // Also rules out an Authorization header with some other value, which the comparison with
        // the made-up key would miss.
        EXPECT_EQ(head.contains("Authorization"), key == madeUpKey);
    }
}

TEST_F(OpenRouterState, FailuresEmptyTheLiveListAndKeepTheChoice)
{
    // The first row has a well-formed list under status 500, so the status alone must make it
    // fail. The second is JSON that breaks off in the middle.
    const struct
    {
        CatalogServer::Answer answer;
        const char *line;
    } cases[] = {
        {{.status = 500, .body = R"({"data": [{"id": "a/b"}]})"}, "OpenRouter model list unavailable"},
        {{.body = "{\"data\": [{\"id\": "}, "OpenRouter model list refresh failed: "},
    };
    for (const auto &testCase : cases) {
        server.answer(testCase.answer);
        std::unique_ptr<ModelChoiceWorld> world = makeServedWorld();
        // Seeds a list and a choice, so that an emptied list is a visible change. The choice
        // survives a failure, whereas a successful refresh with an empty list clears it, as the
        // last row of the next test shows.
        world->models.setOpenRouterModelsLive({{QStringLiteral("openrouter/x/y"), QStringLiteral("Y")}});
        world->models.setSelectedOpenRouterModel(QStringLiteral("openrouter/x/y"));
        refresh(*world);
        EXPECT_TRUE(world->models.openRouterModelsLive().isEmpty());
        EXPECT_EQ(world->models.selectedOpenRouterModel(), QStringLiteral("openrouter/x/y"));
        // Only the start is compared, since the second expected line stops at its colon.
        EXPECT_TRUE(lastLine(*world).startsWith(QLatin1String(testCase.line))) << lastLine(*world).toStdString();
    }
}

TEST_F(OpenRouterState, RefreshChoosesTheOpenRouterModel)
{
    // The entry with a blank id is dropped, which leaves the 2 in the log line. The order by name
    // ignores case: "one" comes before "Two", though a plain byte comparison would put the capital
    // T first. The ids gain a prefix, so a/one becomes openrouter/a/one.
    const QByteArray two = R"({"data": [{"id": "b/two", "name": "Two"}, {"id": "a/one", "name": "one"}, {"id": " "}]})";
    const struct
    {
        const char *what;
        QByteArray body;
        // An OpenRouter chat model takes precedence over the list: openrouter/c/three is chosen in
        // the first row although the answer does not offer it. Otherwise the previous choice stays
        // if listed, and falls back to the first entry or to nothing.
        QString chatModel, before, after;
        const char *line;
    } cases[] = {
        {"an OpenRouter chat model is copied", two, QStringLiteral("openrouter/c/three"), QStringLiteral("openrouter/b/two"),
         QStringLiteral("openrouter/c/three"), "✓ Loaded 2 OpenRouter models"},
        {"a listed choice stays", two, QStringLiteral("lmstudio/q"), QStringLiteral("openrouter/b/two"),
         QStringLiteral("openrouter/b/two"), "✓ Loaded 2 OpenRouter models"},
        {"an unlisted choice becomes the first by name", two, QString(), QStringLiteral("openrouter/gone"),
         QStringLiteral("openrouter/a/one"), "✓ Loaded 2 OpenRouter models"},
        {"an empty list leaves no choice", R"({"data": []})", QString(), QStringLiteral("openrouter/gone"), QString(),
         "✓ Loaded 0 OpenRouter models"},
    };
    for (const auto &testCase : cases) {
        server.answer({.body = testCase.body});
        std::unique_ptr<ModelChoiceWorld> world = makeServedWorld();
        world->models.setSelectedChatResponseMode(ModelsController::ChatResponseMode::Local); // no reconciling here
        world->models.setSelectedChatModel(testCase.chatModel);
        world->models.setSelectedOpenRouterModel(testCase.before);
        refresh(*world);
        EXPECT_EQ(world->models.selectedOpenRouterModel(), testCase.after) << testCase.what;
        EXPECT_EQ(lastLine(*world), QString::fromUtf8(testCase.line)) << testCase.what;
    }
}

TEST_F(OpenRouterState, KeyCheckByLengthPrefixAndStatus)
{
    // The rows pass the gates in turn. Nineteen characters end the check silently, twenty without
    // the prefix end it with a warning, and neither sends a request. Exactly twenty with the
    // prefix is enough to ask the server, and then 200 alone counts as verified.
    const struct
    {
        const char *what;
        QString key;
        int status;
        bool requested, verified;
        const char *line; // "" when nothing is logged
    } cases[] = {
        {"19 characters", QStringLiteral("sk-or-0123456789abc"), 200, false, false, ""},
        {"without the prefix", QStringLiteral("xx-or-0123456789abcd"), 200, false, false,
         "Warning: OpenRouter key should start with 'sk-or-'"},
        {"20 characters, 200", QStringLiteral("sk-or-0123456789abcd"), 200, true, true, "✓ OpenRouter key verified successfully"},
        {"204 is not 200", QStringLiteral("sk-or-0123456789abcd"), 204, true, false, "✗ OpenRouter key verification failed"},
        {"401", madeUpKey, 401, true, false, "✗ OpenRouter key verification failed"},
    };
    for (const auto &testCase : cases) {
        // A 204 response has no body by the HTTP standard, so that row sends none.
        server.answer({.status = testCase.status, .body = testCase.status == 204 ? QByteArray() : QByteArray("{}")});
        std::unique_ptr<ModelChoiceWorld> world = makeServedWorld();
        // Starts the flag at the opposite of the expected value. A flag left untouched fails the
        // row, also where the key is turned down without a request.
        world->models.setOpenRouterKeyVerified(!testCase.verified);
        world->models.setOpenRouterApiKey(testCase.key);
        // The server still holds the requests of earlier rows, so only those past this count are
        // considered.
        const qsizetype requests = server.requestCount();
        world->models.verifyOpenRouterKey();
        if (testCase.requested) {
            ASSERT_TRUE(waitUntil([&] { return world->core.logs().contains(QString::fromUtf8(testCase.line)); })) << testCase.what;
        }
        // A row without a request has no answer to wait for; this gives an unwanted request time
        // to arrive and be counted.
        settle();
        EXPECT_EQ(world->models.openRouterKeyVerified(), testCase.verified) << testCase.what;
        EXPECT_EQ(server.requestCount() > requests, testCase.requested) << testCase.what;
        if (testCase.requested) {
            // The list refresh of an earlier verified key may reach the server in between.
            const QList<QByteArray> since = server.requests().mid(requests);
            const auto check = std::find_if(since.cbegin(), since.cend(),
                                            [](const QByteArray &head) { return head.startsWith("GET /api/v1/auth/key "); });
            // Stops the test before the iterator is dereferenced below.
            ASSERT_NE(check, since.cend()) << testCase.what;
            EXPECT_TRUE(check->contains("Authorization: Bearer " + testCase.key.toUtf8() + "\r\n")) << testCase.what;
        }
        if (*testCase.line == '\0')
            EXPECT_TRUE(world->core.logs().isEmpty()) << testCase.what;
        else
            EXPECT_TRUE(world->core.logs().contains(QString::fromUtf8(testCase.line))) << testCase.what;
    }
}

// The read-back alone on the model choice; the start-up's read-back on the whole application,
// whose start-up sequence and stored preferences it is.
class ConfiguredModelReadBack : public StateObjectFixture
{
protected:
    // Writes the model as a plain string under agents.defaults.model. The name is spliced in
    // without escaping, so it must not contain quotes or backslashes.
    void configure(const QByteArray &model)
    {
        home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"agents": {"defaults": {"model": ")" + model + R"("}}})");
    }
    // Settles after the call, so that work it sets off, such as the sign-in query for an openai/
    // model, can finish before the state is compared.
    void readBack(ModelChoiceWorld &world)
    {
        world.models.loadOpenRouterModelFromConfig();
        settle();
    }
    // A file that cannot be opened reads as empty, so a check that something is absent proves
    // little unless another check finds expected text first.
    QByteArray configuration() const
    {
        QFile file(home.filePath(QStringLiteral(".openclaw/openclaw.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ConfiguredModelReadBack, EachPrefixSetsItsBackend)
{
    // The prefix picks the mode. An lmstudio/ model also sets the local identifier without that
    // prefix: lmstudio/google/gemma-4-e4b becomes google/gemma-4-e4b. The selected catalog name
    // changes only if the model is known there. The anthropic/ row ends in Cloud mode with the
    // current model still "Unknown".
    const struct
    {
        QByteArray configured;
        Mode mode;
        QString currentModel, chatModel, localModel, selectedModel;
    } cases[] = {
        {"openrouter/z-ai/glm-5.3-flash", Mode::Cloud, QStringLiteral("openrouter/z-ai/glm-5.3-flash"),
         QStringLiteral("openrouter/z-ai/glm-5.3-flash"), {}, QStringLiteral("before")},
        {"openai-codex/gpt-5.4", Mode::OAuth, QStringLiteral("openai-codex/gpt-5.4"), QStringLiteral("openai-codex/gpt-5.4"), {},
         QStringLiteral("before")},
        {"anthropic/claude-sonnet-5", Mode::Cloud, QStringLiteral("Unknown"), {}, {}, QStringLiteral("before")},
        {"lmstudio/google/gemma-4-e4b", Mode::Local, QStringLiteral("lmstudio/google/gemma-4-e4b"),
         QStringLiteral("lmstudio/google/gemma-4-e4b"), QStringLiteral("google/gemma-4-e4b"), QStringLiteral("Gemma 4 E4B Q4_K_M")},
        {"lmstudio/unknown/thing", Mode::Local, QStringLiteral("lmstudio/unknown/thing"), QStringLiteral("lmstudio/unknown/thing"),
         QStringLiteral("unknown/thing"), QStringLiteral("before")},
    };
    for (const auto &testCase : cases) {
        // Each row a home with no chat model stored: a stored model of the user's own would stay.
        preferences().remove(QString::fromLatin1(ModelsController::chatSelectedModelKey.name));
        configure(testCase.configured);
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        // A marker: where a row expects "before", the read-back must have left the selected
        // catalog name alone.
        world->localModels.setSelectedModel(QStringLiteral("before"));
        readBack(*world);
        const char *what = testCase.configured.constData();
        EXPECT_EQ(world->models.inferenceMode(), testCase.mode) << what;
        EXPECT_EQ(world->core.currentModel(), testCase.currentModel) << what;
        // The anthropic/ row gives no chat model, and nothing is claimed about it there.
        if (!testCase.chatModel.isEmpty()) {
            EXPECT_EQ(world->models.selectedChatModel(), testCase.chatModel) << what;
        }
        EXPECT_EQ(world->localModels.selectedLocalLMStudioModel(), testCase.localModel) << what;
        EXPECT_EQ(world->localModels.selectedModel(), testCase.selectedModel) << what;
    }
}

// A returning user's start, with a chat model stored and a local model configured in OpenClaw:
// the chat takes the configured model, never "lmstudio/" before the install's catalog name, and
// a model of the user's own that is one stays.
TEST_F(ConfiguredModelReadBack, AStartKeepsTheChatOnAModelTheRuntimeHas)
{
    // Written once, since the configured model is the same for each row; only the stored
    // preferences differ.
    configure("lmstudio/stub/qm-test");
    // The prefix alone does not save a stored model. The second row starts with lmstudio/ but
    // continues with a catalog name and is replaced; the third continues with a model identifier
    // and stays, even though it differs from the configured one.
    const struct
    {
        const char *stored, *responseMode, *expected;
    } cases[] = {
        {"openrouter/qwen/qwen3.8-flash", "Cloud", "lmstudio/stub/qm-test"},
        {"lmstudio/Qwen 3.5 9B Q4_K_M", "Local", "lmstudio/stub/qm-test"}, // as an earlier build left it
        {"lmstudio/qwen/qwen3-4b", "Local", "lmstudio/qwen/qwen3-4b"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.stored);
        // Both preferences are stored before the state is made, so that its start-up finds them as
        // a returning user's would.
        preferences().set(ModelsController::chatSelectedModelKey, QString::fromUtf8(testCase.stored));
        preferences().set(ModelsController::chatResponseModeKey, QString::fromUtf8(testCase.responseMode));
        std::unique_ptr<InstallerViewModel> state = makeState();
        ASSERT_TRUE(bootstrapToEnd(*state));
        // The read-back, then the LM Studio listings it starts (this home has no LM Studio).
        settle();
        settle();
        ASSERT_EQ(state->localModels()->selectedLocalLMStudioModel(), QStringLiteral("stub/qm-test"));
        EXPECT_FALSE(state->localModels()->selectedModel().isEmpty()); // the install's catalog choice, a name for people
        EXPECT_EQ(state->models()->inferenceMode(), InstallerViewModel::InferenceMode::Local);
        EXPECT_EQ(state->core()->currentModel(), QStringLiteral("lmstudio/stub/qm-test"));
        EXPECT_EQ(state->models()->selectedChatModel(), QString::fromUtf8(testCase.expected));
        // The corrected model must reach the stored preference as well, or the next start would
        // begin again from the old one.
        EXPECT_EQ(preferences().get(ModelsController::chatSelectedModelKey), QString::fromUtf8(testCase.expected));
    }
}

TEST_F(ConfiguredModelReadBack, OpenAIModelsFollowTheSignInReport)
{
    // Placed in the temporary home's .npm-global/bin, not in a folder put on the path as in the
    // usage tests.
    FakeTool openclaw{home.filePath(QStringLiteral(".npm-global/bin")), QStringLiteral("openclaw")};
    // The openai/ prefix does not settle the mode by itself. A report with an oauth profile for
    // openai gives OAuth and makes the configured model current; a report without providers gives
    // Cloud and leaves the current model "Unknown".
    const struct
    {
        QByteArray report;
        Mode mode;
    } cases[] = {
        {R"({"auth": {"providers": [{"provider": "openai", "profiles": {"oauth": 1}}]}})", Mode::OAuth},
        {R"({"auth": {"providers": []}})", Mode::Cloud},
    };
    for (const auto &testCase : cases) {
        openclaw.reply({.output = testCase.report});
        configure("openai/gpt-5.4");
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        readBack(*world);
        EXPECT_EQ(world->models.inferenceMode(), testCase.mode);
        EXPECT_EQ(world->core.currentModel(),
                  testCase.mode == Mode::OAuth ? QStringLiteral("openai/gpt-5.4") : QStringLiteral("Unknown"));
    }
    // Shows that the tool was really asked, and guards first() against an empty list. Calls add up
    // over the rows, so the first one belongs to the first row.
    ASSERT_FALSE(openclaw.calls().isEmpty());
    EXPECT_TRUE(openclaw.calls().first().arguments.join(QLatin1Char(' ')).startsWith(QLatin1String("models status")));
}

// An outdated identifier is replaced both in the running state and in the file. Here
// moonshot/kimi-k2.5 turns into openrouter/openai/gpt-5.4-mini, which is also the selected
// OpenRouter model afterwards.
TEST_F(ConfiguredModelReadBack, LegacyIdIsWrittenBackRepaired)
{
    configure("moonshot/kimi-k2.5");
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    readBack(*world);
    EXPECT_EQ(world->models.inferenceMode(), Mode::Cloud);
    EXPECT_EQ(world->core.currentModel(), QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    EXPECT_EQ(world->models.selectedOpenRouterModel(), QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    // Has to hold together with the next check: an unreadable file gives an empty text, which
    // would pass the search for "kimi" on its own.
    EXPECT_TRUE(configuration().contains("openrouter/openai/gpt-5.4-mini"));
    EXPECT_FALSE(configuration().contains("kimi"));
}

TEST_F(ConfiguredModelReadBack, NothingConfiguredChangesNothing)
{
    // The null array stands for a home without the file and must come first, because a file
    // written by a later row stays in place. The others are broken JSON, a root that is not an
    // object, and an object without a model.
    for (const QByteArray &contents : {QByteArray(), QByteArray("{not json"), QByteArray("[]"), QByteArray("{}")}) {
        if (!contents.isNull())
            home.write(QStringLiteral(".openclaw/openclaw.json"), contents);
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        readBack(*world);
        // The same values a world has without a read-back, so none of the four contents may set a
        // model or leave Cloud mode.
        EXPECT_EQ(world->core.currentModel(), QStringLiteral("Unknown"));
        EXPECT_EQ(world->models.inferenceMode(), Mode::Cloud);
    }
}

TEST_F(OpenRouterState, ProviderPagesOpenInTheBrowser)
{
    FakeToolFolder tools;
    // Takes the place of the platform's opening tool, so the address is recorded as an argument
    // and no browser window appears.
    FakeTool &opener = tools.standIn(platform::Tool::Open, QStringLiteral("open"));
    opener.reply({});
    std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
    const struct
    {
        Provider provider;
        const char *page;
    } pages[] = {
        {Provider::OpenRouter, "https://openrouter.ai/keys"},
        {Provider::Gemini, "https://aistudio.google.com/app/apikey"},
        {Provider::Custom, "https://docs.openclaw.ai"},
    };
    for (const auto &page : pages) {
        world->models.setSelectedProvider(page.provider);
        world->models.openProviderURL();
        // Gives the opener time to run, so that last() below refers to this row's page and not the
        // one before.
        settle();
        ASSERT_FALSE(opener.calls().isEmpty());
        EXPECT_EQ(opener.calls().last().arguments, QStringList{QString::fromLatin1(page.page)});
    }
    world->models.openOpenClawDocs();
    settle();
    // Three provider pages and the documentation make four, so each request opened exactly one
    // page.
    EXPECT_EQ(opener.calls().size(), 4);
    EXPECT_EQ(opener.calls().last().arguments, QStringList{QStringLiteral("https://docs.openclaw.ai")});
}

TEST_F(ConfiguredModelReadBack, StartUpReadsTheConfiguredModelAndAsksForTheList)
{
    configure("openrouter/z-ai/glm-5.3-flash");
    // This fixture has no server of its own. Declared before the state, it is also destroyed after
    // it.
    CatalogServer server;
    server.answer({.body = R"({"data": [{"id": "z-ai/glm-5.3-flash", "name": "GLM"}]})"});
    std::unique_ptr<InstallerViewModel> state = makeState();
    // Swapped in before the start-up runs, since the start-up itself asks for the list.
    state->models()->replaceOpenRouterService(
        std::make_shared<OpenRouterService>(QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(server.port()))));
    ASSERT_TRUE(bootstrapToEnd(*state));
    // The read-back and the list answer are awaited separately, so the test does not depend on
    // which comes first.
    ASSERT_TRUE(waitUntil([&state] { return state->core()->currentModel() == QStringLiteral("openrouter/z-ai/glm-5.3-flash"); }));
    ASSERT_TRUE(waitUntil([&state] { return state->core()->logs().contains(QStringLiteral("✓ Loaded 1 OpenRouter models")); }));
    EXPECT_EQ(state->models()->inferenceMode(), InstallerViewModel::InferenceMode::Cloud);
    // The listed id z-ai/glm-5.3-flash matches the configured model once prefixed with
    // openrouter/, so the refresh keeps it as the choice.
    EXPECT_EQ(state->models()->selectedOpenRouterModel(), QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    // Lets work still under way finish before the state and the server go out of scope.
    settle();
}
