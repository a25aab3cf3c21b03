// The runtime snapshot captured against the real tool with nothing set up. On a profile the tool set
// up itself with its gateway running, the snapshot is read by RecoveryRestartPeer, on the gateway it
// boots anyway.
#include "realpeer/RealPeerTest.h"

#include "engine/RuntimeSnapshotResolver.h"

#include <iostream>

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

} // namespace
