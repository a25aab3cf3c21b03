/*
 * Drives the goal bridge against a scripted fake controller and checks which processes start, what
 * they are sent and which operations stay pending. A test writes scenario lines, builds a bridge
 * from the fixture's surroundings, sends requests, then reads back the recorded starts and
 * requests. The number in a "reply" line counts requests over the whole test, not per controller,
 * so it keeps rising across restarts. A controller reads its scenario when it starts, so a changed
 * scenario needs a new controller. An operation stays pending from an unanswered change until a
 * reply to it arrives.
 */
#include "goals/GoalBridgeFixture.h"
#include "support/GatewayServiceFixture.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/SearchPath.h"
#include "support/ProcessTable.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutex>

#include <csignal>
#include <thread>


TEST_F(GoalBridgeTest, StartsTheControllerWithNodeAndAnswersAStatusWithItsSnapshot)
{
    OpenClawGoalBridge bridge(surroundings());
    const OpenClawGoalBridge::Reply reply = bridge.request(request(QStringLiteral("status"))).result();
    ASSERT_TRUE(reply.goal);
    EXPECT_EQ(reply.goal->id, QStringLiteral("goal-1"));
    EXPECT_EQ(reply.goal->status, GoalLifecycleStatus::active);
    EXPECT_EQ(reply.message, QStringLiteral("Goal updated."));

    // The first word of a recorded start is dropped; what is left must be the script path alone,
    // so an extra argument fails here too.
    EXPECT_EQ(lines(QStringLiteral("starts")).constFirst().split(' ').mid(1), QList<QByteArray>{scriptPath().toUtf8()});
    EXPECT_EQ(QString::fromUtf8(lines(QStringLiteral("path")).constFirst()),
              platform::SearchPath::value(home.path(), folder() + QStringLiteral(":/usr/bin:/bin")));
    const QJsonObject sent = requests().constFirst();
    // QJsonObject returns its keys sorted, so the expected names are in alphabetical order, and a
    // missing or additional field fails.
    EXPECT_EQ(sent.keys(), QStringLiteral("action id issuedAtMs operationId sessionKey").split(QLatin1Char(' ')));
    EXPECT_EQ(sent.value(QLatin1String("id")), sent.value(QLatin1String("operationId")));
    EXPECT_EQ(sent.value(QLatin1String("operationId")).toString().size(), 36);
    // Equal to its own upper-case form only when the identity holds no lower-case letter.
    EXPECT_EQ(sent.value(QLatin1String("operationId")).toString(),
              sent.value(QLatin1String("operationId")).toString().toUpper());

    // A second request reuses the running controller; two "status" never share an identity.
    bridge.request(request(QStringLiteral("status"))).result();
    EXPECT_EQ(lines(QStringLiteral("starts")).size(), 1);
    EXPECT_NE(requests().at(0).value(QLatin1String("id")), requests().at(1).value(QLatin1String("id")));
    EXPECT_TRUE(bridge.pendingOperations().isEmpty());
}

TEST_F(GoalBridgeTest, AnUnansweredChangeIsResentWithItsIdentityAcrossARestartAndAReplyEndsIt)
{
    // The status below is request 1, so the pause is request 2 and hangs; its resend is request 3
    // and gets a normal answer from the next controller.
    scenario("reply 2 hang\n");
    OpenClawGoalBridge bridge(surroundings());
    bridge.request(request(QStringLiteral("status"))).result(); // the controller is up
    lineTimeout = 1;
    EXPECT_EQ(failure(bridge.request(request(QStringLiteral("pause"), QStringLiteral("later")))), goalTimedOutText);
    EXPECT_EQ(bridge.pendingOperations().size(), 1);
    // Back to a long limit before the resend, so that only the scripted hang can time out.
    lineTimeout = 120;

    // The same action with the same text matches the pending operation, so it goes out under the
    // stored identity. The second start shows that the timeout cost the first controller its
    // place.
    bridge.request(request(QStringLiteral("pause"), QStringLiteral("later"))).result();
    EXPECT_EQ(lines(QStringLiteral("starts")).size(), 2);
    const QList<QJsonObject> sent = requests();
    EXPECT_EQ(sent.at(2).value(QLatin1String("operationId")), sent.at(1).value(QLatin1String("operationId")));
    // The issue time is part of what is kept: a resend repeats the first one's time and does not
    // take the current one.
    EXPECT_EQ(sent.at(2).value(QLatin1String("issuedAtMs")), sent.at(1).value(QLatin1String("issuedAtMs")));
    EXPECT_TRUE(bridge.pendingOperations().isEmpty());

    // Word for word the same pause, but the earlier one has been answered and is no longer
    // pending, so this one gets a new identity.
    bridge.request(request(QStringLiteral("pause"), QStringLiteral("later"))).result();
    EXPECT_NE(requests().at(3).value(QLatin1String("operationId")), sent.at(1).value(QLatin1String("operationId")));
    // Any change of the request is another operation.
    scenario("reply 5 exit\n");
    bridge.resetProcess().waitForFinished(); // the next controller reads the new scenario
    EXPECT_EQ(failure(bridge.request(request(QStringLiteral("pause"), QStringLiteral("sooner")))), goalStoppedText);
    EXPECT_NE(requests().at(4).value(QLatin1String("operationId")), sent.at(1).value(QLatin1String("operationId")));
}

TEST_F(GoalBridgeTest, TheRetryTableHoldsSixtyFourOperations)
{
    scenario("reply all exit\n");
    OpenClawGoalBridge bridge(surroundings());
    // The number makes each pause a different operation, and the controller exits before
    // answering, so 64 rounds leave 64 unanswered entries.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(failure(bridge.request(request(QStringLiteral("pause"), QString::number(i)))), goalStoppedText);
    const auto full = bridge.pendingOperations();
    ASSERT_EQ(full.size(), 64);

    // The loop already stored a pause with the text 7, so this is a retry of an existing entry and
    // needs no room.
    failure(bridge.request(request(QStringLiteral("pause"), QStringLiteral("7"))));
    EXPECT_EQ(bridge.pendingOperations(), full); // a stored one evicts nothing

    failure(bridge.request(request(QStringLiteral("pause"), QStringLiteral("65th"))));
    const auto after = bridge.pendingOperations();
    EXPECT_EQ(after.size(), 64);
    // Counts by key how many of the first 64 are still there. 63 kept plus the new one makes 64,
    // so exactly one was evicted; which one is not checked.
    int kept = 0;
    for (auto it = full.cbegin(); it != full.cend(); ++it)
        kept += after.contains(it.key()) ? 1 : 0;
    EXPECT_EQ(kept, 63);
}

TEST_F(GoalBridgeTest, StartFailuresSayWhatTheControllerSaid)
{
    struct Case
    {
        QByteArray scenario;
        QString message;
    };
    for (const Case &c : {
             Case{"ready reply-first\n", QStringLiteral("Too early.")},
             Case{"ready none\n", QStringLiteral("OpenClaw Goal control is unavailable.")},
             Case{"ready fail Gateway down.\n", QStringLiteral("Gateway down.")},
             Case{"ready hang\n", QStringLiteral("OpenClaw Goal control did not start within 2 seconds. No Goal was changed.")},
         }) {
        SCOPED_TRACE(c.scenario.constData());
        scenario(c.scenario);
        // Only the hanging start gets the short limit, the 2 that its message names. The others
        // get 120, so a slow machine cannot turn their expected message into a timeout.
        startTimeout = c.scenario == "ready hang\n" ? 2 : 120;
        OpenClawGoalBridge bridge(surroundings());
        EXPECT_EQ(failure(bridge.request(request(QStringLiteral("pause")))), c.message);
        // The pause was never sent, so there is nothing to retry and no operation is kept. The
        // record covers the whole test, so this also holds for the cases before.
        EXPECT_TRUE(requests().isEmpty());
        EXPECT_TRUE(bridge.pendingOperations().isEmpty());
    }
    // A blank line ahead of the ready line is skipped and the start succeeds.
    scenario("ready blank-first\n");
    startTimeout = 120;
    OpenClawGoalBridge bridge(surroundings());
    EXPECT_TRUE(bridge.request(request(QStringLiteral("status"))).result().goal);

    scriptMissing = true;
    // A second bridge, because the one above already has a controller running and would not have
    // to look for the script.
    OpenClawGoalBridge missing(surroundings());
    EXPECT_EQ(failure(missing.request(request(QStringLiteral("status")))),
              QStringLiteral("Quillmere Goal controller is missing from this build."));
}

// A busy machine starts Node slowly, both the controller's and the command lines it runs: neither
// counts against the silence a controller may keep, and what the request waits for is told. Only
// a controller that said it was at the work and then fell silent times out.
TEST_F(GoalBridgeTest, AControllerSlowToStartOrStillAtWorkIsWaitedForAndTheWaitIsTold)
{
    // The late start of 2 and the work of 3 are both longer than the line limit of 1, yet request
    // 1 must succeed. Request 2 reports work once and then falls silent, which must time out.
    scenario("ready late 2\nreply 1 working 3\nreply 2 working-hang\n");
    lineTimeout = 1;
    OpenClawGoalBridge bridge(surroundings());
    QStringList told;
    QMutex toldLock;
    // The lock lets the bridge call this from a thread other than the test's. The list is read
    // below only after the result has arrived.
    const OpenClawGoalBridge::Waiting waiting = [&](const QString &text) {
        const QMutexLocker locker(&toldLock);
        told.append(text);
    };
    const OpenClawGoalBridge::Reply reply = bridge.request(request(QStringLiteral("pause")), waiting).result();
    EXPECT_TRUE(reply.goal);
    EXPECT_TRUE(bridge.pendingOperations().isEmpty());
    EXPECT_EQ(told, (QStringList{OpenClawGoalBridge::startingText, OpenClawGoalBridge::waitingText}));

    EXPECT_EQ(failure(bridge.request(request(QStringLiteral("resume")), waiting)), goalTimedOutText);
    // The controller may have carried out the resume before it fell silent, so the operation is
    // kept for a retry under the same identity.
    EXPECT_EQ(bridge.pendingOperations().size(), 1);
    EXPECT_EQ(lines(QStringLiteral("starts")).size(), 1);
}

TEST_F(GoalBridgeTest, RepliesAreMatchedByIdAndFailuresRestartTheController)
{
    // Request 4 has no line and gets the normal answer. Requests 1 to 3 go to the first
    // controller, 4 and 5 to the second, 6 to the third.
    scenario("reply 1 noise\nreply 2 split\nreply 3 fail Goal is locked.\nreply 5 exit-mid-line\nreply 6 nogoal\n");
    OpenClawGoalBridge bridge(surroundings());
    EXPECT_TRUE(bridge.request(request(QStringLiteral("status"))).result().goal); // other ids and garbage skipped
    EXPECT_TRUE(bridge.request(request(QStringLiteral("status"))).result().goal);
    EXPECT_EQ(failure(bridge.request(request(QStringLiteral("resume")))), QStringLiteral("Goal is locked."));
    EXPECT_TRUE(bridge.pendingOperations().isEmpty()); // any reply ends the operation
    bridge.request(request(QStringLiteral("status"))).result();
    // The failure reply ended the operation but also the controller's use: the status after it
    // needed a second start.
    EXPECT_EQ(lines(QStringLiteral("starts")).size(), 2);

    // A line cut off by the exit does not count as a reply, so the block stays pending.
    EXPECT_EQ(failure(bridge.request(request(QStringLiteral("block")))), goalStoppedText);
    EXPECT_EQ(bridge.pendingOperations().size(), 1);

    const OpenClawGoalBridge::Reply reply = bridge.request(request(QStringLiteral("status"))).result();
    // A reply without a goal is still a success: the message arrives and the goal is empty.
    EXPECT_FALSE(reply.goal);
    EXPECT_EQ(reply.message, QStringLiteral("No goal."));
    EXPECT_EQ(lines(QStringLiteral("starts")).size(), 3);

    // A controller that died between requests is replaced.
    const pid_t dead = lastControllerPid();
    ::kill(dead, SIGKILL);
    // Waits up to 30 seconds (3000 times 10 ms) for the process group to empty, so the next
    // request meets a dead controller and not one still dying.
    for (int i = 0; i < 3000 && !process_table::groupMembers(dead).isEmpty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bridge.request(request(QStringLiteral("status"))).result();
    EXPECT_EQ(lines(QStringLiteral("starts")).size(), 4);
}

TEST_F(GoalBridgeTest, MaintenanceRefusesAtOnceAndLeavesTheControllerRunning)
{
    OpenClawGoalBridge bridge(surroundings());
    bridge.request(request(QStringLiteral("status"))).result();
    const pid_t running = lastControllerPid();
    {
        // This thread holds the maintenance lock while it waits for the answer, so a bridge that
        // waited for the lock would never return.
        QMutexLocker held(&OpenClawRuntimeMaintenance::lock());
        EXPECT_EQ(failure(bridge.request(request(QStringLiteral("pause")))),
                  QStringLiteral("OpenClaw maintenance is running. Goal checkpoints are preserved; wait for it to finish."));
    }
    EXPECT_TRUE(bridge.pendingOperations().isEmpty());
    // The refusal comes before the controller is touched: same process, no pending entry, and the
    // status after the lock is released needs no new start.
    EXPECT_FALSE(goalProcessGone(running));
    bridge.request(request(QStringLiteral("status"))).result();
    EXPECT_EQ(lines(QStringLiteral("starts")).size(), 1);
}

TEST_F(GoalBridgeTest, AResetStopsTheControllerAndLeavesNoZombie)
{
    OpenClawGoalBridge bridge(surroundings());
    bridge.request(request(QStringLiteral("status"))).result();
    const pid_t first = lastControllerPid();
    bridge.resetProcess().waitForFinished();
    bridge.resetProcess().waitForFinished(); // nothing running: changes nothing
    // The stopped controller is reaped by a later operation once it has exited.
    for (int i = 0; i < 300 && !goalProcessGone(first); ++i) {
        // Each reset gives the bridge another chance to reap the exited process; waiting alone
        // would not. The loop gives up after 300 rounds of 10 ms, about 3 seconds.
        bridge.resetProcess().waitForFinished();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(goalProcessGone(first));
    bridge.request(request(QStringLiteral("status"))).result();
    EXPECT_EQ(lines(QStringLiteral("starts")).size(), 2);
}

TEST_F(GoalBridgeTest, ARuntimeChangeRestartsTheControllerUnderItsNodeAndMakesANewOperation)
{
    GatewayServiceFixture service(home);
    service.installService(GatewayServiceFixture::defaultLabel);
    // The runtime's Node is the fake controller.
    const QString node = service.path(QStringLiteral("node/bin/node"));
    // QFile::link does not replace an existing file, so the name has to be free first.
    QFile::remove(node);
    ASSERT_TRUE(QFile::link(QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/fake-goal-controller"), node));
    scenario("reply 1 exit\n");

    OpenClawGoalBridge bridge(surroundings());
    EXPECT_EQ(failure(bridge.request(request(QStringLiteral("pause")))), goalStoppedText);
    EXPECT_EQ(lines(QStringLiteral("starts")).constLast().split(' ').mid(1), QList<QByteArray>{scriptPath().toUtf8()});
    // The folder of the runtime's own Node comes first in the search path, so commands run by the
    // controller find that Node before another.
    EXPECT_TRUE(QString::fromUtf8(lines(QStringLiteral("path")).constFirst()).startsWith(QFileInfo(node).path()));

    // The unanswered pause sent again once the gateway moved to another port is a new operation.
    service.writeService(GatewayServiceFixture::defaultLabel,
                         service.directArguments(QStringLiteral(".npm-global"), QStringLiteral("18800")));
    // No reset is needed for the new scenario: the first controller has already exited, and the
    // next one reads this at its start.
    scenario("reply all exit\n");
    EXPECT_EQ(failure(bridge.request(request(QStringLiteral("pause")))), goalStoppedText);
    const QList<QJsonObject> sent = requests();
    EXPECT_NE(sent.at(1).value(QLatin1String("operationId")), sent.at(0).value(QLatin1String("operationId")));
    // The pause sent before the port change is not dropped or reused; both wait side by side.
    EXPECT_EQ(bridge.pendingOperations().size(), 2);
    EXPECT_EQ(lines(QStringLiteral("starts")).size(), 2);
}
