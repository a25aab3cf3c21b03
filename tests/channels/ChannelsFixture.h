#pragma once

#include "agents/AgentsFixture.h"

#include "platform/FileSystem.h"
#include "support/ScopedServiceManager.h"

#include <QtCore/QFile>

// The agents' state-object world (a fake `openclaw` first on PATH, an empty configuration) with
// the channel screen's waits. The gateway has a service manager, so the fake sees the restart.
class ChannelsFixture : public AgentsFixture
{
protected:
    bool refreshed(InstallerViewModel &state)
    {
        state.channels()->refreshChannels();
        return waitUntil([&state] { return !state.channels()->channelsIsLoading(); });
    }
    // Waits for an action to end and the inventory it starts to finish.
    bool settled(const std::function<bool()> &idle)
    {
        return waitUntil([&] { return idle(); }) && (QThreadPool::globalInstance()->waitForDone(), true)
               && waitUntil([this] { return m_state && !m_state->channels()->channelsIsLoading(); });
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
    InstallerViewModel &state()
    {
        if (!m_state)
            m_state = makeState();
        return *m_state;
    }
    ChannelsController &channels() { return *state().channels(); }
    QString stateFolder() const { return home.filePath(QStringLiteral(".openclaw")); }
    static ChannelInfo channel(const char *id, const char *label)
    {
        ChannelInfo info;
        info.id = QString::fromUtf8(id);
        info.label = QString::fromUtf8(label);
        return info;
    }

    std::unique_ptr<InstallerViewModel> m_state;
    // A service manager of the tool's own: the restart is the tool's `gateway restart`.
    ScopedServiceManager serviceManager{platform::GatewayServiceManagerKind::Systemd};
};
