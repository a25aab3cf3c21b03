// The runtime snapshot captured against the real tool: with nothing set up, and on a profile the
// tool set up itself (a local-model agent made system agent) with its gateway running.
#include "realpeer/SupervisedGatewayPeerTest.h"

#include "engine/RuntimeSnapshotResolver.h"

#include <iostream>

using namespace std::chrono_literals;

namespace {

// What the real tool gave, for the record of a run.
void printSnapshot(const RuntimeSnapshot &snapshot)
{
    std::cout << "[ snapshot ] " << snapshot.routeLine().toStdString() << "\n[ snapshot ] "
              << snapshot.openClawVersion.toStdString() << "; " << snapshot.gatewayDetail.left(300).toStdString() << '\n';
}

QStringList runtimeIssueIDs(const RuntimeSnapshot &snapshot)
{
    QStringList ids;
    for (const RuntimeIssue &issue : snapshot.issues)
        ids.append(issue.id);
    return ids;
}

class RuntimeSnapshotPeer : public RealPeerTest
{
};

TEST_F(RuntimeSnapshotPeer, WithoutConfigurationOrGatewayTheGatewayAndModelBlock)
{
    const RuntimeSnapshot snapshot = RuntimeSnapshotResolver().capture(0);
    printSnapshot(snapshot);
    EXPECT_TRUE(snapshot.openClawInstalled);
    EXPECT_TRUE(snapshot.openClawVersion.contains(QLatin1String(RealPeer::openclawVersion)))
        << snapshot.openClawVersion.toStdString();
    EXPECT_FALSE(snapshot.gatewayReady);
    EXPECT_EQ(runtimeIssueIDs(snapshot), (QStringList{QStringLiteral("gateway"), QStringLiteral("model")}))
        << snapshot.gatewayDetail.toStdString();
    EXPECT_FALSE(snapshot.issues.value(0).detail.isEmpty());
    EXPECT_EQ(snapshot.route, RuntimeRoute::Unavailable);
    EXPECT_EQ(snapshot.modelID, QStringLiteral("Not configured"));
    EXPECT_EQ(snapshot.health, RuntimeHealth::Blocked);
    EXPECT_FALSE(snapshot.lmStudioInstalled);
    EXPECT_EQ(snapshot.loadedLocalModel, std::nullopt);
}

class RuntimeSnapshotGatewayPeer : public SupervisedGatewayPeerTest
{
};

TEST_F(RuntimeSnapshotGatewayPeer, LocalModelAgentOnARunningGateway)
{
    ASSERT_NO_FATAL_FAILURE(addLocalModelAgent(QStringLiteral("ops")));
    ASSERT_NO_FATAL_FAILURE(makeSystemAgent(QStringLiteral("ops")));
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());

    const RuntimeSnapshot snapshot = RuntimeSnapshotResolver().capture(1);
    printSnapshot(snapshot);
    EXPECT_TRUE(snapshot.gatewayReady) << snapshot.gatewayDetail.toStdString();
    EXPECT_TRUE(snapshot.routeLine().endsWith(QStringLiteral("Gateway online"))) << snapshot.routeLine().toStdString();
    EXPECT_EQ(snapshot.route, RuntimeRoute::Local);
    EXPECT_EQ(snapshot.modelID, localAgentModel);
    EXPECT_TRUE(snapshot.authReady);
    // No LM Studio on this machine: its model cannot be listed either.
    EXPECT_EQ(snapshot.authLabel, QStringLiteral("Model not available"));
    ASSERT_EQ(runtimeIssueIDs(snapshot), QStringList{QStringLiteral("lmstudio")});
    EXPECT_EQ(snapshot.issues.first().title, QStringLiteral("LM Studio is not installed"));
    EXPECT_EQ(snapshot.health, RuntimeHealth::Blocked);
    EXPECT_EQ(snapshot.connectedChannels, 1);
}

} // namespace
