#pragma once

#include "realpeer/RealPeer.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <optional>

// The fixture of every real-peer test. It fails the test, with what to run, when the peer is not
// installed or the test runs outside its network isolation; otherwise it lays a temporary HOME and
// puts the isolated environment into this process for the test's life (Node and OpenClaw first on
// PATH, CI=true, OPENCLAW_NO_AUTO_UPDATE=1, DO_NOT_TRACK=1), so that code under test that starts
// the login shell finds the real tool. Everything is restored afterwards.
class RealPeerTest : public testing::Test
{
public:
    // A home that the tests of a fixture share, with the gateway that runs in it on `port`.
    struct SharedHome
    {
        QString path;
        int port = 0;
    };

    // Writes ~/.openclaw/openclaw.json below `home` (see the member of the same name); false when
    // it could not.
    static bool writeGatewayConfig(const QString &home, int port,
                                   const QString &token = QStringLiteral("quillmere-peer-test-token"));

protected:
    void SetUp() override;
    void TearDown() override;

    // The home of each test is a fresh one, unless its fixture names one that its tests share.
    virtual std::optional<SharedHome> sharedHome() const { return std::nullopt; }

    QString home() const { return m_home ? m_home->path() : m_sharedHome; }

    // ~/.openclaw/openclaw.json for a local gateway on `port`, bound to loopback, that clients
    // reach with `token`, as the guided setup writes it.
    void writeGatewayConfig(int port, const QString &token = QStringLiteral("quillmere-peer-test-token")) const;
    // ~/Library/LaunchAgents/ai.openclaw.gateway.plist as `openclaw gateway install` writes it for
    // the default profile, naming the real runtime (global layout).
    void writeRealRuntimeLaunchAgent() const;

    // An agent `id` with its own LM Studio model (localAgentModel), added by the tool itself (an
    // lmstudio/ model keeps it from looking up packages).
    void addLocalModelAgent(const QString &id) const;
    // The agent becomes the system agent the way maintenance names it: through the tool's `config set`.
    void makeSystemAgent(const QString &id) const;
    static inline const QString localAgentModel = QStringLiteral("lmstudio/qwen3-8b");

    // The real `openclaw` with this test's home (see RealPeer::openclaw).
    platform::ChildProcess::Collected openclaw(const QStringList &arguments,
                                               std::chrono::milliseconds timeout = RealPeer::defaultTimeout) const;

private:
    std::optional<TemporaryHome> m_home;
    QString m_sharedHome;
    std::optional<ScopedEnvironment> m_environment;
};
