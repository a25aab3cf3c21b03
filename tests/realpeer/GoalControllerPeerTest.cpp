// The goal controller Quillmere ships, driven through the bridge against the real gateway: a
// fresh discussion's status, then start, pause, resume and clear, each snapshot decoded; a
// repeated operation replayed; and the compaction of a goal's transcript before and after a turn.
// One supervised gateway, on the stub model server, serves every check.
#include "realpeer/StubModelPeer.h"

#include "engine/InstallerEngine.h"
#include "goals/GoalCenterModel.h"
#include "goals/GoalPlanStore.h"
#include "goals/OpenClawGoalBridge.h"
#include "platform/Preferences.h"
#include "support/MainThreadWait.h"

#include <QtCore/QDateTime>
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
                [] { return std::optional<QString>(shippedController); }, 60};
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
        options.environment = OpenClawGoalBridge::controllerEnvironment(platform::currentEnvironment());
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
        const double deadline = GoalControllerLineReader::now() + 60;
        for (int sent = 0; sent < 2; ++sent) {
            controller.writeInput(line.encodedLine());
            while (const std::optional<QByteArray> received = reader.readLine(controller.outputDescriptor(), deadline)) {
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

TEST_F(GoalControllerPeer, TheShippedControllerDrivesAGoalThroughItsLife)
{
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    OpenClawGoalBridge bridge(surroundings());
    const QString sessionID = u"quillmere-ui-chat-peer-goal"_s;
    OpenClawGoalBridge::Request request;
    request.sessionKey = GoalCenterModel::sessionKey(u"main"_s, sessionID);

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

} // namespace goal_controller_peer_test
