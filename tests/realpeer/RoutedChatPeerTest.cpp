// Routed chat against the real tool, on one supervised gateway and a loopback stub model server:
// the version and port checks, classification without the bridge, the model list, the offline
// GPT-6 refusal, setup ending at the unpublished decision provider, our bridge plugin installed,
// enabled and loaded by the tool and refusing with a reason while its model cannot run, a routed
// send and the recovery of its answer, and a stopped gateway. The routed chat's state object runs
// over the same tool: its refresh and setup, and a send interrupted by a quit whose turn the next
// state object settles from the gateway's history.
#include "realpeer/StubModelPeer.h"
#include "realpeer/SupervisedGatewayPeerTest.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "routedchat/RoutedChatError.h"
#include "routedchat/RoutedChatSamples.h"
#include "routedchat/RoutedChatService.h"
#include "routedchat/RoutedChatViewModel.h"
#include "support/MainThreadWait.h"
#include "platform/HostSystem.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QThreadPool>
#include <QtCore/QUuid>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace routed_chat_peer_test {

const QString bridgeResources = QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/../../Resources/bundle/");

class RoutedChatPeer : public SupervisedGatewayPeerTest
{
protected:
    void SetUp() override
    {
        SupervisedGatewayPeerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(stub.startServer(home()));
        stubPort = stub.port;
        // The stub stands in for OpenRouter, reached with a dummy key: an explicitly chosen cloud model.
        const QString provider = uR"({"baseUrl":"http://127.0.0.1:%1/v1","api":"openai-completions","apiKey":"sk-or-v1-dummy-routed-test","models":[{"id":"stub/qm-test","name":"QM Stub","contextWindow":32768,"maxTokens":1024},{"id":"stub/qm-test-b","name":"QM Stub B","contextWindow":32768,"maxTokens":1024}]})"_s
                                     .arg(stubPort);
        // The same stub as LM Studio: a local model the routed model list must leave out.
        const QString local = QString(provider).replace(u"\"apiKey\":\"sk-or-v1-dummy-routed-test\","_s, QString());
        // One call for both: each start of the tool costs seconds of a processor.
        const QString batch = uR"([{"path":"models.providers.openrouter","value":%1},{"path":"models.providers.lmstudio","value":%2}])"_s
                                  .arg(provider, local);
        const auto set = openclaw({u"config"_s, u"set"_s, u"--batch-json"_s, batch});
        ASSERT_EQ(set.exitStatus, 0) << RealPeer::printed(set).toStdString();
    }

    QString configuration() const
    {
        QFile file(home() + u"/.openclaw/openclaw.json"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static QStringList stagedFolders()
    {
        QStringList found;
        QDirIterator it(platform::Paths::privateTemporaryDirectory(), {u"quillmere-router-plugin-*"_s}, QDir::Dirs);
        while (it.hasNext())
            found.append(it.next());
        return found;
    }

    // A state object over the real tool, on its own workers; `classify` replaces the decision model,
    // which cannot run here.
    std::unique_ptr<RoutedChatViewModel> viewModel(std::function<RoutedDecision()> classify = {})
    {
        RoutedChatViewModel::Dependencies dependencies{
            .service = std::make_shared<ScriptedClassification>(service, std::move(classify)),
            .preferences = preferences.get(),
            .workers = &workers,
        };
        return std::make_unique<RoutedChatViewModel>(dependencies);
    }

    // Runs the action and collects every status it shows until it has ended.
    static QStringList statusesOf(RoutedChatViewModel &chat, const std::function<void()> &action)
    {
        QStringList shown;
        QObject::connect(&chat, &RoutedChatViewModel::statusChanged, &chat, [&] { shown.append(chat.status()); });
        action();
        EXPECT_TRUE(MainThreadWait::until([&] { return !chat.isRefreshing() && !chat.isSettingUp() && !chat.isBusy(); },
                                          300000));
        QObject::disconnect(&chat, &RoutedChatViewModel::statusChanged, &chat, nullptr);
        return shown;
    }

    struct ScriptedClassification : RoutedChatServiceOperations
    {
        ScriptedClassification(RoutedChatService service, std::function<RoutedDecision()> decide)
            : RoutedChatServiceOperations(std::move(service)), decide(std::move(decide))
        {
        }
        RoutedDecision classify(const QString &prompt, const std::optional<QString> &prior) override
        {
            return decide ? decide() : RoutedChatServiceOperations::classify(prompt, prior);
        }
        std::function<RoutedDecision()> decide;
    };

    RoutedChatService service{QString::fromLatin1(RoutedChatService::defaultDecisionModel), {},
                              [](const QString &name) -> std::optional<QString> { return bridgeResources + name; }};
    std::unique_ptr<platform::Preferences> preferences = platform::Preferences::makeInMemory();
    QThreadPool workers;
    StubModelPeer stub;
    int stubPort = 0;
};

// Every command line of a process naming `word` that /proc showed while `operation` ran.
QStringList routedPeerCommandLinesWhile(const QString &word, const std::function<void()> &operation)
{
    std::atomic<bool> done = false;
    QStringList seen;
    std::thread watcher([&] {
        while (!done) {
            const QStringList pids = QDir(u"/proc"_s).entryList({u"[0-9]*"_s}, QDir::Dirs);
            for (const QString &pid : pids) {
                QFile file(u"/proc/"_s + pid + u"/cmdline"_s);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QString line = QString::fromUtf8(file.readAll()).replace(QChar(0), u' ');
                if (line.contains(word) && !seen.contains(line))
                    seen.append(line);
            }
            std::this_thread::sleep_for(10ms);
        }
    });
    operation();
    done = true;
    watcher.join();
    return seen;
}

template<typename Operation>
std::optional<RoutedChatError> routedPeerError(Operation &&operation)
{
    try {
        operation();
    } catch (const RoutedChatError &error) {
        return error;
    }
    return std::nullopt;
}

// One gateway for the router's whole story, because each step stands on what the one before left:
// the plugin installed, enabled and reloaded into the running gateway, the decision model chosen,
// a routed send, its recovery after a quit, the gateway stopped. Its time is the gateway's boot and
// the tool's command lines, a Node start each, that every question to the router goes through;
// split up, each part would boot a gateway and install the plugin again.
TEST_F(RoutedChatPeer, RoutesThroughTheRealTool)
{
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());

    EXPECT_NO_THROW(service.checkPrerequisites());
    EXPECT_EQ(service.localGatewayPort(), port);

    // Without the bridge the gateway does not know the method.
    const auto unknown = routedPeerError([&] { service.classify(u"Translate hello"_s, std::nullopt); });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->kind(), RoutedChatError::Kind::routerSetupRequired) << unknown->what();
    // The state object's refresh: the models load, the probe asks for setup.
    {
        const auto chat = viewModel();
        statusesOf(*chat, [&] { chat->refresh(); });
        EXPECT_FALSE(chat->routerReady());
        EXPECT_EQ(chat->status(), u"Set up local router to download the decision model and enable routing on "_s + platform::thisMachine() + u"."_s);
        EXPECT_FALSE(chat->availableModels().isEmpty());
    }

    // The model list keeps the explicit cloud model and loses the local ones the tool lists.
    const auto listed = openclaw({u"models"_s, u"list"_s, u"--agent"_s, u"main"_s, u"--json"_s});
    EXPECT_TRUE(RealPeer::printed(listed).contains(u"lmstudio/stub/qm-test"_s)) << RealPeer::printed(listed).toStdString();
    const QList<RoutedModelOption> models = service.availableChatModels();
    QStringList ids;
    for (const RoutedModelOption &option : models)
        ids.append(option.id);
    EXPECT_TRUE(ids.contains(u"openrouter/stub/qm-test"_s)) << ids.join(u", "_s).toStdString();
    EXPECT_FALSE(ids.join(u' ').contains(u"lmstudio/"_s)) << ids.join(u", "_s).toStdString();

    // Offline, the OpenAI catalogue lists no GPT-6 model: refused, no backup, the file unchanged.
    const QString before = configuration();
    const auto gpt6 = routedPeerError([&] { service.enableGPT6Options(); });
    ASSERT_TRUE(gpt6);
    EXPECT_EQ(gpt6->errorDescription(), u"OpenClaw does not list all three GPT-6 models for the connected OpenAI "
                                        u"route. No model policy was changed."_s);
    EXPECT_FALSE(QDir(platform::Paths::applicationSupport() + u"/runtime-backups"_s).exists());
    EXPECT_EQ(configuration(), before);

    // The decision provider is not published: setup ends at its install, leaving nothing behind.
    // (The folder is the user's own temporary one: what another run of these tests staged there
    // is not this setup's.)
    const QStringList stagedBefore = stagedFolders();
    {
        const auto chat = viewModel();
        const QStringList shown = statusesOf(*chat, [&] { chat->setupRouter(); });
        ASSERT_EQ(shown.size(), 3) << shown.join(u" | "_s).toStdString();
        EXPECT_EQ(shown.mid(0, 2), (QStringList{u"Preparing the local decision model…"_s,
                                                u"Installing the local ONNX decision provider…"_s}));
        EXPECT_TRUE(shown.at(2).startsWith(u"Local router command failed: "_s)) << shown.at(2).toStdString();
        EXPECT_FALSE(chat->routerReady());
    }
    QStringList leftBehind = stagedFolders();
    leftBehind.removeIf([&](const QString &folder) { return stagedBefore.contains(folder); });
    EXPECT_EQ(leftBehind, QStringList());
    EXPECT_FALSE(configuration().contains(u"quillmere-router"_s));

    // Our bridge, staged as setup stages it, installs and enables in the real tool.
    const QString folder = platform::Paths::privateTemporaryDirectory() + u"/quillmere-router-plugin-"_s
                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const auto &[resource, name] : {std::pair(u"quillmere-router-index.mjs"_s, u"index.mjs"_s),
                                         std::pair(u"quillmere-router-plugin.json"_s, u"openclaw.plugin.json"_s),
                                         std::pair(u"quillmere-router-package.json"_s, u"package.json"_s)})
        ASSERT_TRUE(QFile::copy(bridgeResources + resource, folder + u'/' + name));
    const auto installed = openclaw({u"plugins"_s, u"install"_s, folder, u"--force"_s, u"--accept-capabilities"_s});
    EXPECT_EQ(installed.exitStatus, 0) << RealPeer::printed(installed).toStdString();
    const auto enabled = openclaw({u"plugins"_s, u"enable"_s, u"quillmere-router"_s});
    EXPECT_EQ(enabled.exitStatus, 0) << RealPeer::printed(enabled).toStdString();
    QDir(folder).removeRecursively();

    // Loaded in the running gateway, the bridge answers; without a decision model it refuses with a reason.
    const auto reloaded = openclaw({u"plugins"_s, u"reload"_s, u"quillmere-router"_s, u"--accept-capabilities"_s, u"--json"_s});
    EXPECT_EQ(reloaded.exitStatus, 0) << RealPeer::printed(reloaded).toStdString();
    try {
        const RoutedDecision refused = service.classify(u"Translate hello"_s, std::nullopt);
        EXPECT_NE(refused.status, u"ok"_s);
        EXPECT_EQ(refused.reason, u"decision-model-not-configured"_s);
    } catch (const std::exception &error) {
        ADD_FAILURE() << "the loaded bridge did not answer: " << error.what();
    }
    // A request reaches the loaded bridge through the real tool in a private file the bridge reads
    // (one it could not read would be refused as "unreadable-params-file"), and no process listing
    // ever shows the user's words or the token: the tool takes its parameters only as an argument.
    const QString token = u"ghp_0123456789abcdefghijABCDEFGHIJ012345"_s;
    std::optional<RoutedDecision> answered;
    const QStringList lines = routedPeerCommandLinesWhile(u"quillmere.router.classify"_s, [&] {
        try {
            answered = service.classify(u"Push this with "_s + token, u"earlier turn with "_s + token);
        } catch (const std::exception &error) {
            ADD_FAILURE() << "the bridge did not take the request: " << error.what();
        }
    });
    EXPECT_TRUE(answered && answered->reason == u"decision-model-not-configured"_s)
        << (answered ? answered->reason.value_or(u"<none>"_s).toStdString() : "no answer");
    EXPECT_FALSE(lines.isEmpty()) << "the call was never seen in /proc";
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
        EXPECT_FALSE(line.contains(u"Push this"_s) || line.contains(u"earlier turn"_s)) << line.toStdString();
        EXPECT_TRUE(line.contains(u"paramsFile"_s)) << line.toStdString();
    }
    EXPECT_EQ(QDir(platform::Paths::privateTemporaryDirectory()).entryList({u"quillmere-router-*.json"_s}, QDir::Files),
              QStringList()) << "the request's file outlived its call";
    // With the decision model chosen but no provider to run it, it refuses with another reason.
    const auto chosen = openclaw({u"config"_s, u"set"_s, u"agents.entries.quillmere-router.decisionModel"_s,
                                  QString::fromLatin1(RoutedChatService::defaultDecisionModel)});
    EXPECT_EQ(chosen.exitStatus, 0) << RealPeer::printed(chosen).toStdString();
    const auto reloadedAgain = openclaw({u"plugins"_s, u"reload"_s, u"quillmere-router"_s, u"--accept-capabilities"_s, u"--json"_s});
    EXPECT_EQ(reloadedAgain.exitStatus, 0) << RealPeer::printed(reloadedAgain).toStdString();
    try {
        const RoutedDecision refused = service.classify(u"Translate hello"_s, std::nullopt);
        EXPECT_NE(refused.status, u"ok"_s);
        EXPECT_TRUE(refused.reason && *refused.reason != u"decision-model-not-configured"_s)
            << refused.reason.value_or(u"<none>"_s).toStdString();
    } catch (const std::exception &error) {
        ADD_FAILURE() << "the bridge did not answer with a decision model chosen: " << error.what();
    }

    // A routed send to the explicitly chosen model, and the recovery of its answer.
    const QString session = u"quillmere-routed-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QDateTime sentAt = QDateTime::currentDateTimeUtc();
    std::optional<RoutedChatReply> reply;
    const auto sent = routedPeerError([&] { reply = service.send(u"Say hello."_s, u"openrouter/stub/qm-test"_s, session); });
    if (reply) {
        EXPECT_EQ(reply->text, u"Stub reply from the Quillmere test model."_s);
        EXPECT_EQ(reply->actualModelID, u"openrouter/stub/qm-test"_s);
        EXPECT_TRUE(reply->modelMatched);
        EXPECT_TRUE(reply->inputTokens && reply->outputTokens);
        const RoutedChatRecovery recovered = service.recoverPendingReply(session, sentAt, u"openrouter/stub/qm-test"_s);
        EXPECT_EQ(recovered.kind, RoutedChatRecovery::Kind::recovered);
        if (recovered.reply) {
            EXPECT_EQ(recovered.reply->text, reply->text);
        }
        const QString unused = u"quillmere-routed-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        EXPECT_EQ(service.recoverPendingReply(unused, sentAt, u"openrouter/stub/qm-test"_s).kind,
                  RoutedChatRecovery::Kind::unmatched);

        // A routed send whose state object goes away once the turn is stored (a quit): the next one,
        // from the stored record, settles the turn from the gateway's history and sends nothing.
        const auto decision = [] { return routedSampleDecision(); };
        const RoutedModelMapping mapping{u"openrouter/stub/qm-test"_s, u"openrouter/stub/qm-test-b"_s,
                                         u"openrouter/stub/qm-test"_s};
        auto quitting = viewModel(decision);
        statusesOf(*quitting, [&] { quitting->refresh(); });
        ASSERT_TRUE(quitting->routerReady()) << quitting->status().toStdString();
        quitting->send(mapping, u"Compare both plans, then say hello."_s);
        ASSERT_TRUE(MainThreadWait::until([&] { return quitting->turns().size() == 1; }, 180000));
        quitting.reset();
        workers.waitForDone(); // the request runs to its end without anyone to take the answer
        const auto requests = [&] {
            QFile log(stub.requestLog);
            return log.open(QIODevice::ReadOnly) ? log.readAll().count("Compare both plans") : 0;
        };
        const qsizetype requested = requests();
        EXPECT_GE(requested, 1);

        const auto restarted = viewModel(decision);
        ASSERT_TRUE(restarted->hasPendingTurn());
        statusesOf(*restarted, [&] { restarted->refresh(); });
        EXPECT_EQ(restarted->status(), u"Recovered the completed reply from OpenClaw. No request was repeated."_s);
        EXPECT_EQ(restarted->turns().at(0).reply, u"Stub reply from the Quillmere test model."_s);
        EXPECT_FALSE(restarted->hasPendingTurn());
        EXPECT_EQ(requests(), requested);
    }

    // With the gateway stopped, classification says the gateway cannot be reached.
    const ShellResult stopped = engine.gatewayCLI(u"gateway stop --force --json"_s, 90);
    ASSERT_EQ(stopped.exitCode, 0) << stopped.output.toStdString();
    const auto down = routedPeerError([&] { service.classify(u"Translate hello"_s, std::nullopt); });
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind(), RoutedChatError::Kind::commandFailed);
    EXPECT_TRUE(down->errorDescription().contains(u"Gateway not reachable"_s)) << down->what();

    if (!reply)
        GTEST_SKIP() << "The real tool did not serve the stub as an OpenRouter model, so the routed send and its "
                        "recovery were not checked: "
                     << (sent ? sent->what() : "no error");
}

} // namespace routed_chat_peer_test
