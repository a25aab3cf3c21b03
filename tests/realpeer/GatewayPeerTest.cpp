/*
 * Prepares a gateway configuration for a test and waits, by polling, for the gateway to reach a
 * given state. The waits go from cheap to costly: a TCP connection, the readiness probe, lines in
 * the supervised log, then the tool's full status command. The status waits let the probe answer
 * first and then hand a condition to one shared polling loop, which reports the failure itself.
 * The other waits only return false, so the caller has to check them.
 */
#include "realpeer/GatewayPeerTest.h"

#include "engine/GatewayProbe.h"
#include "engine/SupervisedGateway.h"
#include "platform/FileSystem.h"
#include "platform/SupervisedProcess.h"

#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

#include <thread>

using namespace std::chrono_literals;

void GatewayPeerTest::SetUp()
{
    RealPeerTest::SetUp();
    // A fatal assertion in the base set-up returns only from that function, so it has to be
    // checked here before going on.
    if (HasFatalFailure())
        return;
    if (const auto shared = sharedHome()) {
        port = shared->port; // its gateway runs, configured
        return;
    }
    port = RealPeer::freeLoopbackPort();
    ASSERT_GT(port, 0);
    ASSERT_NO_FATAL_FAILURE(writeGatewayConfig(port));
}

void GatewayPeerTest::TearDown()
{
    // The record lies below the home, so it is read and its process stopped while the base fixture
    // is still set up. No record means there is nothing to stop.
    if (const auto record = platform::SupervisedProcess::readRecord(pidFile()))
        platform::SupervisedProcess::stop(*record, 10s);
    RealPeerTest::TearDown();
}

QString GatewayPeerTest::pidFile() const
{
    return SupervisedGateway::pidFile(home() + QStringLiteral("/.openclaw"));
}

QString GatewayPeerTest::gatewayLog() const
{
    return QString::fromUtf8(
        platform::FileSystem::readRegularFile(SupervisedGateway::logFile(home() + QStringLiteral("/.openclaw")), 1 << 22)
            .value_or(QByteArray())
            .right(3000));
}

std::optional<QString> GatewayPeerTest::statusWhen(const std::function<bool(const QString &)> &accepted,
                                                   std::chrono::seconds limit) const
{
    QString last;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The deadline is checked only between calls, so a status begun just before it can overrun the
    // limit by its own time limit.
    while (std::chrono::steady_clock::now() < deadline) {
        // As long as a busy machine needs: a status cut off early is no answer.
        last = engine.gatewayCLI(statusArguments, GatewayStatusService::statusLimitSeconds).output;
        if (accepted(last))
            return last;
        std::this_thread::sleep_for(1s);
    }
    // This failure is not fatal: the test goes on, and callers must check the empty result before
    // using it.
    ADD_FAILURE() << "the status never came; last status:\n" << last.right(2000).toStdString() << "\n--- gateway log:\n"
                  << gatewayLog().toStdString();
    return std::nullopt;
}

bool GatewayPeerTest::waitForListeningPort(std::chrono::seconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // A new socket each round keeps a failed attempt's state out of the next one.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (probe.waitForConnected(500))
            return true;
        std::this_thread::sleep_for(250ms);
    }
    return false;
}

bool GatewayPeerTest::waitForReadyProbe(std::chrono::seconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (GatewayProbe::probe(port).ready())
            return true;
        std::this_thread::sleep_for(250ms);
    }
    return false;
}

std::optional<QString> GatewayPeerTest::answeringStatus(std::chrono::seconds limit) const
{
    // Each status call costs the tool's whole start; while the gateway itself starts, its own
    // readiness answer is waited for instead of taking the processors it needs.
    waitForReadyProbe(limit);
    // The probe's result is ignored and the limit starts afresh here, so a gateway that never
    // answers takes about twice the limit to fail.
    return statusWhen(
        [](const QString &status) {
            const auto document = InstallerEngine::firstJSONObject(status);
            // A missing "rpc" or "ok" compares unequal to true, so incomplete output simply means
            // another round.
            return document && document->value(QStringLiteral("rpc")).toObject().value(QStringLiteral("ok")) == QJsonValue(true);
        },
        limit);
}

std::optional<QString> GatewayPeerTest::answeringStatus(const ForegroundGateway &gateway,
                                                        std::chrono::seconds limit) const
{
    // Returns early if the gateway has ended; the status poll then reports the failure.
    gateway.waitUntilReady(limit);
    return answeringStatus(limit);
}

int GatewayPeerTest::supervisedReadyLines() const
{
    const QString log = QString::fromUtf8(
        platform::FileSystem::readRegularFile(SupervisedGateway::logFile(home() + QStringLiteral("/.openclaw")), 1 << 26)
            .value_or(QByteArray()));
    // The tool colours its log even into a file: "[gateway]" and "ready" each in a colour of their own.
    static const QRegularExpression ready(QStringLiteral("\\[gateway\\](?:\x1b\\[[0-9;]*m)? (?:\x1b\\[[0-9;]*m)?ready\\b"));
    int count = 0;
    // Each match counts once, and the word boundary keeps "[gateway] readyz" out.
    for (auto match = ready.globalMatch(log); match.hasNext(); match.next())
        ++count;
    return count;
}

bool GatewayPeerTest::waitForSupervisedReadyLines(int count, std::chrono::seconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The count covers the whole log, so to await a restart after one ready line, ask for 2. It is
    // read before the deadline is checked, so even a zero limit gets one look.
    while (supervisedReadyLines() < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(250ms);
    }
    return true;
}

std::optional<QString> GatewayPeerTest::healthyStatus(std::chrono::seconds limit) const
{
    waitForReadyProbe(limit);
    return statusWhen([](const QString &status) { return InstallerEngine::gatewayIsHealthy(status); }, limit);
}

void GatewayPeerTest::installAndStartGateway()
{
    // A failed install returns before the start. Callers need ASSERT_NO_FATAL_FAILURE to stop as
    // well, and a wait such as healthyStatus() before relying on the gateway.
    const ShellResult installed = engine.gatewayCLI(QStringLiteral("gateway install --force --json"), 90);
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    const ShellResult started = engine.gatewayCLI(QStringLiteral("gateway start --json"), 90);
    ASSERT_EQ(started.exitCode, 0) << started.output.toStdString();
}
