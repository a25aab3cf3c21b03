// The state object's runtime snapshot: captured on a worker once at a time, published with its four
// mirrored fields, and a refresh that always ends.
#include "StateObjectFixture.h"

#include <QtCore/QSemaphore>

#include <atomic>
#include <stdexcept>

namespace runtime_snapshot_state_test {

// A capture that answers what the test says, when the test lets it.
class ScriptedResolver : public RuntimeSnapshotResolver
{
public:
    // Runs on a worker and blocks at the gate until the test releases a permit, so a test can hold
    // a refresh open for as long as it needs. A permit released beforehand lets the capture
    // through at once.
    RuntimeSnapshot capture(int connectedChannels) const override
    {
        // Counted before the gate, so a capture that is still waiting or later throws is included.
        ++calls;
        lastConnectedChannels = connectedChannels;
        gate.acquire();
        // Read after the gate, so this flag and the answer must be set before the permit is
        // released.
        if (throws)
            throw std::runtime_error("probe failed");
        RuntimeSnapshot snapshot = answer;
        // Overrides the scripted answer's count, so the published number shows what the state
        // object passed in.
        snapshot.connectedChannels = connectedChannels;
        return snapshot;
    }

    RuntimeSnapshot answer;
    std::atomic<bool> throws = false;
    mutable std::atomic<int> calls = 0;
    mutable std::atomic<int> lastConnectedChannels = -1;
    mutable QSemaphore gate;
};

// Leaves connectedChannels at its default, since capture() fills it in. The gateway is always
// ready here, which the mirroring test relies on.
RuntimeSnapshot snapshotOf(RuntimeRoute route, RuntimeHealth health, bool authReady)
{
    RuntimeSnapshot snapshot;
    snapshot.capturedAt = platform::ReferenceDate::now();
    snapshot.route = route;
    snapshot.health = health;
    snapshot.authReady = authReady;
    snapshot.gatewayReady = true;
    snapshot.modelID = QStringLiteral("openrouter/meta-llama/llama-3.3-70b");
    return snapshot;
}

class RuntimeSnapshotState : public StateObjectFixture
{
protected:
    // Both members below are already built when this body runs, so the resolver is in place before
    // any test asks for a refresh.
    RuntimeSnapshotState() { state->core()->runtimeSnapshotResolver = resolver; }
    ~RuntimeSnapshotState() override { resolver->gate.release(100); } // nothing waits past the test

    bool refreshEnds() const
    {
        // True at once if no refresh is under way, so call it after refreshRuntimeSnapshot(),
        // which sets the flag before it returns.
        return waitUntil([this] { return !state->core()->runtimeSnapshotIsRefreshing(); });
    }

    std::unique_ptr<InstallerViewModel> state = makeState();
    std::shared_ptr<ScriptedResolver> resolver = std::make_shared<ScriptedResolver>();
};

TEST_F(RuntimeSnapshotState, OneCaptureAtATimeWithTheActiveChannelsCounted)
{
    InstallerViewModel &state = *this->state;
    EXPECT_EQ(state.core()->runtimeSnapshot(), RuntimeSnapshot::checking());
    QList<ChannelInfo> channels = state.channels()->channels();
    ASSERT_GE(channels.size(), 3);
    channels[0].connected = true;
    channels[1].running = true;
    channels[2].configured = true; // configured alone is not active
    state.channels()->setChannels(channels);
    resolver->answer = snapshotOf(RuntimeRoute::Cloud, RuntimeHealth::Ready, true);

    state.core()->refreshRuntimeSnapshot();
    EXPECT_TRUE(state.core()->runtimeSnapshotIsRefreshing());
    state.core()->refreshRuntimeSnapshot(); // dropped, not queued
    // One permit is for the running capture. The spare one lets a wrongly started second capture
    // finish and be counted instead of hanging unseen at the gate.
    resolver->gate.release(2);
    ASSERT_TRUE(refreshEnds());
    // Lets any such extra capture run to its end before the calls are counted.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(resolver->calls, 1);
    // Channel 0 is connected and channel 1 is running, which makes 2; channel 2 is merely
    // configured and adds nothing.
    EXPECT_EQ(state.core()->runtimeSnapshot().connectedChannels, 2);
    EXPECT_EQ(state.core()->runtimeSnapshot().route, RuntimeRoute::Cloud);
    EXPECT_EQ(state.home()->healthStatus(), QStringLiteral("Healthy"));

    // Once it has ended, the next request captures again.
    resolver->gate.release();
    state.core()->refreshRuntimeSnapshot();
    ASSERT_TRUE(refreshEnds());
    EXPECT_EQ(resolver->calls, 2);
}

TEST_F(RuntimeSnapshotState, ACaptureThatThrowsStillEndsTheRefresh)
{
    InstallerViewModel &state = *this->state;
    resolver->throws = true;
    resolver->gate.release();
    state.core()->refreshRuntimeSnapshot();
    ASSERT_TRUE(refreshEnds());
    // The failed capture publishes nothing, so the initial snapshot stays.
    EXPECT_EQ(state.core()->runtimeSnapshot(), RuntimeSnapshot::checking());

    resolver->throws = false;
    resolver->answer = snapshotOf(RuntimeRoute::Local, RuntimeHealth::Attention, true);
    resolver->gate.release();
    state.core()->refreshRuntimeSnapshot();
    ASSERT_TRUE(refreshEnds());
    // The throwing capture counts as the first call, so 2 shows that a failure does not block the
    // next refresh.
    EXPECT_EQ(resolver->calls, 2);
    EXPECT_EQ(state.core()->runtimeSnapshot().route, RuntimeRoute::Local);
}

TEST_F(RuntimeSnapshotState, ApplyMirrorsGatewayModelHealthAndCloudAuthentication)
{
    struct Case
    {
        RuntimeRoute route;
        RuntimeHealth health;
        bool authReady;
        const char *healthStatus;
        bool cloudAuthAfter; // starting from true
    };
    // authReady is false in every row, so the route alone decides whether the cloud flag falls to
    // false or stays true.
    const Case cases[] = {
        {RuntimeRoute::Cloud, RuntimeHealth::Blocked, false, "Critical", false},
        {RuntimeRoute::OAuth, RuntimeHealth::Ready, false, "Healthy", false},
        {RuntimeRoute::Custom, RuntimeHealth::Attention, false, "Warning", false},
        // A local or missing model keeps what the user's cloud credentials were.
        {RuntimeRoute::Local, RuntimeHealth::Attention, false, "Warning", true},
        {RuntimeRoute::Unavailable, RuntimeHealth::Checking, false, "Checking", true},
    };
    InstallerViewModel &state = *this->state;
    for (const Case &c : cases) {
        SCOPED_TRACE(rawValue(c.route).toStdString());
        // These three values are reset for each row to the opposite of what applying must produce,
        // or to true for the cloud flag, so nothing left by the previous row can satisfy the
        // checks.
        state.models()->setCloudProviderAuthConfigured(true);
        state.core()->setGatewayIsRunning(false);
        state.core()->setRuntimeSnapshotIsRefreshing(true);
        const RuntimeSnapshot snapshot = snapshotOf(c.route, c.health, c.authReady);
        // Applied directly on the test's thread with no capture, so the results are checked
        // without waiting.
        state.core()->applyRuntimeSnapshot(snapshot);
        EXPECT_EQ(state.core()->runtimeSnapshot(), snapshot);
        EXPECT_TRUE(state.core()->gatewayIsRunning());
        EXPECT_EQ(state.core()->currentModel(), snapshot.modelID);
        EXPECT_EQ(state.home()->healthStatus(), QString::fromLatin1(c.healthStatus));
        EXPECT_EQ(state.models()->cloudProviderAuthConfigured(), c.cloudAuthAfter);
        EXPECT_FALSE(state.core()->runtimeSnapshotIsRefreshing());
    }
}

} // namespace runtime_snapshot_state_test
