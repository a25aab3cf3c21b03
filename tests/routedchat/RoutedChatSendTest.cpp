// The routed send, the recovery of a lost answer, the model list and the GPT-6 options, over a fake
// `openclaw` and on recorded outputs.
#include "RoutedChatServiceFixture.h"

#include "platform/Paths.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Builds the JSON of a finished run with 31 input and 4 output tokens. Provider and model are
// separate fields here, and the service joins them: "openrouter" and "stub/qm-test" must come back
// as "openrouter/stub/qm-test".
QByteArray sendTurn(const char *provider, const char *model)
{
    return QByteArray(R"({"runId":"r1","status":"ok","result":{"payloads":[{"text":"Routed answer"}],)"
                      R"("meta":{"finalAssistantVisibleText":"Routed answer","agentMeta":{"provider":")")
         + provider + R"(","model":")" + model + R"(","usage":{"input":31,"output":4,"total":35}}}}})";
}

// Lists the prompt files still lying in the private temporary folder; after a send it must be
// empty, whether the send worked or failed.
QStringList sendPromptFiles()
{
    QStringList found;
    QDirIterator it(platform::Paths::privateTemporaryDirectory(), {u"quillmere-routed-chat-*"_s}, QDir::Files);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// The routed prefix followed by a UUID, the form that recovery insists on before it asks the
// gateway.
const QString sendSession = u"quillmere-routed-6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;

} // namespace

TEST_F(RoutedServiceFixture, SendRunsTheChosenModelAndReadsWhatRan)
{
    openclaw->reply({.output = sendTurn("openrouter", "stub/qm-test")});
    // Quotes, a line break and letters beyond ASCII are in the prompt on purpose: it travels in a
    // file, so none of them has to survive an argument list.
    const RoutedChatReply reply = service().send(u"Bonjour \"toi\"\n— ça va ?"_s, u"openrouter/stub/qm-test"_s, sendSession);
    EXPECT_EQ(reply, (RoutedChatReply{u"Routed answer"_s, u"openrouter/stub/qm-test"_s, 31, 4, true}));
    const QStringList words = calls().last();
    // Five leading words, two for the prompt file and five trailing ones make 12. The size is
    // asserted first because the checks below index into the list.
    ASSERT_EQ(words.size(), 12);
    EXPECT_EQ(words.mid(0, 5), (QStringList{u"agent"_s, u"--agent"_s, u"main"_s, u"--session-id"_s, sendSession}));
    EXPECT_TRUE(QFileInfo(words[6]).fileName().startsWith(u"quillmere-routed-chat-"_s));
    EXPECT_EQ(words.mid(7), (QStringList{u"--model"_s, u"openrouter/stub/qm-test"_s, u"--json"_s, u"--timeout"_s, u"600"_s}));
    // The call named a prompt file, yet none is left once send() has returned.
    EXPECT_TRUE(sendPromptFiles().isEmpty());

    // Another model answered: the reply comes back, marked.
    openclaw->reply({.output = sendTurn("openai", "gpt-6-luna")});
    EXPECT_FALSE(service().send(u"x"_s, u"openai/gpt-6-sol"_s, sendSession).modelMatched);
}

TEST_F(RoutedServiceFixture, SendRefusesAndFailsWithoutLeavingTheirPromptFile)
{
    // A local provider, an automatic choice and an ID without a provider: each is refused on its
    // ID alone.
    for (const QString &model : {u"lmstudio/qwen3"_s, u"openrouter/auto"_s, u"custom-model"_s}) {
        EXPECT_EQ(routedErrorOf([&] { service().send(u"x"_s, model, sendSession); }),
                  RoutedChatError::commandFailed(
                      u"This beta routes to explicitly chosen cloud or OAuth models only. No message was sent."_s));
    }
    // One check covers all three refusals: `openclaw` was not started even once, which bears out
    // the message's claim that nothing was sent.
    EXPECT_TRUE(calls().isEmpty());

    struct Case
    {
        const char *name;
        FakeReply reply;
        RoutedChatError::Kind kind;
        // Only the beginning is compared, as the rest may carry the tool's own words. The last two
        // rows give no prefix, so there the kind alone decides.
        QString prefix;
    };
    // The rows fail at different depths: the process itself, a turn that reports ok as false in
    // its JSON, output that is no JSON, and run data that names a model but holds no answer text.
    const QList<Case> cases = {
        {"failed run", {.output = "boom", .exitCode = 1}, RoutedChatError::Kind::commandFailed,
         u"Local router command failed: boom"_s},
        {"failed turn", {.output = R"({"ok":false,"error":"provider rejected"})"}, RoutedChatError::Kind::commandFailed,
         u"OpenClaw could not complete this routed turn. It was not retried automatically. "_s},
        {"no JSON", {.output = "Routed answer"}, RoutedChatError::Kind::unexpectedReply, {}},
        {"model but no answer", {.output = R"({"result":{"meta":{"agentMeta":{"provider":"openai","model":"m"}}}})"},
         RoutedChatError::Kind::unexpectedReply, {}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        openclaw->reply(entry.reply);
        // If send() returned normally, routedErrorOf would record a failure and hand back a
        // placeholder error, so the checks below still run.
        const RoutedChatError error = routedErrorOf([&] { service().send(u"x"_s, u"openai/gpt-6-sol"_s, sendSession); });
        EXPECT_EQ(error.kind(), entry.kind);
        EXPECT_TRUE(error.errorDescription().startsWith(entry.prefix));
        EXPECT_TRUE(sendPromptFiles().isEmpty());
    }
}

// Each row alters one fact in a history that would otherwise be recovered, so a row that turns
// unmatched points at the one condition it breaks. The decision is made from the JSON alone,
// without a call to the gateway.
TEST(RoutedChatRecovery, AcceptsOnlyTheTurnsOwnFinishedAnswer)
{
    // Times are milliseconds since the epoch: the user message below comes 10 s after the turn was
    // created and the answer 20 s after it.
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    // In lower case, while the history reports the same key in upper case, so the comparison has
    // to ignore case.
    const QString key = u"agent:main:explicit:quillmere-routed-6f9619ff-8b86-d011-b42d-00c04fc964ff"_s;
    // Builds a matching history and lets `change` edit its parts first. The edit must come before
    // they are put together, because JSON objects are copied as values and later changes would not
    // reach the result.
    const auto history = [&](const std::function<void(QJsonObject &, QJsonObject &, QJsonObject &)> &change) {
        QJsonObject info{{u"key"_s, key.toUpper()}, {u"status"_s, u"done"_s}, {u"lastRunId"_s, u"run-7"_s}};
        QJsonObject user{{u"role"_s, u"user"_s}, {u"timestamp"_s, 1'800'000'010'000.0}};
        QJsonObject assistant{{u"role"_s, u"assistant"_s},
                              {u"timestamp"_s, 1'800'000'020'000.0},
                              {u"__openclaw"_s, QJsonObject{{u"runId"_s, u"run-7"_s}}},
                              {u"provider"_s, u"openai"_s},
                              {u"model"_s, u"gpt-6-sol"_s},
                              {u"content"_s, QJsonArray{QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, u" Part one"_s}},
                                                        QJsonObject{{u"type"_s, u"image"_s}},
                                                        QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, u"two "_s}}}},
                              {u"usage"_s, QJsonObject{{u"input"_s, 12}, {u"output"_s, 3}}}};
        change(info, user, assistant);
        // A system message stands in front, so the user and assistant messages are not at the
        // start of the list.
        return QJsonObject{{u"sessionInfo"_s, info}, {u"messages"_s, QJsonArray{QJsonObject{{u"role"_s, u"system"_s}}, user, assistant}}};
    };
    using Kind = RoutedChatRecovery::Kind;
    struct Case
    {
        const char *name;
        std::function<void(QJsonObject &, QJsonObject &, QJsonObject &)> change;
        Kind kind;
    };
    // The user message may be up to 45 s older than the turn, inclusive: 1,800,000,000,000 less
    // 45,000 is 1,799,999,955,000, which is accepted, and one millisecond less is not. An active
    // run outranks an otherwise perfect match. In "another run" the session's last run stays run-7
    // while the answer names run-6, so the answer belongs to something else.
    const QList<Case> cases = {
        {"the turn's answer, key in another case", [](auto &, auto &, auto &) {}, Kind::recovered},
        {"model already prefixed", [](auto &, auto &, auto &a) { a[u"model"_s] = u"openai/gpt-6-sol"_s; }, Kind::recovered},
        {"45 s before", [](auto &, auto &u, auto &) { u[u"timestamp"_s] = 1'799'999'955'000.0; }, Kind::recovered},
        {"45 s and 1 ms before", [](auto &, auto &u, auto &) { u[u"timestamp"_s] = 1'799'999'954'999.0; }, Kind::unmatched},
        {"user after assistant", [](auto &, auto &u, auto &) { u[u"timestamp"_s] = 1'800'000'030'000.0; }, Kind::unmatched},
        {"still running wins", [](auto &i, auto &, auto &) { i[u"hasActiveRun"_s] = true; }, Kind::running},
        {"another session", [](auto &i, auto &, auto &) { i[u"key"_s] = u"agent:main:explicit:other"_s; }, Kind::unmatched},
        {"not done", [](auto &i, auto &, auto &) { i[u"status"_s] = u"running"_s; }, Kind::unmatched},
        {"another run", [](auto &, auto &, auto &a) { a[u"__openclaw"_s] = QJsonObject{{u"runId"_s, u"run-6"_s}}; }, Kind::unmatched},
        {"another model", [](auto &, auto &, auto &a) { a[u"model"_s] = u"gpt-6-luna"_s; }, Kind::unmatched},
        {"images only", [](auto &, auto &, auto &a) { a[u"content"_s] = QJsonArray{QJsonObject{{u"type"_s, u"image"_s}}}; }, Kind::unmatched},
        {"timestamp as text", [](auto &, auto &u, auto &) { u[u"timestamp"_s] = u"1800000010000"_s; }, Kind::unmatched},
        {"roles swapped", [](auto &, auto &u, auto &) { u[u"role"_s] = u"assistant"_s; }, Kind::unmatched},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        const RoutedChatRecovery result = RoutedChatService::recovery(history(entry.change), key, created, u"openai/gpt-6-sol"_s);
        EXPECT_EQ(result.kind, entry.kind);
        if (entry.kind == Kind::recovered) {
            // Text parts are joined by a line break, the image between them is skipped and outer
            // blanks go: " Part one" and "two " become "Part one\ntwo". A model that already has
            // its prefix must not get a second one.
            EXPECT_EQ(result.reply, (RoutedChatReply{u"Part one\ntwo"_s, u"openai/gpt-6-sol"_s, 12, 3, true}));
        }
    }
    // An empty history is an ordinary unmatched result, not an error.
    EXPECT_EQ(RoutedChatService::recovery(QJsonObject{}, key, created, u"openai/gpt-6-sol"_s).kind, Kind::unmatched);
}

TEST_F(RoutedServiceFixture, RecoveryAsksTheGatewayOnlyForRoutedConversations)
{
    // The first ID has a proper UUID behind another prefix, the second the right prefix without a
    // UUID. Both are settled without starting a process.
    for (const QString &id : {u"quillmere-chat-6F9619FF-8B86-D011-B42D-00C04FC964FF"_s, u"quillmere-routed-not-a-uuid"_s})
        EXPECT_EQ(service().recoverPendingReply(id, QDateTime::currentDateTime(), u"openai/gpt-6-sol"_s).kind,
                  RoutedChatRecovery::Kind::unmatched);
    EXPECT_TRUE(calls().isEmpty());

    openclaw->reply({.output = R"({"sessionInfo":{"key":"agent:main:explicit:quillmere-routed-6f9619ff-8b86-d011-b42d-00c04fc964ff","hasActiveRun":true}})"});
    const QString lower = u"quillmere-routed-6f9619ff-8b86-d011-b42d-00c04fc964ff"_s;
    // An active run is enough for this result: the history has neither messages nor a status.
    EXPECT_EQ(service().recoverPendingReply(lower, QDateTime::currentDateTime(), u"openai/gpt-6-sol"_s).kind,
              RoutedChatRecovery::Kind::running);
    // The parameters are compared as one string. This works because QJsonObject writes its keys in
    // sorted order, so agentId, limit and sessionKey keep these places.
    EXPECT_EQ(calls().last(),
              (QStringList{u"gateway"_s, u"call"_s, u"chat.history"_s, u"--params"_s,
                           uR"({"agentId":"main","limit":2,"sessionKey":"agent:main:explicit:)"_s + lower + u"\"}"_s,
                           u"--json"_s, u"--timeout"_s, u"15000"_s}));

    // Output that is no history raises an error, whereas a readable history that does not fit is
    // merely unmatched; callers can thus tell a failed question from a negative answer.
    openclaw->reply({.output = "gateway busy"});
    EXPECT_EQ(routedErrorOf([&] { service().recoverPendingReply(sendSession, QDateTime::currentDateTime(), u"x/y"_s); }),
              RoutedChatError::commandFailed(u"OpenClaw did not return the routed conversation history."_s));
}

TEST(RoutedModelList, KeepsExplicitCloudModelsInAStableNameOrder)
{
    // The warning line ahead of the JSON has to be skipped. Of the nine entries four remain: the
    // local provider, the ID without a slash, the automatic choice, the unavailable model and the
    // repeated key drop out. Only a real false makes a model unavailable, so "maybe" keeps its
    // entry.
    const QString output = uR"(Config warnings: none
{"count":9,"models":[
 {"key":"openrouter/beta-model","name":"beta"},
 {"key":"openai/alpha-upper","name":"Alpha"},
 {"key":"lmstudio/qwen3","name":"Local"},
 {"key":"noslash","name":"No slash"},
 {"key":"openrouter/auto","name":"Auto"},
 {"key":"openai/off","name":"Off","available":false},
 {"key":"openai/alpha-lower","name":"alpha","available":"maybe"},
 {"key":"openai/alpha-upper","name":"Duplicate"},
 {"key":"openai-codex/unnamed"}]})"_s;
    const QList<RoutedModelOption> options = RoutedChatService::modelOptions(output);
    // Sorting ignores case, so "Alpha" and "alpha" stand together ahead of "beta". An entry
    // without a name is shown and sorted by its ID, and a repeated key keeps the name it was first
    // listed with.
    EXPECT_EQ(options, (QList<RoutedModelOption>{{u"openai/alpha-upper"_s, u"Alpha"_s, u"Cloud / OAuth"_s},
                                                 {u"openai/alpha-lower"_s, u"alpha"_s, u"Cloud / OAuth"_s},
                                                 {u"openrouter/beta-model"_s, u"beta"_s, u"OpenRouter"_s},
                                                 {u"openai-codex/unnamed"_s, u"openai-codex/unnamed"_s, u"Cloud / OAuth"_s}}));

    // Names that compare equal keep the order OpenClaw listed them in.
    const QList<RoutedModelOption> reversed = RoutedChatService::modelOptions(
        uR"({"models":[{"key":"openai/b","name":"beta"},{"key":"openai/l","name":"alpha"},{"key":"openai/u","name":"Alpha"}]})"_s);
    // With "alpha" listed ahead of "Alpha" the order turns round, so letter case does not decide
    // between equal names.
    EXPECT_EQ(reversed.at(0).id, u"openai/l"_s);
    EXPECT_EQ(reversed.at(1).id, u"openai/u"_s);

    // Text without JSON, an object in place of the list, a number as an entry and a bare array:
    // each fails as a whole instead of passing for an empty list.
    for (const QString &bad : {u"no json"_s, uR"({"models":{}})"_s, uR"({"models":[1]})"_s, uR"([{"key":"a/b"}])"_s})
        EXPECT_EQ(routedErrorOf([&] { RoutedChatService::modelOptions(bad); }),
                  RoutedChatError::commandFailed(u"OpenClaw did not return its available model list."_s));
}

// A run that ended in the middle of a routed turn left its request files behind; the next start
// removes them, and only them.
TEST_F(RoutedServiceFixture, TheRequestFilesAnEarlierRunLeftAreRemovedAtTheNextStart)
{
    const QString folder = platform::Paths::privateTemporaryDirectory();
    // With an empty folder the paths below would start at the file system's root, so the test must
    // stop here.
    ASSERT_FALSE(folder.isEmpty());
    const QString uuid = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    // The third name begins with a dot, so Unix treats the file as hidden and a listing must ask
    // for hidden files to find it.
    const QStringList leftBehind = {u"quillmere-router-"_s + uuid + u".json"_s,
                                    u"quillmere-routed-chat-"_s + uuid + u".txt"_s,
                                    u".quillmere-routed-chat-"_s + uuid + u".txt.tmp-a1B2c3"_s};
    // Near misses: other prefixes, a routed name without a UUID, and a UUID in lower case, which
    // shows that the match depends on letter case.
    const QStringList others = {u"quillmere-chat-message-"_s + uuid + u".txt"_s,
                                u"quillmere-openai-oauth-"_s + uuid + u".sh"_s,
                                u"quillmere-routed-chat-notes.txt"_s,
                                u"quillmere-router-"_s + uuid.toLower() + u".json"_s};
    for (const QString &name : leftBehind + others) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's words");
    }
    // Shares the quillmere-router- beginning with the request files but is a folder of another
    // name, and has to survive.
    QDir().mkpath(folder + u"/quillmere-router-plugin-"_s + uuid);
    // A link of a request file's name is not followed: what it points to is not ours to remove.
    const QString elsewhere = home.filePath(u"elsewhere.json"_s);
    home.write(u"elsewhere.json"_s, "{}");
    // The zero UUID gives the link's name the form of a request file. The test asks only that the
    // target stay, not what becomes of the link.
    QFile::link(elsewhere, folder + u"/quillmere-router-00000000-0000-0000-0000-000000000000.json"_s);

    RoutedChatService::removeRequestFilesLeftBehind();
    for (const QString &name : leftBehind)
        EXPECT_FALSE(QFileInfo::exists(folder + u'/' + name)) << name.toStdString();
    for (const QString &name : others)
        EXPECT_TRUE(QFileInfo::exists(folder + u'/' + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(folder + u"/quillmere-router-plugin-"_s + uuid).isDir());
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
}
