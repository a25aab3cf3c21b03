#pragma once

#include "agents/FakeOpenClawFixture.h"
#include "channels/ChannelsWorld.h"
#include "platform/FileSystem.h"
#include "support/ControllerFixture.h"
#include "support/ScopedServiceManager.h"

#include <QtCore/QFile>

#include <memory>

// The channels built alone over a fake `openclaw` first on PATH and an empty configuration, with
// the channel screen's waits. The gateway has a service manager, so the fake sees the restart.
class ChannelsFixture : public FakeOpenClawFixture<ControllerFixture>
{
protected:
    bool refreshed(ChannelsController &channels)
    {
        channels.refreshChannels();
        return waitUntil([&channels] { return !channels.channelsIsLoading(); });
    }
    // Waits for an action to end and the inventory it starts to finish.
    bool settled(const std::function<bool()> &idle)
    {
        return waitUntil([&] { return idle(); }) && (QThreadPool::globalInstance()->waitForDone(), true)
               && waitUntil([this] { return m_world && !m_world->channels.channelsIsLoading(); });
    }
    // The `openclaw` commands of every call, joined by blanks, in order.
    // The tool's calls in order, without its version probes: the runtime snapshot that follows an
    // action asks for the version on a worker of its own, so on a busy machine that call can fall
    // anywhere among the action's own.
    QStringList commands()
    {
        QStringList list;
        for (const QStringList &call : calls()) {
            if (call != QStringList{QStringLiteral("--version")})
                list << call.join(QLatin1Char(' '));
        }
        return list;
    }
    // Made on first use, after the test has written what it reads.
    ChannelsWorld &world()
    {
        if (!m_world)
            m_world = std::make_unique<ChannelsWorld>();
        return *m_world;
    }
    ChannelsController &channels() { return world().channels; }
    QString stateFolder() const { return home.filePath(QStringLiteral(".openclaw")); }
    static ChannelInfo channel(const char *id, const char *label)
    {
        ChannelInfo info;
        info.id = QString::fromUtf8(id);
        info.label = QString::fromUtf8(label);
        return info;
    }

    std::unique_ptr<ChannelsWorld> m_world;
    // A service manager of the tool's own: the restart is the tool's `gateway restart`.
    ScopedServiceManager serviceManager{platform::GatewayServiceManagerKind::Systemd};
};
