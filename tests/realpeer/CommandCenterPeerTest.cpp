// The command centre against the real OpenClaw: the status and health checks with no gateway and
// with one run by hand, the service flows where Quillmere supervises the gateway, monitoring's first
// readings, the redacted configuration and the Doctor repair.
#include "realpeer/GatewayPeerTest.h"
#include "realpeer/SharedForegroundGateway.h"

#include "commandcenter/AsyncCommandRunner.h"
#include "commandcenter/CommandCenterViewModel.h"
#include "core/ApplicationCore.h"
#include "engine/GatewayProbe.h"
#include "engine/SupervisedGateway.h"
#include "platform/SupervisedProcess.h"
#include "platform/GatewayServiceManager.h"
#include "support/MainThreadWait.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>

#include <cstdio>

#include <signal.h>

using namespace std::chrono_literals;

namespace {

using Status = CommandCenterViewModel::GatewayStatus;

class RecordingClipboard : public TextClipboard
{
public:
    void setPlainText(const QString &) override { }
};

// A command centre of its own for each test, with the waits of a test that can take minutes.
class CommandCenterPeer : public GatewayPeerTest
{
protected:
    void SetUp() override
    {
        GatewayPeerTest::SetUp();
        if (HasFatalFailure())
            return;
        model = std::make_unique<CommandCenterViewModel>();
        model->setClipboard(std::make_shared<RecordingClipboard>());
    }
    void TearDown() override
    {
        model.reset();
        CommandCenterViewModel::workers().waitForDone();
        AsyncCommandRunner::pool().waitForDone();
        GatewayPeerTest::TearDown();
    }

    QStringList logLines() const
    {
        QStringList lines;
        for (const CommandCenterLogEntry &entry : model->log().entries())
            lines.append(CommandCenterLogEntry::rawValue(entry.level) + QLatin1Char(' ') + entry.message);
        return lines;
    }
    std::string shownLog() const { return logLines().join(QLatin1Char('\n')).toStdString(); }
    static bool waitUntil(const std::function<bool()> &condition, std::chrono::seconds limit)
    {
        return MainThreadWait::until(condition, int(std::chrono::milliseconds(limit).count()));
    }
    bool waitForLog(const QString &line, std::chrono::seconds limit)
    {
        return waitUntil([this, line] { return logLines().contains(line); }, limit);
    }
    Status checkedStatus()
    {
        bool done = false;
        model->checkGatewayStatus([&done] { done = true; });
        EXPECT_TRUE(waitUntil([&done] { return done; }, 60s));
        return model->gatewayStatus();
    }
    // Checks the status again and again until it is `wanted`; false when it never is.
    bool statusBecomes(Status wanted, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (checkedStatus() == wanted)
                return true;
            MainThreadWait::until([] { return false; }, 1000);
        }
        return false;
    }
    HealthCheckItem gatewayRow()
    {
        model->runHealthCheck();
        EXPECT_TRUE(waitUntil([this] { return !model->isHealthCheckRunning(); }, 120s));
        return model->healthChecks().value(0);
    }

    std::unique_ptr<CommandCenterViewModel> model;
};

class SupervisedCommandCenterPeer : public CommandCenterPeer
{
protected:
    void SetUp() override
    {
        CommandCenterPeer::SetUp();
        if (HasFatalFailure())
            return;
        if (platform::GatewayServiceManager::current() != platform::GatewayServiceManagerKind::Supervised)
            GTEST_SKIP() << "this machine has a service manager; the supervised gateway is not used here";
    }
};

TEST_F(CommandCenterPeer, WithoutAGatewayTheStatusIsOfflineAndTheGatewayRowFails)
{
    EXPECT_EQ(checkedStatus(), Status::Offline);
    const HealthCheckItem row = gatewayRow();
    EXPECT_EQ(row.title, QStringLiteral("Gateway"));
    EXPECT_EQ(row.state, HealthCheckItem::State::Failed) << row.detail.toStdString();
    EXPECT_EQ(model->healthChecks().value(1).state, HealthCheckItem::State::Ok)
        << model->healthChecks().value(1).detail.toStdString();
    EXPECT_EQ(model->healthChecks().value(2).state, HealthCheckItem::State::Ok);
    EXPECT_EQ(model->healthChecks().value(3).state, HealthCheckItem::State::Ok) << "the configuration holds a token";
    EXPECT_EQ(model->healthChecks().value(4).state, HealthCheckItem::State::Ok)
        << model->healthChecks().value(4).detail.toStdString();
}

using CommandCenterByHandPeer = SharingTheGatewayRunByHand<CommandCenterPeer>;

TEST_F(CommandCenterByHandPeer, AGatewayRunByHandAnswersAndIsShownOnline)
{
    const bool answered = answeringStatus(gateway(), 240s).has_value();
    const Status status = answered ? checkedStatus() : Status::Unknown;
    const HealthCheckItem row = answered ? gatewayRow() : HealthCheckItem{};
    ASSERT_TRUE(answered) << "the gateway never answered:\n" << gateway().outputTail();
    // No service runs it, yet it answers its own readiness probe: it is running, whoever started it.
    EXPECT_EQ(status, Status::Online);
    EXPECT_EQ(row.state, HealthCheckItem::State::Ok) << row.detail.toStdString();
}

TEST_F(CommandCenterByHandPeer, StartStopAndRestartBesideAGatewayRunByHandSayWhatTheyDidAndLeaveItRunning)
{
    if (platform::GatewayServiceManager::current() != platform::GatewayServiceManagerKind::Supervised)
        GTEST_SKIP() << "a service manager's gateway is its own; only the supervised one can tell";
    ASSERT_TRUE(waitForReadyProbe(240s)) << gateway().outputTail();
    const auto outcome = [this](const std::function<void()> &press) {
        model->gatewayLogs()->clear();
        press();
        EXPECT_TRUE(waitUntil(
            [this] { return model->gatewayProgress().isShown() && !model->gatewayProgress().running; }, 180s))
            << shownLog();
        return model->gatewayProgress().message;
    };
    // Start starts nothing: a second gateway would only fail on the first one's lock.
    EXPECT_EQ(outcome([this] { model->startGateway(); }),
              QStringLiteral("The gateway is already running; nothing was started."))
        << shownLog();
    EXPECT_TRUE(logLines().filter(QStringLiteral("supervised gateway")).isEmpty()) << shownLog();
    // Stop and Restart leave it as it is, and say so, rather than "stopped" or "restarted".
    EXPECT_EQ(outcome([this] { model->stopGateway(); }), SupervisedGateway::startedOutsideMessage()) << shownLog();
    EXPECT_EQ(outcome([this] { model->restartGateway(); }), SupervisedGateway::startedOutsideMessage()) << shownLog();
    EXPECT_TRUE(GatewayProbe::probe(port).ready()) << "the gateway run by hand still answers";
    EXPECT_FALSE(QFileInfo::exists(pidFile())) << "no gateway of Quillmere's was started beside it";
}

TEST_F(SupervisedCommandCenterPeer, AStopShowsTheGatewayStoppedOnEveryScreenTheMomentItsProcessEnds)
{
    ApplicationCore core(nullptr);
    ASSERT_NO_FATAL_FAILURE(installAndStartGateway());
    ASSERT_TRUE(waitForReadyProbe(240s)) << gatewayLog().toStdString();
    core.refreshRuntimeSnapshot();
    ASSERT_TRUE(waitUntil([&core] { return core.gatewayState() == GatewayState::Online; }, 240s))
        << core.runtimeSnapshot().gatewayDetail.toStdString();
    const auto record = platform::SupervisedProcess::readRecord(pidFile());
    ASSERT_TRUE(record);

    model->stopGateway();
    ASSERT_TRUE(waitUntil([&record] { return ::kill(record->pid, 0) != 0; }, 120s)) << shownLog();
    const auto ended = std::chrono::steady_clock::now();
    // Home, the control centre, the jobs and the board read the shared state; the command centre
    // and Help read the snapshot.
    ASSERT_TRUE(waitUntil(
        [&core] {
            return core.gatewayState() == GatewayState::Offline
                && core.runtimeSnapshot().gatewayState() == GatewayState::Offline;
        },
        60s))
        << shownLog();
    const auto shownAfter = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ended);
    std::printf("stopped on every screen %lld ms after the gateway's process ended\n", qint64(shownAfter.count()));
    // No check ran to find it out: what the stop did was published as it ended (before, it waited for
    // the next status, a minute or more). Bounded loosely for a busy machine.
    EXPECT_LT(shownAfter, 15s);
    EXPECT_TRUE(waitForLog(QStringLiteral("OK Gateway stopped"), 120s)) << shownLog();
}

TEST_F(SupervisedCommandCenterPeer, InstallStartRestartAndStopTheSupervisedGateway)
{
    // Before the service is installed, a start fails there where it was asked, and says why.
    model->startGateway();
    ASSERT_TRUE(waitUntil([this] { return model->gatewayProgress().isShown() && !model->gatewayProgress().running; },
                          180s))
        << shownLog();
    EXPECT_EQ(model->gatewayProgress().message, QStringLiteral("Gateway start failed (exit 1)")) << shownLog();
    EXPECT_TRUE(model->gatewayProgress().reasonText().contains(QLatin1String("Gateway service disabled.")))
        << model->gatewayProgress().reasonText().toStdString();
    EXPECT_EQ(logLines().filter(QStringLiteral("Installing gateway service")).size(), 0) << shownLog();
    model->gatewayLogs()->clear();

    model->installGatewayService();
    ASSERT_TRUE(waitUntil(
        [this] {
            return !logLines()
                        .filter(
                            QRegularExpression(QStringLiteral("^((OK|WARN) Gateway service installed|ERROR Install failed)")))
                        .isEmpty();
        },
        300s))
        << shownLog();
    // The supervisor starts the gateway as it installs it, as a service manager does: no start is
    // asked for after it.
    EXPECT_TRUE(logLines().contains(QStringLiteral("OK Gateway service installed. The gateway is running.")))
        << shownLog();

    model->gatewayLogs()->clear();
    model->startGateway();
    ASSERT_TRUE(waitUntil([this] { return logLines().size() > 1; }, 180s)) << shownLog();
    EXPECT_EQ(logLines().constFirst(), QStringLiteral("CMD Starting gateway..."));
    EXPECT_TRUE(logLines().at(1).contains(QLatin1String("supervised gateway"))
                || logLines().at(1).contains(QLatin1String("already running")))
        << shownLog();
    ASSERT_TRUE(statusBecomes(Status::Online, 240s)) << shownLog() << "\n--- gateway log:\n"
                                                     << gatewayLog().toStdString();

    model->gatewayLogs()->clear();
    model->restartGateway();
    ASSERT_TRUE(waitUntil([this] { return !logLines().filter(QStringLiteral("[start] ")).isEmpty(); }, 180s))
        << shownLog();
    EXPECT_EQ(logLines().filter(QStringLiteral("Trying to install")).size(), 0);
    ASSERT_TRUE(statusBecomes(Status::Online, 240s)) << shownLog();

    model->gatewayLogs()->clear();
    model->stopGateway();
    ASSERT_TRUE(waitForLog(QStringLiteral("OK Gateway stopped"), 120s)) << shownLog();
    EXPECT_TRUE(waitUntil([this] { return model->gatewayStatus() == Status::Offline; }, 60s))
        << CommandCenterViewModel::rawValue(model->gatewayStatus()).toStdString();
}

TEST_F(CommandCenterPeer, MonitoringShowsTheRealVersionsTheLocalModeAndNoCatalogOffline)
{
    // An agent on an LM Studio model, made the chat agent, as the tool sets them up.
    ASSERT_NO_FATAL_FAILURE(addLocalModelAgent(QStringLiteral("ops")));
    ASSERT_NO_FATAL_FAILURE(makeSystemAgent(QStringLiteral("ops")));
    model->startMonitoring();
    ASSERT_TRUE(waitUntil([this] { return model->hasMonitoringTimer(); }, 120s)) << shownLog();
    ASSERT_TRUE(waitForLog(QStringLiteral("ERROR Could not load OpenRouter model catalog"), 60s)) << shownLog();
    model->stopMonitoring();
    EXPECT_TRUE(logLines().contains(QStringLiteral("INFO Detected current mode: Local"))) << shownLog();
    EXPECT_TRUE(model->systemInfo().openclawVersion.contains(QLatin1String("2026.9.6")))
        << model->systemInfo().openclawVersion.toStdString();
    EXPECT_TRUE(model->systemInfo().nodeVersion.startsWith(QLatin1String("v26.")))
        << model->systemInfo().nodeVersion.toStdString();
    EXPECT_EQ(model->systemInfo().gatewayPort, QString::number(port));
    EXPECT_EQ(model->systemInfo().logPath, home() + QStringLiteral("/.openclaw/logs/"));
}

TEST_F(CommandCenterPeer, ViewConfigShowsTheRealConfigurationRedacted)
{
    model->viewConfig();
    ASSERT_TRUE(waitUntil([this] { return logLines().size() > 3; }, 60s));
    CommandCenterViewModel::workers().waitForDone();
    QCoreApplication::processEvents();
    const QString shown = logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(shown.contains(QLatin1String("<redacted>"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1String("quillmere-peer-test-token"))) << shown.toStdString();
}

TEST_F(CommandCenterPeer, DoctorLogsItsCommandOneResultAndChecksTheStatus)
{
    model->runDoctor();
    // 2026.9.6 takes the verified transaction, which can take minutes on a busy machine.
    ASSERT_TRUE(waitUntil([this] { return logLines().size() >= 2; }, 600s)) << shownLog();
    ASSERT_TRUE(waitUntil(
        [this] { return model->gatewayStatus() != Status::Unknown && model->gatewayStatus() != Status::Checking; },
        120s));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2) << shownLog();
    EXPECT_EQ(lines.at(0), QStringLiteral("CMD Running verified Doctor repair..."));
    EXPECT_TRUE(lines.at(1).startsWith(QLatin1String("OK ")) || lines.at(1).startsWith(QLatin1String("ERROR ")))
        << shownLog();
    std::cout << "Doctor repair: " << lines.at(1).toStdString() << std::endl;
}

} // namespace
