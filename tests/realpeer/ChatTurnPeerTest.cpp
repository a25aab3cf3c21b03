// A chat turn against the real tool: the supervised gateway of this machine, a stub model server
// on a loopback port standing in for LM Studio, and the agent run as the chat makes it. One
// gateway serves every check.
#include "realpeer/StubModelPeer.h"

#include "chat/AgentReplyReader.h"
#include "chat/ChatAgentRunner.h"
#include "chat/ChatRecoveryPlan.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThreadPool>
#include <QtCore/QFileInfo>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace chat_turn_peer_test {

const QString stubModel = u"lmstudio/stub/qm-test"_s;
const QString stubReply = u"Stub reply from the Quillmere test model."_s;

class ChatTurnPeer : public StubModelGatewayPeerTest
{
protected:
    QStringList modelRequests() const
    {
        QStringList texts;
        QFile file(stub.requestLog);
        if (file.open(QIODevice::ReadOnly))
            while (!file.atEnd())
                texts << QJsonDocument::fromJson(file.readLine()).array().at(0).toString();
        return texts;
    }
    // How many sessions the tool keeps for the main agent.
    // The sessions the developer requests made: the gateway starts sessions of its own (its
    // heartbeat, the memory plugin's jobs) whenever a busy machine lets them come round.
    int storedSessions()
    {
        const auto listed = openclaw({u"sessions"_s, u"--json"_s, u"--limit"_s, u"all"_s});
        EXPECT_EQ(listed.exitStatus, 0) << RealPeer::printed(listed).toStdString();
        int developer = 0;
        for (const QJsonValue &session : QJsonDocument::fromJson(listed.output).object().value(u"sessions"_s).toArray()) {
            if (QJsonDocument(session.toObject()).toJson(QJsonDocument::Compact).contains("qmd2-"))
                ++developer;
        }
        return developer;
    }
};

TEST_F(ChatTurnPeer, AnswersRetriesStopsAndReportsAStoppedGateway)
{
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());

    // The agent run as the chat makes it.
    const QString prompt = home() + u"/prompt.txt"_s;
    ASSERT_TRUE(ChatAgentRunner::writePromptParts({u"Say hello."_s}, prompt));
    const auto run = ChatAgentRunner::openClawAgentCancellable(u"peer-session"_s, prompt, stubModel, u"off"_s, 120,
                                                               std::nullopt, 180, u"main"_s, {});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_FALSE(AgentReplyReader::agentResponseIndicatesFailure(run.status, run.output));
    EXPECT_EQ(AgentReplyReader::extractAgentReply(run.output), stubReply) << run.output.toStdString();
    EXPECT_EQ(AgentReplyReader::extractAgentRuntimeModel(run.output), stubModel);
    const AgentReplyReader::Usage usage = AgentReplyReader::extractAgentUsage(run.output);
    EXPECT_TRUE(usage.total && *usage.total > 0) << run.output.toStdString();

    // A turn of the chat in Cloud mode with no chat model: thinking "medium", which the tool
    // refuses for this model, then "off".
    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    {
        InstallerViewModel state(QStringList{u"Quillmere"_s});
        state.models()->setSelectedChatResponseMode(InstallerViewModel::ChatResponseMode::Cloud);
        state.models()->setInferenceMode(InstallerViewModel::InferenceMode::Cloud);
        state.models()->setSelectedChatModel({});
        const qsizetype before = state.chat()->chatMessages().size();
        state.chat()->setChatInput(u"Hello from the chat"_s);
        state.chat()->sendChatComposerMessage();
        ASSERT_TRUE(state.chat()->chatIsSending());
        ASSERT_TRUE(MainThreadWait::until([&state] { return !state.chat()->chatIsSending(); }, 240000));
        const QList<ChatMessage> messages = state.chat()->chatMessages().mid(before);
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[1].role, u"assistant"_s) << messages[1].text.toStdString();
        EXPECT_EQ(messages[1].text, stubReply);
        EXPECT_TRUE(messages[1].metadata->contains(u"thinking off"_s)) << messages[1].metadata->toStdString();
        EXPECT_FALSE(state.home()->modelUsageRecords().isEmpty());

        // Stop while the model is still thinking: the run ends and leaves no process.
        state.chat()->setChatInput(u"QM-SLOW please"_s);
        state.chat()->sendChatComposerMessage();
        ASSERT_TRUE(MainThreadWait::until([&state] { return bool(state.chat()->activeChatProcess); }, 120000));
        state.chat()->stopChatGeneration();
        EXPECT_EQ(state.chat()->chatMessages().constLast().text, u"Generation stopped."_s);
    }
    QThreadPool::globalInstance()->waitForDone(30000);

    // With the gateway stopped the tool cannot tell whether the turn ran.
    const ShellResult stopped = engine.gatewayCLI(u"gateway stop --force --json"_s, 90);
    ASSERT_EQ(stopped.exitCode, 0) << stopped.output.toStdString();
    const auto down = ChatAgentRunner::openClawAgentCancellable(u"peer-session-2"_s, prompt, stubModel, u"off"_s, 30,
                                                                std::nullopt, 90, u"main"_s, {});
    EXPECT_NE(down.status, 0);
    EXPECT_EQ(ChatRecoveryPlan::classify(down.output).kind, ChatRecoveryKind::deliveryUnknown) << down.output.toStdString();
}

// The running activity scripts, from the process table.
QList<qint64> activityScripts()
{
    QList<qint64> found;
    for (const QFileInfo &entry : QDir(u"/proc"_s).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(entry.filePath() + u"/cmdline"_s);
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray arguments = cmdline.readAll();
        if (arguments.contains("developer-activity.mjs") && QFile::exists(entry.filePath()))
            found << entry.fileName().toLongLong();
    }
    return found;
}

// Its time is the gateway's boot and five developer requests, each a real agent turn through the
// gateway with the tool's `agent` command line (a Node start) around it, the last one with a tool
// step it waits to see; the three session counts are a Node start each. They stand on one another
// (the shared session, then fresh ones, counted against the same gateway), so they share its boot.
TEST_F(ChatTurnPeer, DeveloperRequestsCarryTheProjectShareASessionUnlessFreshAndShowTheirToolSteps)
{
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    const QString project = home() + u"/shop"_s;
    ASSERT_TRUE(QDir().mkpath(project + u"/src"_s));
    QFile app(project + u"/src/App.jsx"_s);
    ASSERT_TRUE(app.open(QIODevice::WriteOnly));
    app.write("export default function App() { return <h1>Shop</h1>; }\n");
    app.close();
    const ShellResult repository = engine.runShell(
        u"cd '"_s + project + u"' && git init -q -b main && git -c user.name=t -c user.email=t@t commit -q --allow-empty -m start"_s);
    ASSERT_EQ(repository.exitCode, 0) << repository.output.toStdString();

    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    {
        InstallerViewModel state(QStringList{u"Quillmere"_s});
        state.models()->setSelectedChatResponseMode(InstallerViewModel::ChatResponseMode::Cloud);
        state.models()->setInferenceMode(InstallerViewModel::InferenceMode::Cloud);
        state.models()->setSelectedChatModel({});
        state.core()->setOpenclawInstalledVersion(QString::fromLatin1(RealPeer::openclawVersion));
        state.developer()->setDeveloperProjectPath(project);
        state.developer()->refreshDeveloperGitStatus();
        ASSERT_TRUE(MainThreadWait::until([&state] { return state.developer()->developerGitStatus().isRepository; }, 60000));
        state.developer()->ensureDeveloperChatSession();
        const int sessionsBefore = storedSessions();
        const auto request = [&state](const QString &text) {
            state.chat()->setDeveloperInput(text);
            state.chat()->sendChatMessage(state.developer()->activeDeveloperChatSessionID(), true);
            EXPECT_TRUE(state.chat()->chatIsSending());
            EXPECT_TRUE(MainThreadWait::until([&state] { return !state.chat()->chatIsSending(); }, 240000));
            EXPECT_EQ(state.developer()->developerChatMessages().constLast().text, stubReply);
        };

        state.developer()->setDeveloperFreshContextEnabled(false);
        request(u"Describe the shop"_s);
        const QString first = modelRequests().join(u'\n');
        EXPECT_TRUE(first.contains(u"[Quillmere developer workspace]\nYou are coding inside this local project folder:\n"_s
                                   + project + u"\n"_s)) << first.toStdString();
        EXPECT_TRUE(first.contains(u"Git branch: main"_s)) << first.toStdString();
        const int requestsBefore = modelRequests().size();
        request(u"Now list the files"_s);
        const QString second = modelRequests().mid(requestsBefore).join(u'\n');
        EXPECT_TRUE(second.contains(u"User: Describe the shop\nOpenClaw: "_s + stubReply)) << second.toStdString();
        EXPECT_EQ(storedSessions(), sessionsBefore + 1) << "both requests ran in one OpenClaw session";

        state.developer()->setDeveloperFreshContextEnabled(true);
        request(u"Add a footer"_s);
        request(u"Add a header"_s);
        EXPECT_EQ(storedSessions(), sessionsBefore + 3) << "each fresh request has a session of its own";

        // The stub model calls the file-reading tool once: its step shows live from OpenClaw's
        // transcript database, through the activity script, which ends with the request. The
        // reply after the tool's result waits until the test has seen the step done, however slow
        // the machine.
        const QString reviewed = home() + u"/reviewed"_s;
        QStringList phases;
        const QMetaObject::Connection following = QObject::connect(
            state.developer(), &DeveloperController::developerActivityPhaseChanged, &state, [&] {
                phases << state.developer()->developerActivityPhase();
                if (phases.constLast() == u"OpenClaw is reviewing the result"_s)
                    QFile(reviewed).open(QIODevice::WriteOnly);
            });
        const qsizetype scriptsBefore = activityScripts().size();
        request(u"Look at the app. QM-READ "_s + project + u"/src/App.jsx QM-GATE "_s + reviewed);
        QObject::disconnect(following);
        const QList<DeveloperActivityEvent> events = state.developer()->developerActivityEvents();
        ASSERT_EQ(events.size(), 1) << phases.join(u" | "_s).toStdString();
        EXPECT_EQ(events[0].title, u"Reading src/App.jsx"_s);
        EXPECT_EQ(events[0].state, DeveloperActivityEvent::State::succeeded);
        EXPECT_TRUE(phases.contains(u"OpenClaw is reviewing the result"_s)) << phases.join(u" | "_s).toStdString();
        EXPECT_EQ(state.developer()->developerActivityPhase(), u"Ready"_s);
        EXPECT_TRUE(MainThreadWait::until([&] { return activityScripts().size() == scriptsBefore; }, 60000))
            << "the activity script ends with the request";
    }
    QThreadPool::globalInstance()->waitForDone(30000);
}

} // namespace chat_turn_peer_test
