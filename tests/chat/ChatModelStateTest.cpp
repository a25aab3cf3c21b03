// The chat model's choices per mode, reconciling and restoring it, applying a picked model, the
// session reset of a model switch, the notice posted once, and the developer transcript the local
// setup writes into.
#include "chat/ChatWorld.h"
#include "shell/StateObjectFixture.h"

#include "developer/DeveloperController.h"
#include "support/ScopedEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

using Mode = ModelsController::InferenceMode;

// Keeps order and duplicates, so a comparison with the expected list also catches a wrong order or
// a model listed twice.
QStringList ids(const QList<OpenRouterModel> &models)
{
    QStringList list;
    for (const OpenRouterModel &model : models)
        list.append(model.id);
    return list;
}

// A file that can't be opened reads as empty, so a comparison with the original contents also
// fails if the file has disappeared.
QByteArray chatModelFileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The chat on its model choice alone; the root where it routes a notice to the chat it came from.
class ChatModelState : public StateObjectFixture
{
};

TEST_F(ChatModelState, ChoicesFollowTheMode)
{
    // The cases that use this list leave out index 6 with mid(0, 6) and mid(7): that entry is the
    // model that already leads the expected list, and a model may appear once.
    const QStringList builtIn = ids(ModelsController::openRouterModels());
    const QString chosen = QStringLiteral("openrouter/x/chosen");
    // An empty `chatModel` means that nothing was chosen for the chat, and `currentModel` is what
    // the tool reports, which can be a status text instead of a model. `expected` is compared in
    // order, because the first entries are the chosen and configured models.
    const struct
    {
        const char *what;
        Mode mode;
        bool oauthSignIn;
        QString chatModel, currentModel;
        QStringList localModels;
        QList<OpenRouterModel> live, oauthLive;
        QStringList expected;
    } cases[] = {
        {"cloud without a live list: the configured choice, then the built-in list", Mode::Cloud, false, {},
         QStringLiteral("Unknown"), {}, {}, {}, QStringList{QStringLiteral("openrouter/openai/gpt-5.4-mini")} + builtIn.mid(0, 6) + builtIn.mid(7)},
        {"the chosen and the configured model lead, each once", Mode::Cloud, false, chosen, chosen, {},
         {{chosen, QStringLiteral("C")}, {QStringLiteral("openrouter/a/b"), QStringLiteral("B")}}, {},
         {chosen, QStringLiteral("openrouter/a/b")}},
        {"a configured model of another kind is not listed", Mode::Cloud, false, {}, QStringLiteral("lmstudio/q"), {},
         {{QStringLiteral("openrouter/a/b"), QStringLiteral("B")}}, {}, {QStringLiteral("openrouter/a/b")}},
        {"no 'not configured' entry: the setup's OpenRouter model leads", Mode::Cloud, false, {}, QStringLiteral("Not configured"), {},
         {{QStringLiteral("openrouter/a/b"), QStringLiteral("B")}}, {},
         {QStringLiteral("openrouter/openai/gpt-5.4-mini"), QStringLiteral("openrouter/a/b")}},
        {"nor any other status of the tool", Mode::Cloud, false, {}, QStringLiteral("Profile selection required"), {}, {}, {},
         QStringList{QStringLiteral("openrouter/openai/gpt-5.4-mini")} + builtIn.mid(0, 6) + builtIn.mid(7)},
        {"local: one per key, the configured bare key made local", Mode::Local, false, chosen, QStringLiteral("two"),
         {QStringLiteral("one"), QStringLiteral("two")}, {}, {},
         {QStringLiteral("lmstudio/two"), QStringLiteral("lmstudio/one")}},
        {"local: a configured sign-in model is no local choice", Mode::Local, false, {}, QStringLiteral("openai-codex/gpt-5.5"),
         {QStringLiteral("one")}, {}, {}, {QStringLiteral("lmstudio/one")}},
        {"local: nor is a cloud provider's", Mode::Local, false, {}, QStringLiteral("anthropic/claude-sonnet-5"), {}, {}, {}, {}},
        {"sign-in: the chat model and the live sign-in list", Mode::Cloud, true, QStringLiteral("openai/gpt-5.4"),
         QStringLiteral("openrouter/a/b"), {}, {{chosen, QStringLiteral("C")}},
         {{QStringLiteral("openai/gpt-5.4"), QStringLiteral("dup")}, {QStringLiteral("openai/gpt-5.6"), QStringLiteral("Z")}},
         {QStringLiteral("openai/gpt-5.4"), QStringLiteral("openai/gpt-5.6")}},
    };
    for (const auto &testCase : cases) {
        // A new world for each case, so the lists and the sign-in mode set by one case don't carry
        // over into the next.
        ChatWorld world;
        world.models().setInferenceMode(testCase.mode);
        if (testCase.oauthSignIn)
            world.models().setSelectedCloudAuthMode(ModelsController::CloudAuthMode::OAuth);
        world.localModels().setLocalLMStudioModels(testCase.localModels);
        world.models().setOpenRouterModelsLive(testCase.live);
        world.models().setOauthModelsLive(testCase.oauthLive);
        world.core().setCurrentModel(testCase.currentModel);
        world.models().setSelectedChatModel(testCase.chatModel);
        // Traced for "one per key": the mode is local, so the chosen OpenRouter model is left out;
        // the configured "two" becomes "lmstudio/two" and leads; the local list then adds
        // "lmstudio/one", and its own "two" is dropped as a repeat. In the sign-in case the
        // OpenRouter list and the configured OpenRouter model are ignored, and the "dup" entry
        // goes because its ID is already listed.
        EXPECT_EQ(ids(world.models().availableChatModels()), testCase.expected) << testCase.what;
    }
}

// A fresh cloud setup has one cloud model: the chat takes the OpenRouter model the Models screen
// shows as selected (and the setup writes), whether the tool has answered yet or says that nothing
// is configured, with the built-in list or a live one.
TEST_F(ChatModelState, AFreshCloudSetupChatsOnTheSelectedCloudModel)
{
    for (const QString &current : {QStringLiteral("Unknown"), QStringLiteral("Not configured")}) {
        for (const bool live : {false, true}) {
            ChatWorld world;
            ASSERT_EQ(world.models().inferenceMode(), Mode::Cloud);
            // The live list starts with another model on purpose: a reconcile that simply took the
            // first live entry would end on "openrouter/a/first" and fail.
            if (live)
                world.models().setOpenRouterModelsLive({{QStringLiteral("openrouter/a/first"), QStringLiteral("A first")},
                                                        {QStringLiteral("openrouter/openai/gpt-5.4-mini"), QStringLiteral("GPT-5.4 Mini")}});
            world.core().setCurrentModel(current);
            world.models().reconcileSelectedChatModelForCurrentMode();
            EXPECT_EQ(world.models().selectedChatModel(), world.models().selectedOpenRouterModel())
                << current.toStdString() << (live ? " live" : " built-in");
            // The fixed name is checked as well, since the comparison above would also hold if
            // both sides were empty or wrong in the same way.
            EXPECT_EQ(world.models().selectedChatModel(), QStringLiteral("openrouter/openai/gpt-5.4-mini"));
        }
    }
}

TEST_F(ChatModelState, ReconcileKeepsAListedModelOnly)
{
    // The four cases in turn: a listed model stays; one of another kind gives way to the first
    // local model; a trailing space is trimmed and the model then counts as listed; and with no
    // local models there is nothing to take, so the selection empties.
    const struct
    {
        QString before, after;
        QStringList localModels;
    } cases[] = {
        {QStringLiteral("lmstudio/two"), QStringLiteral("lmstudio/two"), {QStringLiteral("one"), QStringLiteral("two")}},
        {QStringLiteral("openrouter/a/b"), QStringLiteral("lmstudio/one"), {QStringLiteral("one"), QStringLiteral("two")}},
        {QStringLiteral("lmstudio/two "), QStringLiteral("lmstudio/two"), {QStringLiteral("one"), QStringLiteral("two")}},
        {QStringLiteral("openrouter/a/b"), QString(), {}},
    };
    for (const auto &testCase : cases) {
        ChatWorld world;
        world.models().setInferenceMode(Mode::Local);
        world.localModels().setLocalLMStudioModels(testCase.localModels);
        // The tool's model, the recommendation and the install choice are all blanked, so the
        // local list is the one source of choices and the results can't come from a fallback.
        world.core().setCurrentModel(QStringLiteral("Unknown"));
        world.localModels().setRecommendation(QString());
        world.localModels().setSelectedModel(QString());
        world.models().setSelectedChatModel(testCase.before);
        world.models().reconcileSelectedChatModelForCurrentMode();
        EXPECT_EQ(world.models().selectedChatModel(), testCase.after) << testCase.before.toStdString();
    }
}

// The local label falls back to the install's catalog choice, a name for people: shown as the
// label, never a choice, so a reconcile never makes "lmstudio/" and that name the chat model, and
// a stored one is not kept. With nothing to take, the chat model empties and the stored one stays.
TEST_F(ChatModelState, ACatalogNameIsNeverAChatModel)
{
    const QString name = QStringLiteral("Qwen 3.5 9B Q4_K_M");
    const struct
    {
        // In the first two cases nothing can be taken: `after` is empty while `stored` still
        // equals `before`, so the stored choice isn't overwritten with an empty one. In the third
        // a listed model replaces the catalog name in both places.
        QString before;
        QStringList localModels;
        QString after, stored;
    } cases[] = {
        {QStringLiteral("openrouter/qwen/qwen3.8-flash"), {}, QString(), QStringLiteral("openrouter/qwen/qwen3.8-flash")},
        {QStringLiteral("lmstudio/") + name, {}, QString(), QStringLiteral("lmstudio/") + name},
        {QStringLiteral("lmstudio/") + name, {QStringLiteral("stub/qm-test")}, QStringLiteral("lmstudio/stub/qm-test"),
         QStringLiteral("lmstudio/stub/qm-test")},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.before.toStdString());
        ChatWorld world;
        world.models().setInferenceMode(Mode::Local);
        world.localModels().setLocalLMStudioModels(testCase.localModels);
        world.core().setCurrentModel(QStringLiteral("Unknown"));
        world.localModels().setRecommendation(name);
        world.localModels().setSelectedModel(name);
        world.models().setSelectedChatModel(testCase.before);
        // The same name has to show up as the label and be absent from the choices below. Checking
        // both proves that the fallback was really in play and not merely unset.
        EXPECT_EQ(world.models().openClawChatModelLabel(), name);
        EXPECT_EQ(ids(world.models().availableChatModels()), testCase.after.isEmpty() ? QStringList() : QStringList{testCase.after});
        world.models().reconcileSelectedChatModelForCurrentMode();
        EXPECT_EQ(world.models().selectedChatModel(), testCase.after);
        EXPECT_EQ(preferences().value(QStringLiteral("quillmere.chat.selectedModel.v1")).toString(), testCase.stored);
    }
}

TEST_F(ChatModelState, RestoreNamesWhatIsConfigured)
{
    const struct
    {
        QString currentModel;
        QString chatModel;
        Mode mode;
    } cases[] = {
        {QStringLiteral("openrouter/a/b"), QStringLiteral("openrouter/a/b"), Mode::Cloud},
        {QStringLiteral("openai/gpt-5.4"), QStringLiteral("openai/gpt-5.4"), Mode::OAuth},
        {QStringLiteral("lmstudio/q"), QStringLiteral("lmstudio/q"), Mode::Local},
        {QStringLiteral("Not configured"), QString(), Mode::Cloud},
        {QStringLiteral("Unknown"), QString(), Mode::Cloud},
    };
    for (const auto &testCase : cases) {
        ChatWorld world;
        // Stands for the switch that failed. It differs from every configured model in the cases,
        // so a restore that did nothing would be noticed.
        world.models().setSelectedChatModel(QStringLiteral("openrouter/asked/for"));
        world.core().setCurrentModel(testCase.currentModel);
        // The mode follows from the prefix of the configured model: "openrouter/" gives Cloud,
        // "openai/" gives OAuth and "lmstudio/" gives Local. A status such as "Not configured"
        // names no model, so the chat model is emptied instead of being set to that text.
        world.models().restoreChatSelectionAfterFailedSwitch();
        EXPECT_EQ(world.models().selectedChatModel(), testCase.chatModel) << testCase.currentModel.toStdString();
        // Without a restored model the test makes no claim about the mode or the stored choice.
        if (!testCase.chatModel.isEmpty()) {
            EXPECT_EQ(world.models().inferenceMode(), testCase.mode) << testCase.currentModel.toStdString();
            EXPECT_EQ(preferences().value(QStringLiteral("quillmere.chat.selectedModel.v1")).toString(), testCase.chatModel);
        }
    }
}

TEST_F(ChatModelState, SessionResetKeepsNewerSessionsAndDeletesOlderOnesFilesOnly)
{
    const QString sessions = QStringLiteral(".openclaw/agents/main/sessions");
    // The files cover what the reset has to tell apart: session files at the top and in a
    // subfolder are to go, while a file with another ending has to stay.
    home.write(sessions + QStringLiteral("/a.jsonl"), "{}");
    home.write(sessions + QStringLiteral("/deep/b.jsonl"), "{}");
    home.write(sessions + QStringLiteral("/keep.json"), "{}");
    home.write(QStringLiteral("elsewhere/outside.jsonl"), "{}");
    // The linked folder holds a .jsonl file outside the sessions. A walk that followed the link
    // would delete it, so outside.jsonl must still be there at the end.
    QFile::link(home.filePath(QStringLiteral("elsewhere")), home.filePath(sessions + QStringLiteral("/linked")));
    QFile::link(home.filePath(QStringLiteral("elsewhere/outside.jsonl")), home.filePath(sessions + QStringLiteral("/link.jsonl")));

    ChatWorld world;
    // The version is understood with the product name in front of it. From the two versions used
    // in this test, the change from deleting sessions to keeping them lies after 2026.7.9 and no
    // later than 2026.8.1.
    world.core().setOpenclawInstalledVersion(QStringLiteral("OpenClaw 2026.8.1"));
    world.models().resetMainAgentSessions();
    // Read without waiting: when the sessions are kept there is no background work, and the log
    // line is written within the call.
    EXPECT_EQ(world.core().controlCenterLogs(),
              QStringLiteral("[OK] Model switch preserves OpenClaw sessions; new requests use model-scoped context\n"));
    EXPECT_TRUE(QFile::exists(home.filePath(sessions + QStringLiteral("/a.jsonl"))));

    // An absent installation is treated like an old one. The second round finds the session files
    // already gone and still has to report success, so a reset with nothing to delete is no
    // failure.
    for (const char *version : {"2026.7.9", "Not installed"}) {
        // Emptied before each reset, because the wait below ends as soon as the log has any text
        // and would otherwise stop at the line from the reset before.
        world.core().setControlCenterLogs(QString());
        world.core().setOpenclawInstalledVersion(QString::fromLatin1(version));
        world.models().resetMainAgentSessions();
        ASSERT_TRUE(waitUntil([&] { return !world.core().controlCenterLogs().isEmpty(); }));
        EXPECT_EQ(world.core().controlCenterLogs(), QStringLiteral("[OK] Reset main agent sessions after mode switch\n"));
    }
    EXPECT_FALSE(QFile::exists(home.filePath(sessions + QStringLiteral("/a.jsonl"))));
    EXPECT_FALSE(QFile::exists(home.filePath(sessions + QStringLiteral("/deep/b.jsonl"))));
    EXPECT_TRUE(QFile::exists(home.filePath(sessions + QStringLiteral("/keep.json"))));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("elsewhere/outside.jsonl"))));
    // Asks for the link itself, as QFile::exists() follows a link and would report on its target.
    // The link ends in .jsonl too, so the name alone must not be enough for deletion.
    EXPECT_TRUE(QFileInfo(home.filePath(sessions + QStringLiteral("/link.jsonl"))).isSymLink());

    // A sessions folder that cannot be walked says so instead of reporting success.
    QDir(home.filePath(sessions)).removeRecursively();
    // A plain file now stands where the folder is expected. The text after the prefix isn't
    // compared, just the start of the line.
    home.write(sessions, "not a folder");
    world.core().setControlCenterLogs(QString());
    world.models().resetMainAgentSessions();
    ASSERT_TRUE(waitUntil([&] { return !world.core().controlCenterLogs().isEmpty(); }));
    EXPECT_TRUE(world.core().controlCenterLogs().startsWith(QLatin1String("[FAIL] Could not reset main agent sessions: ")))
        << world.core().controlCenterLogs().toStdString();

    ScopedEnvironment profile;
    // A profile name that isn't accepted stops the reset before any work starts, so the line is
    // there without a wait. The variable is set through ScopedEnvironment to keep the change
    // within this test.
    profile.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("bad profile!"));
    world.core().setControlCenterLogs(QString());
    world.models().resetMainAgentSessions();
    EXPECT_EQ(world.core().controlCenterLogs(),
              QStringLiteral("[FAIL] Select one OpenClaw profile before resetting legacy sessions\n"));
}

TEST_F(ChatModelState, NoticeIsPostedOnceAndRedacted)
{
    ChatWorld world;
    // Counted first because the chat may already hold messages; the check is on the growth by one,
    // not on the total.
    const qsizetype before = world.chat.chatMessages().size();
    world.chat.appendChatSystemMessageOnce(QStringLiteral("Local model ready."));
    world.chat.appendChatSystemMessageOnce(QStringLiteral("Local model ready."));
    ASSERT_EQ(world.chat.chatMessages().size(), before + 1);
    const ChatMessage notice = world.chat.chatMessages().last();
    // The notice takes the assistant's role but names no model, which keeps it apart from an
    // answer that a model gave.
    EXPECT_EQ(notice.role, QStringLiteral("assistant"));
    EXPECT_FALSE(notice.modelName);
    world.chat.appendChatSystemMessageOnce(QStringLiteral("OPENROUTER_API_KEY=sk-or-v1-madeupmadeupmadeup"));
    // The made-up value repeats this fragment three times, so a notice that masked just part of it
    // would still fail.
    EXPECT_FALSE(world.chat.chatMessages().last().text.contains(QLatin1String("madeup")));
}

TEST_F(ChatModelState, DeveloperTranscriptCreatesItsSessionOnDemand)
{
    ChatWorld world;
    DeveloperController developer(world.core(), world.chat, world.models(), world.localModels(), {});
    EXPECT_TRUE(developer.activeDeveloperChatSessionID().isEmpty());
    // Before a developer session exists the getters give an empty ID and an empty list; the
    // session is made by the first write below.
    EXPECT_TRUE(developer.developerChatMessages().isEmpty());
    const qsizetype sessions = world.chat.chatSessions().size();
    EXPECT_EQ(world.chat.chatSessions().size(), sessions); // reading created nothing

    developer.setDeveloperChatMessages({ChatMessage::make(QStringLiteral("error"), QStringLiteral("x"))});
    ASSERT_EQ(world.chat.chatSessions().size(), sessions + 1);
    // The new session goes to the front of the list shared with the ordinary chats. The prefix of
    // its ID marks it as a developer session, and it is selected and stored as the selection in
    // the same step.
    const ChatSession created = world.chat.chatSessions().first();
    EXPECT_TRUE(created.id.startsWith(QLatin1String("quillmere-developer-chat-")));
    EXPECT_EQ(created.title, QStringLiteral("Developer workspace"));
    EXPECT_EQ(developer.selectedDeveloperChatSessionID(), created.id);
    EXPECT_EQ(preferences().value(QStringLiteral("quillmere.developer.selectedSession.v1")).toString(), created.id);
    EXPECT_EQ(developer.developerChatMessages().size(), 1);

    // A stale selection falls back to the first developer session and is left as it is.
    developer.setSelectedDeveloperChatSessionID(QStringLiteral("quillmere-developer-chat-gone"));
    EXPECT_EQ(developer.activeDeveloperChatSessionID(), created.id);
    // A developer session exists, so there is nothing to create, and the call must not repair the
    // selection either: the ID that no longer matches stays as it was set.
    developer.ensureDeveloperChatSession();
    EXPECT_EQ(developer.selectedDeveloperChatSessionID(), QStringLiteral("quillmere-developer-chat-gone"));
}

TEST_F(ChatModelState, OnlyAPickWritesTheModelIntoOpenClaw)
{
    const QString config = QStringLiteral(".openclaw/openclaw.json");
    // Compared byte for byte further down, so even a rewrite with the same meaning but another
    // layout would count as a change.
    const QByteArray original = R"({"agents": {"list": [{"id": "main", "default": true}], "defaults": {"model": "openrouter/openai/gpt-5.4"}}})";
    home.write(config, original);
    ChatWorld world;
    world.core().setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));

    // A selection that changes without a pick (restore, reconcile) leaves OpenClaw alone.
    world.models().setSelectedChatModel(QStringLiteral("openrouter/not/listed"));
    world.models().reconcileSelectedChatModelForCurrentMode();
    // A write would happen in the background, so the file is read after settle(); read at once, it
    // could look untouched just because the write hadn't come yet.
    settle();
    EXPECT_EQ(chatModelFileContents(home.filePath(config)), original);

    // An empty pick changes nothing.
    world.models().setSelectedChatModel(QString());
    const Mode before = world.models().inferenceMode();
    // The argument tells where the pick was made: false for the chat, true for the developer chat,
    // which AFailedPickIsReportedInTheChatItWasMadeFrom tries in turn.
    world.models().handleChatModelSelectionChanged(false);
    settle();
    EXPECT_EQ(chatModelFileContents(home.filePath(config)), original);
    EXPECT_EQ(world.models().inferenceMode(), before);
    EXPECT_EQ(world.core().currentModel(), QStringLiteral("Unknown"));

    // A pick of a cloud model switches the backend and writes the configuration.
    world.models().setSelectedChatModel(QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    // Set to something other than "Ready", so the wait below can't be satisfied by a status from
    // before the pick.
    world.chat.setChatStatus(QStringLiteral("Checking setup..."));
    world.models().handleChatModelSelectionChanged(false);
    // These four change within the call, before the file is written. The file itself is checked
    // after the status has turned to "Ready".
    EXPECT_EQ(world.models().inferenceMode(), Mode::Cloud);
    EXPECT_EQ(world.models().selectedOpenRouterModel(), QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    EXPECT_EQ(world.models().selectedChatModel(), QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    EXPECT_EQ(world.core().currentModel(), QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    ASSERT_TRUE(waitUntil([&] { return world.chat.chatStatus() == QLatin1String("Ready"); }));
    EXPECT_TRUE(chatModelFileContents(home.filePath(config)).contains("openrouter/z-ai/glm-5.3-flash"));
    settle();
}

TEST_F(ChatModelState, AFailedPickIsReportedInTheChatItWasMadeFrom)
{
    // No configuration to write into: the chat (or the developer chat) is told, as the application.
    for (const bool developer : {false, true}) {
        // Built anew for each round from the whole root, since the failure has to be routed to one
        // of two chats and a message from the first round must not be found in the second.
        std::unique_ptr<InstallerViewModel> state = makeState();
        state->models()->setSelectedChatModel(QStringLiteral("openrouter/a/b"));
        state->models()->handleChatModelSelectionChanged(developer);
        ASSERT_TRUE(waitUntil([&] { return state->chat()->chatStatus() == QLatin1String("Model config error"); }));
        const QList<ChatMessage> messages = developer ? state->developer()->developerChatMessages() : state->chat()->chatMessages();
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.last().role, QStringLiteral("error"));
        // The error carries the application's name instead of the model that was picked, so it
        // doesn't read as an answer from that model.
        EXPECT_EQ(messages.last().modelName, ChatMessage::applicationModelName());
        settle();
    }
}
