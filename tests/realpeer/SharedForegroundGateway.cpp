/*
 * Starts one foreground gateway on the first call to instance() and hands the same object to later
 * callers. Construction stops at the first step that fails and leaves the reason in m_failure, so
 * failure() has to be checked before the gateway is used. A global test environment calls
 * endIfStarted() after the last test, which stops the process, checks how it ended and destroys
 * the object.
 */
#include "realpeer/SharedForegroundGateway.h"

#include "realpeer/RealPeer.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

std::unique_ptr<SharedForegroundGateway> &shared()
{
    // Null until instance() fills it, which lets endIfStarted() look without starting a gateway.
    static std::unique_ptr<SharedForegroundGateway> gateway;
    return gateway;
}

// Ends the shared gateway after the last test, while the test program can still report a failure.
class EndsTheSharedGateway : public testing::Environment
{
public:
    void TearDown() override { SharedForegroundGateway::endIfStarted(); }
};

// GoogleTest owns and deletes the environment. Being a namespace-scope initialiser, this registers
// it without any call from a test.
[[maybe_unused]] testing::Environment *const ending = testing::AddGlobalTestEnvironment(new EndsTheSharedGateway);

} // namespace

SharedForegroundGateway::SharedForegroundGateway()
    : m_root(QDir::tempPath() + QStringLiteral("/quillmere-test-XXXXXX"))
    , m_home(m_root.path() + QStringLiteral("/home"))
    , m_port(RealPeer::freeLoopbackPort())
{
    if (!m_root.isValid() || !QDir().mkpath(m_home)) {
        m_failure = QStringLiteral("no home for the shared gateway in %1").arg(QDir::tempPath());
        return;
    }
    if (m_port <= 0) {
        m_failure = QStringLiteral("no free loopback port for the shared gateway");
        return;
    }
    if (!RealPeerTest::writeGatewayConfig(m_home, m_port)) {
        m_failure = QStringLiteral("could not write the shared gateway's configuration in %1").arg(m_home);
        return;
    }
    // After an earlier failure the optional stays empty, which is why endIfStarted() tests it
    // first.
    m_gateway.emplace(m_home, m_port);
    if (!m_gateway->startError().isEmpty())
        m_failure = QStringLiteral("the shared gateway did not start: ") + m_gateway->startError();
    else if (!m_gateway->waitUntilReady(240s))
        m_failure = QStringLiteral("the shared gateway never said it was ready:\n")
            + QString::fromStdString(m_gateway->outputTail());
}

SharedForegroundGateway &SharedForegroundGateway::instance()
{
    if (!shared())
        shared().reset(new SharedForegroundGateway);
    return *shared();
}

void SharedForegroundGateway::endIfStarted()
{
    if (!shared())
        return;
    if (shared()->m_gateway && shared()->m_gateway->startError().isEmpty()) {
        // Ended by SIGTERM, as a user's Ctrl-C ends it: it shuts down cleanly, with status 0.
        const bool endedBefore = shared()->m_gateway->hasEnded();
        const auto &run = shared()->m_gateway->stop();
        EXPECT_FALSE(endedBefore) << "the shared gateway ended before the tests that look at it did";
        EXPECT_EQ(run.exitStatus, 0) << shared()->m_gateway->outputTail();
    }
    // The gateway member is destroyed before m_root, whose destructor then removes the temporary
    // home.
    shared().reset();
}
