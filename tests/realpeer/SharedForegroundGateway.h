#pragma once

#include "realpeer/ForegroundGateway.h"
#include "realpeer/RealPeerTest.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <optional>

// One gateway run by hand (`openclaw gateway run`) in a home of its own, for the tests of this
// program that only look at such a gateway: its start is most of what each of them costs, so they
// share one. It starts on first use and runs until the tests end; then it is stopped, and a gateway
// that does not shut down cleanly fails the run.
class SharedForegroundGateway
{
public:
    // The one of this program, started (and waited for until it says it is ready) on first use.
    static SharedForegroundGateway &instance();
    // Stops it when it was started, and checks that it shut down cleanly.
    static void endIfStarted();

    const QString &home() const { return m_home; }
    int port() const { return m_port; }
    const ForegroundGateway &gateway() const { return *m_gateway; }
    // Empty once it has said it is ready; otherwise why it did not.
    const QString &failure() const { return m_failure; }

private:
    SharedForegroundGateway();

    QTemporaryDir m_root;
    QString m_home;
    int m_port = 0;
    std::optional<ForegroundGateway> m_gateway;
    QString m_failure;
};

// A fixture whose tests look at the shared gateway run by hand, in its home, instead of starting one.
template <class Fixture>
class SharingTheGatewayRunByHand : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (this->HasFatalFailure())
            return;
        const SharedForegroundGateway &shared = SharedForegroundGateway::instance();
        ASSERT_TRUE(shared.failure().isEmpty()) << shared.failure().toStdString();
    }

    std::optional<RealPeerTest::SharedHome> sharedHome() const override
    {
        const SharedForegroundGateway &shared = SharedForegroundGateway::instance();
        return RealPeerTest::SharedHome{shared.home(), shared.port()};
    }

    static const ForegroundGateway &gateway() { return SharedForegroundGateway::instance().gateway(); }
};
