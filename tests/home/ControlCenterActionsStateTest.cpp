// The control centre's actions with scripted engine calls: confirmations that run nothing when
// declined, the application's own pid, the failure presenter on FAIL only, the start lines that
// replace the log, the clean-up's outcome, redaction of every line, one action at a time, and the
// model apply held back while the picker names no catalogue model.
#include "shell/StateObjectFixture.h"

#include <unistd.h>

#include <atomic>

namespace control_center_actions_test {

const QString leakedKey = QStringLiteral("sk-or-v1-0123456789abcdef0123456789abcdef");

class ControlCenterActions : public StateObjectFixture
{
protected:
    ControlCenterActions()
    {
        state->controlCenterCalls = {
            [this](qint64 pid) {
                ++runs;
                return StepResult::ok(QStringLiteral("Sent TERM to PID ") + QString::number(pid));
            },
            [this] {
                ++runs;
                return cleanUpResult;
            },
            [this] {
                ++runs;
                return doctorResult;
            },
            [this] {
                ++runs;
                return restartResult;
            },
            [this] {
                ++runs;
                return StepResult::ok(QStringLiteral("Dashboard opened"));
            },
        };
    }

    // Waits until the action's answer has been applied.
    bool finished()
    {
        return waitUntil([this] { return !state->controlCenterActionRunning(); });
    }

    std::atomic<int> runs = 0;
    StepResult cleanUpResult = StepResult::ok(QStringLiteral("Stopped 2 processes"));
    StepResult doctorResult = StepResult::ok(QStringLiteral("Doctor repair completed"));
    ShellResult restartResult{0, QString()};
    std::unique_ptr<InstallerViewModel> state = makeState();
};

TEST_F(ControlCenterActions, CancellingEitherQuestionRunsNothingAndWritesNothing)
{
    state->setControlCenterLogs(QStringLiteral("earlier\n"));
    state->killHeavyProcess(4242);
    ASSERT_TRUE(state->controlCenterConfirmation().isPresented());
    EXPECT_EQ(state->controlCenterConfirmation().message, QStringLiteral("Kill process?"));
    EXPECT_EQ(state->controlCenterConfirmation().informativeText,
              QStringLiteral("This will send TERM to PID 4242. Unsaved work in that process may be lost."));
    EXPECT_EQ(state->controlCenterConfirmation().confirmButton, QStringLiteral("Continue"));
    EXPECT_EQ(state->controlCenterConfirmation().cancelButton, QStringLiteral("Cancel"));
    state->answerControlCenterConfirmation(false);

    state->emergencyCleanupAction();
    EXPECT_EQ(state->controlCenterConfirmation().message, QStringLiteral("Run emergency cleanup?"));
    state->answerControlCenterConfirmation(false);
    settle();

    EXPECT_FALSE(state->controlCenterConfirmation().isPresented());
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(state->controlCenterActionRunning());
    EXPECT_EQ(state->controlCenterLogs(), QStringLiteral("earlier\n"));
}

TEST_F(ControlCenterActions, AConfirmedKillAppendsItsStepLine)
{
    state->killHeavyProcess(4242);
    state->answerControlCenterConfirmation(true);
    EXPECT_TRUE(state->controlCenterActionRunning()) << "the kill runs on a worker";
    ASSERT_TRUE(finished());
    EXPECT_EQ(state->controlCenterLogs(), QStringLiteral("[OK] Sent TERM to PID 4242\n"));
}

TEST_F(ControlCenterActions, TheApplicationsOwnProcessIsRefused)
{
    state->controlCenterCalls.killProcess = {}; // the engine's own check
    state->killHeavyProcess(::getpid());
    state->answerControlCenterConfirmation(true);
    ASSERT_TRUE(finished());
    EXPECT_EQ(state->controlCenterLogs(), QStringLiteral("[FAIL] Cannot kill Quillmere itself\n"));
}

TEST_F(ControlCenterActions, TheCleanUpSaysOkOnlyWhenItSucceeded)
{
    struct Case
    {
        StepResult result;
        QString line;
    };
    for (const Case &row : {Case{StepResult::ok(QStringLiteral("Stopped 2 processes")),
                                 QStringLiteral("[OK] Killed heavy Quillmere/LM Studio processes\n")},
                            Case{StepResult::fail(QStringLiteral("Could not list processes")),
                                 QStringLiteral("[FAIL] Could not list processes\n")}}) {
        state->setControlCenterLogs(QString());
        cleanUpResult = row.result;
        state->emergencyCleanupAction();
        state->answerControlCenterConfirmation(true);
        ASSERT_TRUE(finished());
        EXPECT_EQ(state->controlCenterLogs(), row.line);
    }
}

TEST_F(ControlCenterActions, OnlyAFailedDoctorRepairCallsTheFailurePresenter)
{
    const QString storageFailure = QStringLiteral("npm ERR! ENOSPC: no space left on device");
    struct Case
    {
        StepResult result;
        bool presented;
    };
    for (const Case &row :
         {Case{{InstallState::Ok, storageFailure}, false}, Case{{InstallState::Skip, storageFailure}, false},
          Case{{InstallState::Pending, storageFailure}, false}, Case{{InstallState::Fail, storageFailure}, true},
          Case{StepResult::fail(QStringLiteral("Another OpenClaw maintenance operation is running.")), false}}) {
        state->recovery()->setShowStorageRecovery(false);
        state->setControlCenterLogs(QStringLiteral("[OK] an earlier line\n"));
        doctorResult = row.result;
        state->recovery()->setRecoveryStatus(QString());
        state->runDoctor();
        ASSERT_TRUE(finished());
        EXPECT_FALSE(state->recovery()->recoveryStatus().isEmpty()) << "a recovery point was attempted first";
        EXPECT_EQ(state->controlCenterLogs(), QStringLiteral("Running doctor repair...\n[") + rawValue(row.result.state)
                                                  + QStringLiteral("] ") + row.result.message + QLatin1Char('\n'));
        EXPECT_EQ(state->recovery()->showStorageRecovery(), row.presented) << row.result.message.toStdString();
    }
}

TEST_F(ControlCenterActions, ARestartReplacesTheLogAndRedactsItsOutput)
{
    state->setControlCenterLogs(QStringLiteral("[OK] an earlier line\n"));
    restartResult = {1, QStringLiteral("error: auth failed for ") + leakedKey};
    state->restartGatewayAction();
    EXPECT_EQ(state->controlCenterLogs(), QStringLiteral("Restarting gateway...\n"));
    ASSERT_TRUE(finished());
    EXPECT_TRUE(state->controlCenterLogs().startsWith(QStringLiteral("Restarting gateway...\n[FAIL] error: auth failed")));
    EXPECT_FALSE(state->controlCenterLogs().contains(leakedKey)) << state->controlCenterLogs().toStdString();

    restartResult = {0, QStringLiteral("restarted")};
    state->restartGatewayAction();
    ASSERT_TRUE(finished());
    EXPECT_EQ(state->controlCenterLogs(), QStringLiteral("Restarting gateway...\n[OK] Gateway restarted\n"));
}

TEST_F(ControlCenterActions, APressWhileAnActionRunsStartsNothing)
{
    std::atomic<bool> release = false;
    state->controlCenterCalls.restartGateway = [this, &release] {
        ++runs;
        while (!release)
            QThread::msleep(5);
        return ShellResult{0, QString()};
    };
    state->restartGatewayAction();
    ASSERT_TRUE(state->controlCenterActionRunning());
    state->restartGatewayAction();
    state->runDoctor();
    state->openControlCenterDashboard();
    state->killHeavyProcess(4242);
    EXPECT_FALSE(state->controlCenterConfirmation().isPresented());
    release = true;
    ASSERT_TRUE(finished());
    settle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(state->controlCenterLogs(), QStringLiteral("Restarting gateway...\n[OK] Gateway restarted\n"));
}

TEST_F(ControlCenterActions, TheModelIsAppliedOnlyWhenTheCatalogueOffersIt)
{
    EXPECT_EQ(state->selectedControlModel(), QStringLiteral("kimi"));
    EXPECT_FALSE(state->canApplyControlModel()) << "no catalogue loaded";
    state->applyControlModel();
    EXPECT_TRUE(state->controlCenterLogs().isEmpty()) << "nothing was written into OpenClaw";

    state->setOpenRouterModelsLive({{QStringLiteral("openrouter/moonshotai/kimi-k2"), QStringLiteral("Kimi K2")}});
    EXPECT_FALSE(state->canApplyControlModel()) << "\"kimi\" names no entry";
    state->setSelectedControlModel(QStringLiteral("openrouter/moonshotai/kimi-k2"));
    EXPECT_TRUE(state->canApplyControlModel());
}

} // namespace control_center_actions_test
