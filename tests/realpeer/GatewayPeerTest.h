#pragma once

#include "realpeer/ForegroundGateway.h"
#include "realpeer/RealPeerTest.h"

#include "engine/GatewayStatusService.h"
#include "engine/InstallerEngine.h"

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <optional>

// The fixture of the real-peer tests that run a gateway: a configuration for a local gateway on a
// free loopback port, the engine that drives it, and on tear-down no supervised gateway left
// running, whatever happened.
class GatewayPeerTest : public RealPeerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The supervised gateway's pid file and the last part of its log.
    QString pidFile() const;
    QString gatewayLog() const;

    // The status command every screen runs.
    static inline const QString statusArguments = QStringLiteral("gateway status --json --require-rpc --timeout 5000 2>&1");

    // Polls the real status through the engine's gateway command until `accepted` holds for it.
    // Returns that status; otherwise fails the test with the last one and the gateway's log.
    std::optional<QString> statusWhen(const std::function<bool(const QString &)> &accepted,
                                      std::chrono::seconds limit) const;
    // Waits until the gateway's port takes a connection (cheap, unlike a status call); false when it
    // still does not after `limit`.
    bool waitForListeningPort(std::chrono::seconds limit) const;
    // Waits until the gateway answers its own readiness probe (200 on /readyz); false when it still
    // does not after `limit`.
    bool waitForReadyProbe(std::chrono::seconds limit) const;
    // Polls the status until a gateway answers RPC, whether or not it is a healthy service.
    std::optional<QString> answeringStatus(std::chrono::seconds limit) const;
    // The same for a gateway started in the foreground, once it has said it is ready: a status
    // call costs a whole start of the tool, which polling a gateway still loading its plugins
    // would pay again and again on the processors the gateway needs.
    std::optional<QString> answeringStatus(const ForegroundGateway &gateway, std::chrono::seconds limit) const;
    // How many times the supervised gateway's log says it is ready, and a wait for the count to
    // reach `count`; false when it has not after `limit`.
    int supervisedReadyLines() const;
    bool waitForSupervisedReadyLines(int count, std::chrono::seconds limit) const;
    // Polls the status until the rules call the gateway healthy.
    std::optional<QString> healthyStatus(std::chrono::seconds limit) const;
    // Installs the service and starts it through the engine's gateway command, as the guided setup
    // does; fails the test when either step fails.
    void installAndStartGateway();

    InstallerEngine engine;
    int port = 0;
};
