// The Help screen's health commands against the real tool, in one run: the health check with no
// gateway, then with the gateway Quillmere supervises; the quick repair of a healthy gateway; the
// support report in this HOME's Downloads with the gateway token masked, shown through the opener.
#include "realpeer/SupervisedGatewayPeerTest.h"

#include "platform/Preferences.h"
#include "platform/ToolPaths.h"
#include "shell/InstallerViewModel.h"
#include "support/FakeToolFolder.h"
#include "support/MainThreadWait.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QThreadPool>

using namespace std::chrono_literals;

namespace {

const QString madeUpToken = QStringLiteral("help-peer-made-up-token-5c1e9a");

class HelpPeer : public SupervisedGatewayPeerTest
{
protected:
    void TearDown() override
    {
        platform::ToolPaths::setOverride(platform::Tool::Open, QString());
        SupervisedGatewayPeerTest::TearDown();
    }

    // One health check, to the moment its last step has been applied. The check before it counts
    // as running until its worker's answer has been taken, which can come after its last line on a
    // busy machine: a press before then is dropped, so the press is repeated until the log starts
    // again.
    static bool checked(InstallerViewModel &state)
    {
        const bool started = MainThreadWait::until([&state] {
            state.home()->runHealthCheck();
            return state.core()->healthLogs() == QStringLiteral("Running health check...\n");
        }, 60000);
        return started && MainThreadWait::until([&state] {
            return state.core()->healthLogs().contains(QStringLiteral("\nRuntime: "));
        }, 300000);
    }
};

// The health check runs about a dozen of the tool's commands (a Node start each) and runs twice,
// without and with the supervised gateway, whose boot is most of the rest; the quick repair asks
// the running gateway again, and the support report is written from what the check found, so the
// three share the one gateway rather than each booting its own.
TEST_F(HelpPeer, HealthCheckQuickRepairAndSupportReportAgainstTheRealTool)
{
    // The gateway's token is written with its configuration, as the guided setup writes it, rather
    // than set by one more start of the tool.
    ASSERT_NO_FATAL_FAILURE(writeGatewayConfig(port, madeUpToken));
    ASSERT_NO_FATAL_FAILURE(addLocalModelAgent(QStringLiteral("ops")));
    ASSERT_NO_FATAL_FAILURE(makeSystemAgent(QStringLiteral("ops")));

    FakeToolFolder tools;
    FakeTool &opener = tools.tool(QStringLiteral("xdg-open"));
    platform::ToolPaths::setOverride(platform::Tool::Open, opener.path());

    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    InstallerViewModel state(QStringList{});
    // The repair's version refresh is the install screens' business, not what is checked here.
    state.install()->installedVersionsProbe = [] { return InstallController::InstalledVersions{}; };

    ASSERT_TRUE(checked(state)) << state.core()->healthLogs().toStdString();
    // The verification quotes the tool's status summary, several lines of it.
    static const QRegularExpression offlineLog(
        QStringLiteral(R"(^Running health check\.\.\.\nGateway: Offline\nVerify: \[FAIL\] .+\n)"
                       R"(CPU: \d+\.\d% \| RAM: \d+\.\d/\d+\.\d GB \| Swap: \d+\.\d\d/\d+\.\d\d GB\n)"
                       R"(Runtime: Blocked\n(BLOCKED|WARNING): .+\n$)"),
        QRegularExpression::DotMatchesEverythingOption);
    EXPECT_TRUE(offlineLog.match(state.core()->healthLogs()).hasMatch()) << state.core()->healthLogs().toStdString();
    EXPECT_EQ(state.home()->healthStatus(), QStringLiteral("Critical"));

    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    ASSERT_TRUE(checked(state)) << state.core()->healthLogs().toStdString();
    EXPECT_TRUE(state.core()->healthLogs().startsWith(
        QStringLiteral("Running health check...\nGateway: Online\nVerify: [OK] OpenClaw ready (")))
        << state.core()->healthLogs().toStdString();
    EXPECT_TRUE(state.core()->gatewayIsRunning());

    state.home()->runQuickRepair();
    EXPECT_TRUE(state.core()->isRunning());
    ASSERT_TRUE(MainThreadWait::until([&state] { return !state.core()->isRunning(); }, 240000));
    EXPECT_TRUE(state.core()->healthLogs().contains(QStringLiteral(
        "\n\nRunning quick repair...\nRepair: [OK] Gateway RPC is healthy. No running task was interrupted or replayed.\n")))
        << state.core()->healthLogs().toStdString();

    state.home()->exportSupportReport();
    // The report asks the tool for its state: Node starts that a busy machine may take long over.
    ASSERT_TRUE(MainThreadWait::until([&state] { return !state.home()->supportReportPath().isEmpty(); }, 180000))
        << state.recovery()->recoveryStatus().toStdString();
    const QFileInfo report(state.home()->supportReportPath());
    EXPECT_EQ(report.path(), home() + QStringLiteral("/Downloads"));
    EXPECT_TRUE(report.fileName().startsWith(QStringLiteral("Quillmere-Support-")));
    EXPECT_TRUE(report.permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(report.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                         | QFileDevice::WriteOther));
    EXPECT_EQ(state.recovery()->recoveryStatus(), QStringLiteral("Support report saved to Downloads"));
    QFile file(report.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Gateway: Online\nVerify: [OK]"))) << "the health log is in the report";
    EXPECT_TRUE(text.contains(QStringLiteral("<redacted>")));
    EXPECT_FALSE(text.contains(madeUpToken));
    ASSERT_TRUE(MainThreadWait::until([&opener] { return !opener.calls().isEmpty(); }, 120000));
    EXPECT_EQ(opener.calls().first().arguments, QStringList{home() + QStringLiteral("/Downloads")});

    QThreadPool::globalInstance()->waitForDone();
}

} // namespace
