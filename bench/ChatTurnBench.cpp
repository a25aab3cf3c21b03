// A chat turn through the application against the bare tool: a temporary home, the real gateway on
// the stub model server, then turns through the chat as the application sends them (the state
// object's send, with the shared gateway status as it stands) taking turns with bare
// `openclaw agent --message … --json` calls on the same gateway. Prints both medians and their
// ratio; the goal is at most 1.1 times the bare call. Before the turns it times the gateway's own
// readiness probe beside the status command that screens ran before it. Run without network,
// through bench/chat-turn-bench.sh (which can keep the processors busy meanwhile). It is a GoogleTest program only to share the real tool's test fixture;
// no test suite runs it.
#include "realpeer/StubModelPeer.h"

#include "chat/AgentReplyReader.h"
#include "engine/GatewayProbe.h"
#include "engine/GatewayStatusService.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString chatTurnBenchModel = u"lmstudio/stub/qm-test"_s;
const QString chatTurnBenchReply = u"Stub reply from the Quillmere test model."_s;

double chatTurnBenchMedian(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString chatTurnBenchList(const QList<double> &values)
{
    QStringList texts;
    for (double value : values)
        texts << QString::number(value, 'f', 0);
    return texts.join(u' ');
}

} // namespace

class ChatTurnBench : public StubModelGatewayPeerTest
{
};

TEST_F(ChatTurnBench, ApplicationTurnsBesideBareAgentCalls)
{
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    const int asked = qEnvironmentVariableIntValue("QUILLMERE_BENCH_TURNS");
    const int turns = asked > 0 ? asked : 10;

    // What a screen pays to learn whether the gateway answers: its probe against the status.
    QList<double> probes;
    QList<double> statuses;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer probed;
        probed.start();
        ASSERT_TRUE(GatewayProbe::probe(port).ready());
        probes << double(probed.nsecsElapsed()) / 1e6;
    }
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer ran;
        ran.start();
        const ShellResult status = engine.gatewayCLI(statusArguments, GatewayStatusService::statusLimitSeconds);
        statuses << double(ran.elapsed());
        ASSERT_TRUE(InstallerEngine::gatewayAnswers(status.output)) << status.output.toStdString();
    }
    std::printf("%-30s %14s %14s %8s\n", "median", "probe", "status", "ratio");
    std::printf("%-30s %11.1f ms %11.0f ms %7.0fx\n", "does the gateway answer", chatTurnBenchMedian(probes),
                chatTurnBenchMedian(statuses), chatTurnBenchMedian(statuses) / chatTurnBenchMedian(probes));

    // The preferences and records as the application keeps them, in the temporary home: each turn
    // writes its discussion as it would.
    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeFileBacked(
        home() + u"/.config/Quillmere/Quillmere.conf"_s, home() + u"/.local/share/Quillmere"_s));
    QList<double> application;
    QList<double> bare;
    {
        // A user of the local model, ready: no thinking level for the tool to refuse, as the bare
        // call asks none.
        InstallerViewModel state(QStringList{u"Quillmere"_s});
        state.core()->setOpenclawInstalledVersion(QString::fromLatin1(RealPeer::openclawVersion));
        state.models()->setInferenceMode(InstallerViewModel::InferenceMode::Local);
        state.models()->setSelectedChatResponseMode(InstallerViewModel::ChatResponseMode::Local);
        state.models()->setSelectedChatModel(chatTurnBenchModel);

        // Taking turns, so that a change in the machine's load meets both alike.
        for (int turn = 1; turn <= turns; ++turn) {
            const QString message = u"Say hello, turn %1."_s.arg(turn);

            // The stub server is no LM Studio: the state's own readings of LM Studio find no model
            // loaded. It is told what LM Studio would say, that the model is loaded.
            state.localModels()->setLocalLMStudioModels({u"stub/qm-test"_s});
            state.localModels()->setActiveLocalLMStudioModel(u"stub/qm-test"_s);
            state.core()->setCurrentModel(chatTurnBenchModel);
            state.chat()->setChatInput(message);
            QElapsedTimer sent;
            sent.start();
            state.chat()->sendChatComposerMessage();
            ASSERT_TRUE(MainThreadWait::until([&state] { return !state.chat()->chatIsSending(); }, 600000));
            application << double(sent.elapsed());
            const ChatMessage &answer = state.chat()->chatMessages().constLast();
            ASSERT_EQ(answer.text, chatTurnBenchReply) << "the application's turn " << turn << " failed";

            QElapsedTimer started;
            started.start();
            const auto call = RealPeer::run(RealPeer::openclawCommand(),
                                            {u"agent"_s, u"--agent"_s, u"main"_s, u"--session-id"_s,
                                             u"bench-bare-%1"_s.arg(turn), u"--message"_s, message, u"--json"_s},
                                            home(), std::chrono::minutes(10));
            bare << double(started.elapsed());
            ASSERT_EQ(call.exitStatus, 0) << RealPeer::printed(call).toStdString();
            ASSERT_EQ(AgentReplyReader::extractAgentReply(platform::ChildProcess::decode(call.output)), chatTurnBenchReply)
                << "the bare call " << turn << " failed: " << RealPeer::printed(call).toStdString();
        }
    }
    QThreadPool::globalInstance()->waitForDone(30000);

    const double app = chatTurnBenchMedian(application);
    const double tool = chatTurnBenchMedian(bare);
    std::printf("%-30s %14s %14s %8s\n", qPrintable(u"median of %1"_s.arg(turns)), "application", "bare agent", "ratio");
    std::printf("%-30s %11.0f ms %11.0f ms %7.2fx   (goal 1.1x)\n", "chat turn", app, tool, app / tool);
    std::printf("application turns (ms): %s\nbare calls (ms):        %s\n", qPrintable(chatTurnBenchList(application)),
                qPrintable(chatTurnBenchList(bare)));
    std::fflush(stdout);
}
