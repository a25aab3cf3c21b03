// The goal controller Quillmere ships, driven through the bridge against the real gateway: a
// status read while the gateway is down fails, a fresh discussion's status, then start, pause,
// resume and clear, each snapshot decoded; a repeated operation replayed; and the compaction of a
// goal's transcript before and after a turn. One supervised gateway, on the stub model server,
// serves every check.
#include "realpeer/StubModelPeer.h"

#include "engine/InstallerEngine.h"
#include "goals/GoalCenterModel.h"
#include "goals/GoalPlanStore.h"
#include "goals/OpenClawGoalBridge.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUuid>

#include <iostream>
#include <thread>

using namespace Qt::StringLiterals;

namespace goal_controller_peer_test {

const QString shippedController
    = QStringLiteral(QUILLMERE_TEST_FAKES_DIR
                     "/../../Resources/bundle/quillmere-mac-installer_quillmere-mac-installer.bundle/goal-controller.mjs");

class GoalControllerPeer : public StubModelGatewayPeerTest
{
protected:

    OpenClawGoalBridge::Surroundings surroundings() const
    {
        return {[this] { return home(); }, [] { return platform::currentEnvironment(); },
                [] { return std::optional<QString>(shippedController); }, [] { return 60.0; }};
    }

    // The reply, or the error's text in the message with no goal.
    static OpenClawGoalBridge::Reply ask(OpenClawGoalBridge &bridge, const OpenClawGoalBridge::Request &request)
    {
        try {
            return bridge.request(request).result();
        } catch (const OpenClawGoalBridgeError &error) {
            return {std::nullopt, u"FAILED: "_s + error.message()};
        }
    }

    // What `sessions compact` printed for the goal's session.
    QJsonObject compaction(const QString &sessionID)
    {
        const ShellResult result = engine.runShell(GoalCenterModel::compactionCommand(u"main"_s, sessionID, 1));
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        const qsizetype brace = result.output.indexOf(QLatin1Char('{'));
        return QJsonDocument::fromJson(result.output.mid(brace).toUtf8()).object();
    }

    // Sends one pause line twice with the same operation identity straight to the shipped
    // controller, started as the bridge starts it, and reads both replies.
    QList<GoalControllerEnvelope> sendTwice(const OpenClawGoalBridge::Request &pause, qint64 updatedAt) const
    {
        platform::ChildProcess controller;
        platform::ChildProcess::Options options;
        options.environment = OpenClawGoalBridge::controllerEnvironment(platform::currentEnvironment(), home());
        const auto runtime = OpenClawRuntimeInstallation::managed(home(), *options.environment);
        options.program = runtime ? runtime->node : u"/usr/bin/env"_s;
        options.arguments = runtime ? QStringList{shippedController} : QStringList{u"node"_s, shippedController};
        if (runtime)
            options.environment = runtime->applying(*options.environment);
        options.input = platform::ChildProcess::Input::Pipe;
        options.errors = platform::ChildProcess::Errors::Discarded;
        EXPECT_TRUE(controller.start(options));
        GoalControllerRequest line{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                   QDateTime::currentMSecsSinceEpoch(), pause};
        line.body.expectedUpdatedAt = updatedAt;
        line.body.note = u"Second thoughts"_s;
        QList<GoalControllerEnvelope> replies;
        GoalControllerLineReader reader;
        // As the bridge waits: the controller's own start first, then a minute of silence, counted
        // again from each line the controller writes while the tool's command line, a Node start
        // of its own, answers it.
        double deadline = GoalControllerLineReader::now() + 300;
        for (int sent = 0; sent < 2; ++sent) {
            controller.writeInput(line.encodedLine());
            while (const std::optional<QByteArray> received = reader.readLine(controller.outputDescriptor(), deadline)) {
                deadline = GoalControllerLineReader::now() + 60;
                const auto envelope = GoalControllerEnvelope::decode(*received);
                if (envelope && envelope->type == u"response"_s) {
                    replies.append(*envelope);
                    break;
                }
            }
        }
        controller.closeInput();
        return replies;
    }
};

// A goal's whole life through the one gateway: every step is a controller request, and each
// request runs one or two of the tool's `gateway call` command lines, a Node start each; the resume
// waits for the turn the start began to end; compaction needs one real agent turn.
TEST_F(GoalControllerPeer, TheShippedControllerDrivesAGoalThroughItsLife)
{
    OpenClawGoalBridge bridge(surroundings());
    const QString sessionID = u"quillmere-ui-chat-peer-goal"_s;
    OpenClawGoalBridge::Request request;
    request.sessionKey = GoalCenterModel::sessionKey(u"main"_s, sessionID);

    // Before the gateway runs the goal cannot be read: that is a failure, not a discussion
    // without a goal, so that a run is not stopped as if its goal had been cleared.
    request.action = u"status"_s;
    const OpenClawGoalBridge::Reply unreadable = ask(bridge, request);
    std::cout << "status (gateway down): " << unreadable.message.toStdString() << std::endl;
    EXPECT_FALSE(unreadable.goal);
    EXPECT_TRUE(unreadable.message.startsWith(u"FAILED: Could not read the Goal state from OpenClaw: "_s))
        << unreadable.message.toStdString();
    request.action = u"pause"_s;
    EXPECT_TRUE(ask(bridge, request).message.startsWith(u"FAILED: Could not read the Goal state"_s));

    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    request.action = u"status"_s;
    const OpenClawGoalBridge::Reply fresh = ask(bridge, request);
    std::cout << "status (fresh): " << fresh.message.toStdString() << std::endl;
    EXPECT_FALSE(fresh.goal);
    EXPECT_FALSE(fresh.message.startsWith(u"FAILED"_s));

    request.action = u"start"_s;
    request.objective = u"Write a short poem into poem.txt"_s;
    const OpenClawGoalBridge::Reply started = ask(bridge, request);
    std::cout << "start: " << started.message.toStdString() << std::endl;
    ASSERT_TRUE(started.goal) << started.message.toStdString();
    EXPECT_EQ(started.goal->objective, request.objective);
    request.objective.reset();
    request.goalId = started.goal->id;

    request.action = u"pause"_s;
    request.note = u"Waiting for the review"_s;
    const OpenClawGoalBridge::Reply paused = ask(bridge, request);
    std::cout << "pause: " << paused.message.toStdString() << std::endl;
    ASSERT_TRUE(paused.goal) << paused.message.toStdString();
    EXPECT_EQ(paused.goal->status, GoalLifecycleStatus::paused);
    EXPECT_EQ(paused.goal->lastStatusNote, request.note);

    // The same pause sent twice with one identity, as the bridge resends an unanswered one: the
    // gateway replays the first.
    const QList<GoalControllerEnvelope> repeated = sendTwice(request, paused.goal->updatedAt);
    ASSERT_EQ(repeated.size(), 2);
    std::cout << "pause resent: " << repeated[1].message.value_or(QString()).toStdString() << std::endl;
    EXPECT_TRUE(repeated[0].ok && repeated[1].ok);
    EXPECT_EQ(repeated[1].message, u"Goal already updated."_s);
    ASSERT_TRUE(repeated[1].goal);
    EXPECT_EQ(repeated[1].goal->status, GoalLifecycleStatus::paused);

    // The turn the start began may still run; the gateway refuses a resume until it has ended.
    request.action = u"resume"_s;
    request.note.reset();
    OpenClawGoalBridge::Reply resumed;
    for (int attempt = 0; attempt < 30; ++attempt) {
        resumed = ask(bridge, request);
        if (!resumed.message.contains(u"active or queued work"_s))
            break;
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    std::cout << "resume: " << resumed.message.toStdString() << std::endl;
    ASSERT_TRUE(resumed.goal) << resumed.message.toStdString();
    EXPECT_EQ(resumed.goal->status, GoalLifecycleStatus::active);

    request.action = u"clear"_s;
    request.expectedUpdatedAt.reset();
    const OpenClawGoalBridge::Reply cleared = ask(bridge, request);
    std::cout << "clear: " << cleared.message.toStdString() << std::endl;
    EXPECT_FALSE(cleared.message.startsWith(u"FAILED"_s));
    request.action = u"status"_s;
    request.goalId.reset();
    EXPECT_FALSE(ask(bridge, request).goal);

    // Compaction of a discussion's goal session: a session not made yet compacts to nothing and
    // says so; after one real turn in it there is a transcript to cut.
    const QString compacted = u"quillmere-ui-chat-peer-compact"_s;
    auto preferences = platform::Preferences::makeInMemory();
    preferences->set(GoalPlanStore::selectedSessionKey, compacted);
    GoalCenterModel::Services services;
    services.bridge = &bridge;
    services.preferences = preferences.get();
    GoalCenterModel model(services);
    std::optional<bool> result;
    model.compactGoalTranscript(1, [&result](bool value) { result = value; });
    ASSERT_TRUE(MainThreadWait::until([&result] { return result.has_value(); }, 120000));
    EXPECT_TRUE(*result);
    const QJsonObject before = compaction(compacted);
    std::cout << "compact before a turn: " << QJsonDocument(before).toJson(QJsonDocument::Compact).toStdString() << std::endl;
    EXPECT_EQ(before.value(u"compacted"_s), QJsonValue(false));

    const auto turn = openclaw({u"agent"_s, u"--session-id"_s, GoalCenterModel::runtimeSessionID(compacted), u"--agent"_s,
                                u"main"_s, u"--message"_s, u"Say hello."_s, u"--json"_s},
                               std::chrono::seconds(180));
    ASSERT_EQ(turn.exitStatus, 0) << platform::ChildProcess::decode(turn.output + turn.errors).toStdString();
    const QJsonObject after = compaction(compacted);
    std::cout << "compact after a turn: " << QJsonDocument(after).toJson(QJsonDocument::Compact).toStdString() << std::endl;
    EXPECT_EQ(after.value(u"compacted"_s), QJsonValue(true));
}

// A two-step plan approved in cloud mode (a made-up key and OpenRouter model make it ready; the
// chat model left empty, so the turns run on the profile's stub model) starts a native goal
// through the shipped controller, and both work turns run through the real agent: the stub
// completes each step with evidence, the output file is already there, and the goal completes.
// Its time is the gateway's boot and two real agent turns, each with the goal requests around it.
TEST_F(GoalControllerPeer, AnApprovedPlanRunsThroughTheRealAgentToItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    const QString output = home() + u"/goal-output/report.txt"_s;
    QDir().mkpath(home() + u"/goal-output"_s);
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("The report.\n");
    file.close();

    InstallerViewModel state(QStringList{u"Quillmere"_s});
    state.install()->setStatusOpenClaw(u"OK"_s);
    state.models()->setInferenceMode(InstallerViewModel::InferenceMode::Cloud);
    state.models()->setOpenRouterApiKey(u"sk-or-v1-made-up-for-the-readiness-check"_s);
    state.models()->setSelectedOpenRouterModel(u"openrouter/anthropic/claude-sonnet-4"_s);
    state.models()->setSelectedChatModel({});
    ASSERT_TRUE(state.goals()->goalRuntimeReadiness().canStart);

    OpenClawGoalBridge bridge(surroundings());
    GoalCenterModel::Services services;
    services.bridge = &bridge;
    GoalCenterModel goals(services);
    const QString sessionID = state.goals()->createGoalDiscussion(u"Peer report"_s);
    bool selected = false;
    goals.selectSession(sessionID, std::nullopt, [&selected] { selected = true; });
    ASSERT_TRUE(MainThreadWait::until([&selected] { return selected; }, 120000));
    ASSERT_FALSE(goals.snapshot()) << goals.statusMessage().toStdString();

    GoalExecutionPlan draft;
    draft.sessionID = sessionID;
    draft.objective = u"Write a short report into report.txt"_s;
    draft.output = GoalOutputContract{u"Text file"_s, u"Plain text"_s, output, u"Open it in a text editor"_s,
                                      {u"The report is written"_s}};
    for (int number = 1; number <= 2; ++number)
        draft.steps.append(GoalPlanStep{.id = u"step-%1"_s.arg(number), .title = u"Step %1"_s.arg(number),
                                        .outcome = u"Outcome %1"_s.arg(number),
                                        .completionCriteria = {u"Criterion %1"_s.arg(number)}});
    goals.updateDraftPlan(draft);
    ASSERT_TRUE(goals.plan());

    // What a turn that failed said, for a run that stops after an error.
    const auto failedTurns = [&state, &sessionID] {
        QStringList texts;
        for (const ChatSession &session : state.chat()->chatSessions()) {
            for (const ChatMessage &message : session.messages) {
                if (session.id == sessionID && message.role == u"error"_s)
                    texts.append(message.text);
            }
        }
        return texts.join(u'\n').toStdString();
    };
    goals.approveAndStart(state.goals()->goalRunHost());
    ASSERT_TRUE(MainThreadWait::until(
        [&] { return goals.snapshot() && goals.snapshot()->status == GoalLifecycleStatus::complete && !goals.isBusy(); },
        600000))
        << goals.statusMessage().toStdString() << "\n" << failedTurns();
    const GoalExecutionPlan finished = *GoalPlanStore::load(sessionID);
    EXPECT_TRUE(finished.allStepsComplete());
    EXPECT_TRUE(finished.nativeGoalID);
    EXPECT_EQ(goals.automaticTurns(), 2);
    // The stored replies keep their words, not their blocks.
    int replies = 0;
    for (const ChatSession &session : state.chat()->chatSessions()) {
        if (session.id != sessionID)
            continue;
        for (const ChatMessage &message : session.messages) {
            EXPECT_FALSE(message.text.contains(u"quillmere_progress"_s)) << message.text.toStdString();
            replies += message.text == u"Step done."_s;
        }
    }
    EXPECT_EQ(replies, 2);
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace goal_controller_peer_test
