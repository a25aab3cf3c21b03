// The control centre's actions with scripted engine calls: confirmations that run nothing when
// declined, the application's own pid, the failure presenter on FAIL only, the start lines that
// replace the log, the clean-up's outcome, redaction of every line, one action at a time, and the
// model apply held back while the picker names no catalogue model.
#include "home/HomeWorld.h"
#include "support/ControllerFixture.h"

#include <unistd.h>

#include <atomic>

namespace control_center_actions_test {

// The restart test puts this into the command's output and then expects the log not to contain it.
const QString leakedKey = QStringLiteral("sk-or-v1-0123456789abcdef0123456789abcdef");

// The constructor replaces the engine calls with functions that count themselves in runs and
// return prepared results. A test sets a result, triggers an action, answers the confirmation if
// there is one, waits with finished() and reads the log from the controller's core.
class ControlCenterActions : public ControllerFixture
{
protected:
    ControlCenterActions()
    {
        // The functions are matched by position: kill, clean-up, doctor, restart, dashboard. They
        // read the result fields when they are called, so a test can change a result at any time
        // before it starts the action.
        controller().controlCenterCalls = {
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
        return waitUntil([this] { return !controller().controlCenterActionRunning(); });
    }

    // The count is atomic because the calls run on a worker while the test reads it. It and the
    // results are declared before world, so they are destroyed after the controller whose
    // functions use them.
    std::atomic<int> runs = 0;
    StepResult cleanUpResult = StepResult::ok(QStringLiteral("Stopped 2 processes"));
    StepResult doctorResult = StepResult::ok(QStringLiteral("Doctor repair completed"));
    ShellResult restartResult{0, QString()};
    HomeWorld world;
    HomeController &controller() { return world.home; }
};

TEST_F(ControlCenterActions, CancellingEitherQuestionRunsNothingAndWritesNothing)
{
    // The earlier line reveals a log that was cleared as well as one that was added to.
    controller().core()->setControlCenterLogs(QStringLiteral("earlier\n"));
    controller().killHeavyProcess(4242);
    ASSERT_TRUE(controller().controlCenterConfirmation().isPresented());
    EXPECT_EQ(controller().controlCenterConfirmation().message, QStringLiteral("Kill process?"));
    EXPECT_EQ(controller().controlCenterConfirmation().informativeText,
              QStringLiteral("This will send TERM to PID 4242. Unsaved work in that process may be lost."));
    EXPECT_EQ(controller().controlCenterConfirmation().confirmButton, QStringLiteral("Continue"));
    EXPECT_EQ(controller().controlCenterConfirmation().cancelButton, QStringLiteral("Cancel"));
    controller().answerControlCenterConfirmation(false);

    controller().emergencyCleanupAction();
    EXPECT_EQ(controller().controlCenterConfirmation().message, QStringLiteral("Run emergency cleanup?"));
    controller().answerControlCenterConfirmation(false);
    // Events still waiting are handled before the checks, so an action started in spite of the
    // refusal would have a chance to show up in the count.
    settle();

    EXPECT_FALSE(controller().controlCenterConfirmation().isPresented());
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(controller().controlCenterActionRunning());
    EXPECT_EQ(controller().core()->controlCenterLogs(), QStringLiteral("earlier\n"));
}

// A kill writes no start line, unlike the doctor and the restart, so its result is the only line
// in a log that began empty.
TEST_F(ControlCenterActions, AConfirmedKillAppendsItsStepLine)
{
    controller().killHeavyProcess(4242);
    controller().answerControlCenterConfirmation(true);
    EXPECT_TRUE(controller().controlCenterActionRunning()) << "the kill runs on a worker";
    ASSERT_TRUE(finished());
    EXPECT_EQ(controller().core()->controlCenterLogs(), QStringLiteral("[OK] Sent TERM to PID 4242\n"));
}

TEST_F(ControlCenterActions, TheApplicationsOwnProcessIsRefused)
{
    // Without a scripted function the engine's real kill is used, on the process running this
    // test. The refusal has to come before any signal is sent, or the test run itself would be
    // terminated.
    controller().controlCenterCalls.killProcess = {}; // the engine's own check
    controller().killHeavyProcess(::getpid());
    controller().answerControlCenterConfirmation(true);
    ASSERT_TRUE(finished());
    EXPECT_EQ(controller().core()->controlCenterLogs(), QStringLiteral("[FAIL] Cannot kill Quillmere itself\n"));
}

// Success writes a fixed line and ignores the engine's "Stopped 2 processes", while a failure
// passes the engine's own message on.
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
        controller().core()->setControlCenterLogs(QString());
        cleanUpResult = row.result;
        controller().emergencyCleanupAction();
        controller().answerControlCenterConfirmation(true);
        ASSERT_TRUE(finished());
        EXPECT_EQ(controller().core()->controlCenterLogs(), row.line);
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
    // The first four rows carry the same storage error, so only the state can explain the
    // different outcome: just Fail raises the storage recovery. The last row fails for a reason
    // that has nothing to do with storage, and the storage recovery stays hidden.
    for (const Case &row :
         {Case{{InstallState::Ok, storageFailure}, false}, Case{{InstallState::Skip, storageFailure}, false},
          Case{{InstallState::Pending, storageFailure}, false}, Case{{InstallState::Fail, storageFailure}, true},
          Case{StepResult::fail(QStringLiteral("Another OpenClaw maintenance operation is running.")), false}}) {
        // The same world serves all the rows, so what the previous one left behind is reset.
        // Otherwise a storage recovery shown by the fourth row would still be showing in the
        // fifth.
        world.recovery().setShowStorageRecovery(false);
        controller().core()->setControlCenterLogs(QStringLiteral("[OK] an earlier line\n"));
        doctorResult = row.result;
        // Emptied before the run, so that any text found afterwards was set by this repair.
        world.recovery().setRecoveryStatus(QString());
        controller().runDoctor();
        ASSERT_TRUE(finished());
        EXPECT_FALSE(world.recovery().recoveryStatus().isEmpty()) << "a recovery point was attempted first";
        EXPECT_EQ(controller().core()->controlCenterLogs(), QStringLiteral("Running doctor repair...\n[") + rawValue(row.result.state)
                                                  + QStringLiteral("] ") + row.result.message + QLatin1Char('\n'));
        EXPECT_EQ(world.recovery().showStorageRecovery(), row.presented) << row.result.message.toStdString();
    }
}

TEST_F(ControlCenterActions, ARestartReplacesTheLogAndRedactsItsOutput)
{
    controller().core()->setControlCenterLogs(QStringLiteral("[OK] an earlier line\n"));
    restartResult = {1, QStringLiteral("error: auth failed for ") + leakedKey};
    controller().restartGatewayAction();
    // The start line replaces the old log at once, within the call, and the result is added only
    // when the worker's answer is applied.
    EXPECT_EQ(controller().core()->controlCenterLogs(), QStringLiteral("Restarting gateway...\n"));
    ASSERT_TRUE(finished());
    EXPECT_TRUE(controller().core()->controlCenterLogs().startsWith(QStringLiteral("Restarting gateway...\n[FAIL] error: auth failed")));
    EXPECT_FALSE(controller().core()->controlCenterLogs().contains(leakedKey)) << controller().core()->controlCenterLogs().toStdString();

    // With exit code 0 the command's output is not logged: "restarted" gives way to the fixed
    // "Gateway restarted". Only a failure shows the output, after redaction.
    restartResult = {0, QStringLiteral("restarted")};
    controller().restartGatewayAction();
    ASSERT_TRUE(finished());
    EXPECT_EQ(controller().core()->controlCenterLogs(), QStringLiteral("Restarting gateway...\n[OK] Gateway restarted\n"));
}

TEST_F(ControlCenterActions, APressWhileAnActionRunsStartsNothing)
{
    std::atomic<bool> release = false;
    // The call holds its worker until the test releases it, so the action is certain to be running
    // during the presses below, however fast the machine is.
    controller().controlCenterCalls.restartGateway = [this, &release] {
        ++runs;
        while (!release)
            QThread::msleep(5);
        return ShellResult{0, QString()};
    };
    controller().restartGatewayAction();
    ASSERT_TRUE(controller().controlCenterActionRunning());
    controller().restartGatewayAction();
    controller().runDoctor();
    controller().openControlCenterDashboard();
    // While an action runs, a kill does not even ask its question, so no confirmation can be left
    // open to be answered later.
    controller().killHeavyProcess(4242);
    EXPECT_FALSE(controller().controlCenterConfirmation().isPresented());
    // The release has to come before the wait, because the action cannot finish without it.
    release = true;
    ASSERT_TRUE(finished());
    settle();
    // Checked after settling, so a press that had only been queued would be counted too. The log
    // likewise holds the lines of a single restart.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(controller().core()->controlCenterLogs(), QStringLiteral("Restarting gateway...\n[OK] Gateway restarted\n"));
}

TEST_F(ControlCenterActions, TheModelIsAppliedOnlyWhenTheCatalogueOffersIt)
{
    EXPECT_EQ(controller().selectedControlModel(), QStringLiteral("kimi"));
    EXPECT_FALSE(controller().canApplyControlModel()) << "no catalogue loaded";
    // The action checks the condition itself and does not rely on a disabled button: calling it
    // now leaves the log empty.
    controller().applyControlModel();
    EXPECT_TRUE(controller().core()->controlCenterLogs().isEmpty()) << "nothing was written into OpenClaw";

    world.models().setOpenRouterModelsLive({{QStringLiteral("openrouter/moonshotai/kimi-k2"), QStringLiteral("Kimi K2")}});
    // Part of an id is not enough. The catalogue holds "openrouter/moonshotai/kimi-k2", which
    // contains "kimi", yet the model can be applied only once the full id is selected.
    EXPECT_FALSE(controller().canApplyControlModel()) << "\"kimi\" names no entry";
    controller().setSelectedControlModel(QStringLiteral("openrouter/moonshotai/kimi-k2"));
    EXPECT_TRUE(controller().canApplyControlModel());
}

} // namespace control_center_actions_test
