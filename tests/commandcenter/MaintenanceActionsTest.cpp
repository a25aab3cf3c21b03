// Doctor repair, connection repair and update: the level of each outcome, what follows every run,
// the dashboard only after a good repair, and a maintenance lock held elsewhere.
#include "CommandCenterFixture.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"

#include <QtCore/QMutex>

namespace maintenance_actions_test {

// Shared ground for the maintenance tests: a Gateway that answers as stopped, a configuration with
// a recognisable token, and helpers to fix an action's result and collect its log.
class MaintenanceActions : public CommandCenterFixture
{
protected:
    MaintenanceActions()
    {
        // A stopped Gateway makes the later status check end in Offline, a value the tests can
        // tell apart from the Unknown they set and from the success they feed in.
        statusAnswers(stopped, 1);
        writeConfig(R"({"gateway": {"auth": {"token": "maintenance-token-value"}}})");
    }
    // Makes Doctor and the verified update return the same result without touching a real runtime.
    // The lambdas copy the result, because they run after this call has returned and the caller's
    // object may be a temporary.
    void answerWith(const StepResult &result)
    {
        model->setServices({
            .doctorRepair = [result] { return result; },
            .verifiedUpdate =
                [result](const InstallerEngine::Progress &report) {
                    // These two reports are expected as INFO lines in the log, ahead of the line
                    // for the result; Doctor has no such progress.
                    report(QStringLiteral("Backing up the runtime"));
                    report(QStringLiteral("Verifying the Gateway"));
                    return result;
                },
        });
    }
    // Runs one action and waits until its last line (`last`) is logged; returns what it logged.
    QStringList run(void (CommandCenterViewModel::*action)(), const QString &last)
    {
        // Emptied first, so the returned lines belong to this run alone and a line left by an
        // earlier run cannot satisfy the wait.
        model->gatewayLogs()->clear();
        (model.get()->*action)();
        EXPECT_TRUE(waitForLog(last)) << logLines().join(QLatin1Char('\n')).toStdString();
        // The log is read after settling and not at the moment the awaited line appears, so checks
        // on the whole list or its last line also cover what comes after it.
        settle();
        return logLines();
    }
    static inline const QString synced
        = QStringLiteral("INFO Gateway token synced from the selected OpenClaw configuration (value hidden).");
};

TEST_F(MaintenanceActions, DoctorLogsOnlyOkAsSuccessThenChecksTheStatus)
{
    // Doctor logs every result but ok as an error, a skip and a Pending included. The repair
    // further down treats a skip differently and only warns.
    const std::pair<StepResult, const char *> cases[] = {
        {StepResult::ok(QStringLiteral("Doctor repair completed")), "OK Doctor repair completed"},
        {StepResult::skip(QStringLiteral("Nothing to repair")), "ERROR Nothing to repair"},
        {StepResult::fail(QStringLiteral("doctor failed")), "ERROR doctor failed"},
        {StepResult{InstallState::Pending, QStringLiteral("not run")}, "ERROR not run"},
    };
    for (const auto &[result, line] : cases) {
        answerWith(result);
        // Reset on each turn, as the previous one ended in Offline; otherwise the wait below would
        // pass without a new status check.
        model->setGatewayStatus(CommandCenterViewModel::GatewayStatus::Unknown);
        const QStringList lines = run(&CommandCenterViewModel::runDoctor, QString::fromUtf8(line));
        EXPECT_EQ(lines,
                  (QStringList{QStringLiteral("CMD Running verified Doctor repair..."), QString::fromUtf8(line)}));
        // The status check is waited for separately, since it logs no line that run() could wait
        // on.
        EXPECT_TRUE(
            waitUntil([this] { return model->gatewayStatus() == CommandCenterViewModel::GatewayStatus::Offline; }));
    }
}

TEST_F(MaintenanceActions, AGoodRepairOpensTheDashboardAGoodUpdateDoesNot)
{
    // A text found nowhere else, so the check at the end can tell the engine's message from the
    // model's own success sentence.
    answerWith(StepResult::ok(QStringLiteral("engine's own words")));
    const QString repaired = QStringLiteral("OK Repair completed and the Gateway passed version and RPC checks.");
    // Waits for the dashboard line and not for the repair's result, because opening the dashboard
    // comes after it.
    QStringList lines
        = run(&CommandCenterViewModel::repairOpenClawConnection, QStringLiteral("OK Dashboard opened with token"));
    // The full list fixes the order: announcement, progress, token sync, result, and only then the
    // dashboard.
    EXPECT_EQ(
        lines,
        (QStringList{QStringLiteral("CMD Repairing OpenClaw connection..."),
                     QStringLiteral("INFO Quillmere will identify the installed Gateway, create and verify an offline "
                                    "backup, run OpenClaw's migrations, then require version and RPC health proof."),
                     QStringLiteral("INFO Backing up the runtime"), QStringLiteral("INFO Verifying the Gateway"),
                     synced, repaired, QStringLiteral("CMD Opening dashboard..."),
                     QStringLiteral("OK Dashboard opened with token")}));
    // Offline although the repair reported success: the status comes from asking the Gateway
    // again, not from the result.
    EXPECT_EQ(model->gatewayStatus(), CommandCenterViewModel::GatewayStatus::Offline);
    EXPECT_NE(model->systemInfo().openclawVersion, QStringLiteral("Checking...")) << "the system information was read";

    const QString updated
        = QStringLiteral("OK OpenClaw updated; the loaded Gateway version and RPC health were verified.");
    lines = run(&CommandCenterViewModel::updateOpenClaw, updated);
    EXPECT_EQ(lines.constLast(), updated);
    // The count runs over both actions: the repair made the one call, so it must still be 1 after
    // the update.
    EXPECT_EQ(opener->calls().size(), 1) << "the update opened nothing";
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QLatin1String("engine's own words")));
}

TEST_F(MaintenanceActions, SkipWarnsAndAFailureIsAnErrorWithoutTheDashboard)
{
    answerWith(StepResult::skip(QStringLiteral("OpenClaw not installed")));
    QStringList lines
        = run(&CommandCenterViewModel::repairOpenClawConnection, QStringLiteral("WARN OpenClaw not installed"));
    EXPECT_EQ(lines.constLast(), QStringLiteral("WARN OpenClaw not installed"));
    // The message has two lines and must arrive as a single log entry with its line break kept,
    // since it is awaited as one text.
    answerWith(StepResult::fail(QStringLiteral("Node setup failed before OpenClaw update.\nbrew missing")));
    lines = run(&CommandCenterViewModel::repairOpenClawConnection,
                QStringLiteral("ERROR Node setup failed before OpenClaw update.\nbrew missing"));
    // Covers both runs, the skipped and the failed one, because the opener's calls are not cleared
    // between them.
    EXPECT_TRUE(opener->calls().isEmpty());
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QLatin1String("maintenance-token-value")));
}

TEST_F(MaintenanceActions, AHeldMaintenanceLockRefusesTheUpdateAtOnce)
{
    // The real engine with OpenClaw and a supported Node: only the lock stands in the way.
    openclaw.node().replyFirst({.arguments = {QStringLiteral("--version")}, .exactly = true}, {.output = "v26.10.0\n"});
    // Taken before the action starts and released only after run() returns. An update that waited
    // for the lock would therefore never log its line in time; it has to give up at once with the
    // error.
    std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock());
    const QStringList lines = run(&CommandCenterViewModel::updateOpenClaw,
                                  QStringLiteral("ERROR Another OpenClaw maintenance operation is running."));
    held.unlock();
    EXPECT_EQ(lines.constLast(), QStringLiteral("ERROR Another OpenClaw maintenance operation is running."));
}

} // namespace maintenance_actions_test
