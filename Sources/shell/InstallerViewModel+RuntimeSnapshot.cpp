#include "shell/InstallerViewModel.h"

#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>

#include <algorithm>

void InstallerViewModel::refreshRuntimeSnapshot()
{
    if (m_runtimeSnapshotIsRefreshing)
        return;
    setRuntimeSnapshotIsRefreshing(true);
    const QList<ChannelInfo> &known = m_channels->channels();
    const int connected = int(std::count_if(known.cbegin(), known.cend(),
                                            [](const ChannelInfo &channel) { return channel.isActive(); }));

    // A capture that throws still answers, with nothing, so that the refresh ends and the next
    // request is not dropped forever; the published snapshot then stays as it was.
    const std::shared_ptr<RuntimeSnapshotResolver> resolver = runtimeSnapshotResolver;
    const QFuture<std::optional<RuntimeSnapshot>> capture =
        WorkerCall::start(*QThreadPool::globalInstance(), [resolver, connected]() -> std::optional<RuntimeSnapshot> {
            try {
                return resolver->capture(connected);
            } catch (...) {
                return std::nullopt;
            }
        });
    WorkerCall::whenAnswered(this, capture, [this](const std::optional<RuntimeSnapshot> &snapshot) {
        if (snapshot)
            applyRuntimeSnapshot(*snapshot);
        else
            setRuntimeSnapshotIsRefreshing(false);
    });
}

void InstallerViewModel::applyRuntimeSnapshot(const RuntimeSnapshot &snapshot)
{
    setRuntimeSnapshot(snapshot);
    publishGatewayHealth(snapshot.gatewayReady, snapshot.gatewayAskedAt, snapshot.gatewayNotAnswering);
    setCurrentModel(snapshot.modelID);
    switch (snapshot.health) {
    case RuntimeHealth::Checking: setHealthStatus(QStringLiteral("Checking")); break;
    case RuntimeHealth::Ready: setHealthStatus(QStringLiteral("Healthy")); break;
    case RuntimeHealth::Attention: setHealthStatus(QStringLiteral("Warning")); break;
    case RuntimeHealth::Blocked: setHealthStatus(QStringLiteral("Critical")); break;
    }
    // A local or missing model says nothing about the cloud credentials the user set up.
    if (snapshot.route == RuntimeRoute::Cloud || snapshot.route == RuntimeRoute::OAuth
        || snapshot.route == RuntimeRoute::Custom)
        setCloudProviderAuthConfigured(snapshot.authReady);
    setRuntimeSnapshotIsRefreshing(false);
}
