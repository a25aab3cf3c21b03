// A chat turn through the application against the bare tool: a temporary home, the real gateway on
// the stub model server, then turns through the chat as the application sends them (the state
// object's send, with the shared gateway status as it stands) taking turns with bare
// `openclaw agent --message … --json` calls on the same gateway, typed as a user types them.
// The application is started several times against the one gateway, as a user quits and reopens
// it while the gateway service runs on: each start runs the start-up sequence the window runs once
// shown and sends its first turn at once, beside it. Prints the medians and their ratio for the
// first turns after a start and for every turn; the goal is at most 1.1 times the bare call for
// both. Before that, the gateway's first agent run after it started, which whoever asks first pays,
// beside the later bare calls, and the gateway's own readiness probe beside the status command
// that screens ran before it. Run without network, through bench/chat-turn-bench.sh (which can
// keep the processors busy meanwhile). It is a GoogleTest program only to share the real tool's
// test fixture; no test suite runs it.
#include "realpeer/StubModelPeer.h"

#include "chat/AgentReplyReader.h"
#include "engine/GatewayProbe.h"
#include "engine/GatewayStatusService.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include "shell/StartupProbes.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

// How many of a setting from the environment, or the default.
int chatTurnBenchCount(const char *name, int otherwise)
{
    const int asked = qEnvironmentVariableIntValue(name);
    return asked > 0 ? asked : otherwise;
}

void chatTurnBenchRatio(const char *label, const QList<double> &application, const QList<double> &bare)
{
    const double app = chatTurnBenchMedian(application);
    const double tool = chatTurnBenchMedian(bare);
    std::printf("%-30s %11.0f ms %11.0f ms %7.2fx   (goal 1.1x)\n", label, app, tool, app / tool);
}

} // namespace

class ChatTurnBench : public StubModelGatewayPeerTest
{
};

TEST_F(ChatTurnBench, ApplicationTurnsBesideBareAgentCalls)
{
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    const int starts = chatTurnBenchCount("QUILLMERE_BENCH_STARTS", 3);
    const int turns = chatTurnBenchCount("QUILLMERE_BENCH_TURNS", 4);

    // A bare call as a user types it: no switch of ours in its environment.
    QList<double> bare;
    const auto bareCall = [this](const QString &session, const QString &message) {
        QElapsedTimer started;
        started.start();
        const auto call = RealPeer::run(RealPeer::openclawCommand(),
                                        {u"agent"_s, u"--agent"_s, u"main"_s, u"--session-id"_s, session,
                                         u"--message"_s, message, u"--json"_s},
                                        home(), std::chrono::minutes(10));
        const double elapsed = double(started.elapsed());
        EXPECT_EQ(call.exitStatus, 0) << RealPeer::printed(call).toStdString();
        EXPECT_EQ(AgentReplyReader::extractAgentReply(platform::ChildProcess::decode(call.output)), chatTurnBenchReply)
            << "the bare call " << session.toStdString() << " failed: " << RealPeer::printed(call).toStdString();
        return elapsed;
    };

    // The gateway's first agent run after it started prepares what every later run reuses; it is
    // asked here, before any start of the application, so that no start below pays it.
    const double gatewayFirst = bareCall(u"bench-bare-gateway-first"_s, u"Say hello."_s);
    ASSERT_FALSE(HasFailure());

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

    // The preferences and records as the application keeps them, in the temporary home: each turn
    // writes its discussion as it would.
    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeFileBacked(
        home() + u"/.config/Quillmere/Quillmere.conf"_s, home() + u"/.local/share/Quillmere"_s));
    QList<double> application;
    QList<double> firstApplication;
    QList<double> firstBare;
    for (int start = 1; start <= starts; ++start) {
        // A user of the local model, ready: no thinking level for the tool to refuse, as the bare
        // call asks none.
        // A new process of the application knows no answer of the gateway yet.
        GatewayStatusService::shared().clear();
        InstallerViewModel state(QStringList{u"Quillmere"_s});
        bool settled = false;
        QObject::connect(&state, &InstallerViewModel::bootstrapFinished, &state, [&settled] { settled = true; });
        state.core()->setOpenclawInstalledVersion(QString::fromLatin1(RealPeer::openclawVersion));
        state.models()->setInferenceMode(InstallerViewModel::InferenceMode::Local);
        state.models()->setSelectedChatResponseMode(InstallerViewModel::ChatResponseMode::Local);
        state.models()->setSelectedChatModel(chatTurnBenchModel);
        // What the window starts once it is shown; the first turn is sent while it runs.
        state.bootstrap();

        // Taking turns, so that a change in the machine's load meets both alike.
        for (int turn = 1; turn <= turns; ++turn) {
            const QString message = u"Say hello, start %1 turn %2."_s.arg(start).arg(turn);

            // The stub server is no LM Studio: the state's own readings of LM Studio find no model
            // loaded. It is told what LM Studio would say, that the model is loaded.
            state.localModels()->setLocalLMStudioModels({u"stub/qm-test"_s});
            state.localModels()->setActiveLocalLMStudioModel(u"stub/qm-test"_s);
            state.models()->setInferenceMode(InstallerViewModel::InferenceMode::Local);
            state.models()->setSelectedChatModel(chatTurnBenchModel);
            state.core()->setCurrentModel(chatTurnBenchModel);
            state.chat()->setChatInput(message);
            QElapsedTimer sent;
            sent.start();
            state.chat()->sendChatComposerMessage();
            ASSERT_TRUE(MainThreadWait::until([&state] { return !state.chat()->chatIsSending(); }, 600000));
            const double took = double(sent.elapsed());
            const ChatMessage &answer = state.chat()->chatMessages().constLast();
            ASSERT_EQ(answer.text, chatTurnBenchReply)
                << "the application's turn " << turn << " of start " << start << " failed";
            const double beside = bareCall(u"bench-bare-%1-%2"_s.arg(start).arg(turn), message);
            ASSERT_FALSE(HasFailure());
            application << took;
            bare << beside;
            if (turn == 1) {
                firstApplication << took;
                firstBare << beside;
            }
        }
        // The start-up sequence's last answers, before this start's state is gone.
        ASSERT_TRUE(MainThreadWait::until([&settled] { return settled; }, 600000));
        QThreadPool::globalInstance()->waitForDone(120000);
        StartupProbes::pool().waitForDone(120000);
    }
    QThreadPool::globalInstance()->waitForDone(30000);

    std::printf("%-30s %14s %14s %8s\n", "median", "probe", "status", "ratio");
    std::printf("%-30s %11.1f ms %11.0f ms %7.0fx\n", "does the gateway answer", chatTurnBenchMedian(probes),
                chatTurnBenchMedian(statuses), chatTurnBenchMedian(statuses) / chatTurnBenchMedian(probes));
    std::printf("%-30s %14s %14s %8s\n", "", "first run", "later bare", "ratio");
    std::printf("%-30s %11.0f ms %11.0f ms %7.2fx\n", "the gateway's first agent run", gatewayFirst,
                chatTurnBenchMedian(bare), gatewayFirst / chatTurnBenchMedian(bare));
    std::printf("%-30s %14s %14s %8s\n", qPrintable(u"median, %1 starts x %2 turns"_s.arg(starts).arg(turns)),
                "application", "bare agent", "ratio");
    chatTurnBenchRatio("first turn after a start", firstApplication, firstBare);
    chatTurnBenchRatio("every turn", application, bare);
    std::printf("first turns (ms):       %s\nbare beside them (ms):  %s\n", qPrintable(chatTurnBenchList(firstApplication)),
                qPrintable(chatTurnBenchList(firstBare)));
    std::printf("application turns (ms): %s\nbare calls (ms):        %s\n", qPrintable(chatTurnBenchList(application)),
                qPrintable(chatTurnBenchList(bare)));
    std::fflush(stdout);
}

// The same gateway and stub model for turns through the built program's real window: the stub on
// LM Studio's own port (free in the benchmark's private network) and a fake `lms` in LM Studio's
// folder that lists the model loaded, so that the program finds what a local-model user's machine
// shows. Once the gateway runs, the window's driver (bench/window-turn-bench.sh, named by
// QUILLMERE_WINDOW_TURN_DRIVER) runs in this process's environment and home: it starts the program,
// types the turns and makes the bare calls, and prints the figures.
class WindowTurnBench : public SupervisedGatewayPeerTest
{
protected:
    StubModelPeer stub;
};

TEST_F(WindowTurnBench, TurnsThroughTheWindowBesideBareAgentCalls)
{
    const QByteArray driver = qgetenv("QUILLMERE_WINDOW_TURN_DRIVER");
    if (driver.isEmpty())
        GTEST_SKIP() << "run through bench/window-turn-bench.sh";
    ASSERT_NO_FATAL_FAILURE(stub.start(home(), [this](const QStringList &arguments) { return openclaw(arguments); },
                                       {u"--port"_s, u"1234"_s}));
    ASSERT_NO_FATAL_FAILURE(StubModelPeer::writeFakeLMStudio(home() + u"/.lmstudio/bin/lms"_s, u"stub/qm-test"_s));
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    std::fflush(stdout);
    const int status = std::system(driver.constData());
    EXPECT_EQ(status, 0) << "the window's driver failed; the gateway's log:\n" << gatewayLog().toStdString();
}
