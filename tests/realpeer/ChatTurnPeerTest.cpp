// A chat turn against the real tool: the supervised gateway of this machine, a stub model server
// on a loopback port standing in for LM Studio, and the agent run as the chat makes it. One
// gateway serves every check.
#include "realpeer/StubModelServer.h"
#include "realpeer/SupervisedGatewayPeerTest.h"

#include "chat/AgentReplyReader.h"
#include "chat/ChatAgentRunner.h"
#include "chat/ChatRecoveryPlan.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QFile>
#include <QtCore/QThreadPool>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace chat_turn_peer_test {

const QString stubModel = u"lmstudio/stub/qm-test"_s;
const QString stubReply = u"Stub reply from the Quillmere test model."_s;

class ChatTurnPeer : public SupervisedGatewayPeerTest
{
protected:
    void SetUp() override
    {
        SupervisedGatewayPeerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        stubPort = startStubModelServer(stub, home());
        ASSERT_GT(stubPort, 0);
        const QString provider = uR"({"baseUrl":"http://127.0.0.1:%1/v1","api":"openai-completions","params":{"preload":false},"models":[{"id":"stub/qm-test","name":"QM Stub","contextWindow":32768,"maxTokens":1024}]})"_s
                                     .arg(stubPort);
        for (const QStringList &arguments :
             {QStringList{u"config"_s, u"set"_s, u"models.providers.lmstudio"_s, provider, u"--strict-json"_s},
              QStringList{u"config"_s, u"set"_s, u"agents.defaults.model"_s, u"\"lmstudio/stub/qm-test\""_s,
                          u"--strict-json"_s}}) {
            const auto set = openclaw(arguments);
            ASSERT_EQ(set.exitStatus, 0) << RealPeer::printed(set).toStdString();
        }
    }

    platform::ChildProcess stub;
    int stubPort = 0;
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
        state.setSelectedChatResponseMode(InstallerViewModel::ChatResponseMode::Cloud);
        state.setInferenceMode(InstallerViewModel::InferenceMode::Cloud);
        state.setSelectedChatModel({});
        const qsizetype before = state.chatMessages().size();
        state.setChatInput(u"Hello from the chat"_s);
        state.sendChatComposerMessage();
        ASSERT_TRUE(state.chatIsSending());
        ASSERT_TRUE(MainThreadWait::until([&state] { return !state.chatIsSending(); }, 240000));
        const QList<ChatMessage> messages = state.chatMessages().mid(before);
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[1].role, u"assistant"_s) << messages[1].text.toStdString();
        EXPECT_EQ(messages[1].text, stubReply);
        EXPECT_TRUE(messages[1].metadata->contains(u"thinking off"_s)) << messages[1].metadata->toStdString();
        EXPECT_FALSE(state.modelUsageRecords().isEmpty());

        // Stop while the model is still thinking: the run ends and leaves no process.
        state.setChatInput(u"QM-SLOW please"_s);
        state.sendChatComposerMessage();
        ASSERT_TRUE(MainThreadWait::until([&state] { return bool(state.activeChatProcess); }, 120000));
        state.stopChatGeneration();
        EXPECT_EQ(state.chatMessages().constLast().text, u"Generation stopped."_s);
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

} // namespace chat_turn_peer_test
