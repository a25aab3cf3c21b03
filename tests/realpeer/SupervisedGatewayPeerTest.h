#pragma once

#include "realpeer/RealPeerTest.h"

#include "engine/InstallerEngine.h"

#include <QtCore/QString>

#include <chrono>
#include <optional>

// A real-peer test around the real gateway, run as a service where this machine has no service
// manager (Quillmere supervises it behind the tool's own service commands). Set-up skips the test
// on a machine with a service manager and writes a loopback gateway configuration on a free port;
// tear-down stops whatever gateway the test left running.
class SupervisedGatewayPeerTest : public RealPeerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The status command every screen runs.
    static inline const QString statusArguments = QStringLiteral("gateway status --json --require-rpc --timeout 5000 2>&1");

    QString pidFile() const;
    // The last part of the gateway's own log, for failure messages.
    QString gatewayLog() const;
    // Installs the service and starts it through the engine's gateway command, as the guided setup
    // does; fails the test when either step fails.
    void installAndStartGateway();
    // Polls the status until the rules call the gateway healthy; none (and a failure) otherwise.
    std::optional<QString> healthyStatus(std::chrono::seconds limit);

    InstallerEngine engine;
    int port = 0;
};
