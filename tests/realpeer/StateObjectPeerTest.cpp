// The application state's reading of what the real tool wrote: the gateway token that
// `openclaw config set gateway.auth.token` stores, and nothing else.
#include "realpeer/RealPeerTest.h"

#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"

#include "support/MainThreadWait.h"

#include <QtCore/QFile>

namespace {

class StateObjectPeer : public RealPeerTest
{
protected:
    void SetUp() override
    {
        RealPeerTest::SetUp();
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    }

    // The token the state object reads back, once its answer has arrived.
    QString tokenReadBack()
    {
        InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
        bool answered = false;
        QObject::connect(state.models(), &ModelsController::gatewayTokenChanged, [&answered] { answered = true; });
        state.loadTokenFromConfig();
        EXPECT_TRUE(MainThreadWait::until([&answered] { return answered; }));
        return state.models()->gatewayToken();
    }
};

TEST_F(StateObjectPeer, ReadsTheTokenTheToolSet)
{
    const auto set = openclaw({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("gateway.auth.token"),
                               QStringLiteral("peer-token-7f3a")});
    ASSERT_EQ(set.exitStatus, 0) << RealPeer::printed(set).toStdString();
    QFile config(home() + QStringLiteral("/.openclaw/openclaw.json"));
    ASSERT_TRUE(config.exists());

    EXPECT_EQ(tokenReadBack(), QStringLiteral("peer-token-7f3a"));

    // The tool itself refuses a numeric token ("Config validation failed: gateway.auth.token") and
    // leaves the file as it was; a number there can only be written by hand, and is not read.
    const auto number = openclaw({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("gateway.auth.token"),
                                  QStringLiteral("12345")});
    EXPECT_NE(number.exitStatus, 0) << RealPeer::printed(number).toStdString();
    EXPECT_EQ(tokenReadBack(), QStringLiteral("peer-token-7f3a"));
}

} // namespace
