// The three update actions with scripted engine steps: what each runs, in which order, what it
// logs and publishes, and how each of its ends routes.
#include "install/InstallWorld.h"
#include "shell/StateObjectFixture.h"

#include "chat/ChatController.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "support/ScopedHostSystem.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSemaphore>
#include <QtTest/QSignalSpy>

#include <atomic>
#include <mutex>

using namespace Qt::StringLiterals;

namespace update_actions_test {

// The engine steps, each answering as the test says and noting that it ran.
struct ScriptedUpdateSteps
{
    // A test overwrites these answers before it presses anything. The lambdas below read them
    // through this when the step runs, so changing a field takes effect without calling actions()
    // again.
    StepResult node = StepResult::ok(QStringLiteral("Node 26.10.0"));
    StepResult openclaw = StepResult::ok(QStringLiteral("OpenClaw 2026.9.6 verified"));
    StepResult lmStudio = StepResult::skip(QStringLiteral("LM Studio is not installed through Homebrew"));
    bool hasBrew = true;
    ShellResult brewUpdate{0, QStringLiteral("Already up-to-date.")};

    // Guards ran, because a step runs off the test's thread: one test blocks the Node step on a
    // semaphore and carries on meanwhile. The answers above are not guarded, so they are set only
    // while no update runs.
    std::mutex lock;
    QStringList ran;
    void note(const QString &step)
    {
        std::lock_guard guard(lock);
        ran << step;
    }
    // Returns a copy made under the lock, so a caller can compare it at leisure while a step may
    // still be adding to ran.
    QStringList steps()
    {
        std::lock_guard guard(lock);
        return ran;
    }

    // Builds a fresh set on each call, so a test can replace one member and install the result
    // without touching the set already in use. The lambdas capture this, so the struct has to
    // outlive whoever holds the actions.
    std::shared_ptr<UpdatesController::UpdateStepActions> actions()
    {
        auto a = std::make_shared<UpdatesController::UpdateStepActions>();
        a->upgradeNode = [this] { note(QStringLiteral("node")); return node; };
        // Reports two progress lines before it answers, which lets a test check that progress
        // reaches the log while the step is still open.
        a->updateOpenClaw = [this](const InstallerEngine::Progress &report) {
            note(QStringLiteral("openclaw"));
            report(QStringLiteral("Backing up the configuration"));
            report(QStringLiteral("Installing openclaw@latest"));
            return openclaw;
        };
        a->upgradeLMStudio = [this] { note(QStringLiteral("lmstudio")); return lmStudio; };
        // The question itself is recorded, as "has brew", so a test can tell "asked and absent"
        // from "not asked". The answer is the same for whatever name is passed.
        a->hasCommand = [this](const QString &name) { note(QStringLiteral("has ") + name); return hasBrew; };
        // Shell commands are recorded by their own text, so a Homebrew refresh shows up as "brew
        // update".
        a->runShell = [this](const QString &command) { note(command); return brewUpdate; };
        return a;
    }
};

// The updates with the install controller on top, whose step runner runs their steps and publishes
// each step's state, and the chat on the same core, which forgets its prepared gateway when the
// runtime changes. The chat's hooks are the root's to fill: the one test of them builds the root.
class UpdateActionsState : public StateObjectFixture
{
protected:
    // The members are already built when this body runs. The prepared flag starts as true because
    // several tests look for it being dropped, which could not be seen from false.
    UpdateActionsState()
    {
        home.write(QStringLiteral(".openclaw/openclaw.json"), "{}");
        script(world.core(), world.updates(), world.install);
        chat.chatGatewayPrepared = true;
    }

    // The scripted steps, the counted goal resets, the versions a check finds and the fields as a
    // check left them: all current.
    void script(ApplicationCore &core, UpdatesController &updates, InstallController &install)
    {
        // Takes the controllers as parameters so the same script can be put on the fixture's world
        // or on a root that a test builds itself.
        updates.updateStepActions = steps.actions();
        core.goalProcessReset = [this] { ++goalResets; };
        // Version checks after an action answer at once with what the test set.
        install.installedVersionsProbe = [] {
            // The Node version here is the one a finished check publishes. A test that starts from
            // "Not installed" and ends with v26.10.0 therefore knows that a check ran after the
            // steps.
            InstallController::InstalledVersions versions;
            versions.openclaw = {QStringLiteral("2026.9.6"), QStringLiteral("2026.9.6"), false};
            versions.brew = QStringLiteral("Homebrew 4.6.3");
            versions.node = QStringLiteral("v26.10.0");
            versions.lmStudio = QStringLiteral("Not installed");
            return versions;
        };
        updates.setInstallerCurrentVersion(QStringLiteral("1.4.0"));
        updates.setInstallerBuildNumber(QStringLiteral("120"));
        // Checked, all current.
        updates.setOpenclawUpdateStatus(QStringLiteral("Up to date"));
        updates.setInstallerUpdateStatus(QStringLiteral("Up to date"));
        // Two separate fields: the version is only shown text, while the flag below decides
        // whether the Node step is due. Setting the flag to false is enough to make updateAll run
        // it.
        updates.setNodeVersion(QStringLiteral("v26.10.0"));
        updates.setNodeUpToDate(true);
    }

    // Fills every field of a newer release, 1.5.0 build 130 over the installed 1.4.0 build 120.
    // The checksum is 64 lower-case hex digits, the length of a SHA-256 digest. It can also be
    // called while an update is running.
    void offerRelease()
    {
        updates().setInstallerUpdateStatus(QStringLiteral("Update available"));
        updates().setInstallerLatestVersion(QStringLiteral("1.5.0"));
        updates().setInstallerLatestBuild(QStringLiteral("130"));
        updates().setInstallerDownloadURL(QStringLiteral("https://d.example/quillmere.dmg"));
        updates().setInstallerExpectedSHA256(QString(64, QLatin1Char('a')));
    }

    UpdatesController &updates() { return world.updates(); }
    RecoveryController &recovery() { return *world.core().recovery(); }
    // Blank lines are dropped, so sizes and positions count only lines with text, and an empty log
    // gives an empty list rather than one empty entry.
    QStringList logLines() { return world.core().logs().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // Compares the whole line, not a part of it: "Dependencies update finished" does not satisfy a
    // wait for "Update finished".
    bool logHas(const QString &line) { return logLines().contains(line); }
    bool waitForLine(const QString &line) { return waitUntil([&] { return logHas(line); }); }

    // Declared before world and so destroyed after it, because the actions installed in world's
    // controller point into this struct.
    ScriptedUpdateSteps steps;
    InstallWorld world;
    // Built from references into world, so it has to stay declared after it.
    ChatController chat{world.core(), world.models(), world.localModels(), ChatDeveloperWorkspace(), {}};
    std::atomic<int> goalResets = 0;
};

TEST_F(UpdateActionsState, NothingDueAndNoReleaseSaysSoAndChangesNothing)
{
    // Counts changes rather than reading the flag at the end, so even a short switch to busy and
    // back would be noticed.
    QSignalSpy running(&world.core(), &ApplicationCore::isRunningChanged);
    updates().updateAll();
    settle();
    EXPECT_EQ(logLines(), QStringList{u"No verified update is pending. Click CHECK to refresh available versions."_s});
    EXPECT_EQ(running.count(), 0);
    EXPECT_EQ(recovery().recoveryStatus(), QStringLiteral("No recovery point created yet"));
    EXPECT_TRUE(steps.steps().isEmpty());
}

TEST_F(UpdateActionsState, RefusalsAreSilent)
{
    // Makes Node due, so that updateAll has work it could do. With nothing due it would log its
    // "No verified update is pending" line, and the silence below would not prove a refusal.
    updates().setNodeUpToDate(false);
    updates().setInstallerUpdateStatus(QStringLiteral("Checking..."));
    updates().updateAll();
    updates().setInstallerUpdateStatus(QStringLiteral("Up to date"));
    // The busy flag refuses all three actions, not just the one that would have set it.
    world.core().setIsRunning(true);
    updates().updateAll();
    updates().updateOpenClawRuntime();
    updates().updateDependenciesOnly();
    world.core().setIsRunning(false);
    {
        // The flag is false again here, so the held maintenance lock is what refuses both presses.
        // Node is still due, so updateAll is refused for the lock and not for lack of work.
        std::lock_guard held(OpenClawRuntimeMaintenance::lock());
        updates().updateOpenClawRuntime();
        updates().updateAll();
    }
    settle();
    EXPECT_EQ(world.core().logs(), QString());
    EXPECT_TRUE(steps.steps().isEmpty());
}

TEST_F(UpdateActionsState, AReleaseAloneIsInstalledWithoutRecoveryPointOrSteps)
{
    offerRelease();
    updates().updateAll();
    // Read straight after the call, before anything is awaited: the gate is taken inside updateAll
    // itself.
    EXPECT_TRUE(world.core().isRunning());
    ASSERT_TRUE(waitForLine(QStringLiteral("Runtime updates finished. Installing the Quillmere app update...")));
    settle();
    // A pass that gets as far as its work resets the goal process twice, even with no step to run.
    // The same count holds after a failed step, while a failed recovery point leaves it at zero.
    EXPECT_EQ(goalResets, 2);
    EXPECT_TRUE(steps.steps().isEmpty());
    EXPECT_EQ(recovery().recoveryStatus(), QStringLiteral("No recovery point created yet"));
    // The introduction comes before anything else in the log. This is the wording without
    // Homebrew, the one updateAllIntro(false) gives.
    EXPECT_EQ(logLines().constFirst(), QStringLiteral("Updating only components marked as needing an update. Optional LM Studio "
                                                      "maintenance is in Dependencies."));
    // Linux hands it to the app update, which says plainly that it cannot install here.
    EXPECT_EQ(updates().installerUpdateStatus(), QStringLiteral("Update blocked"));
    // The gate is given back although the app update ended as blocked.
    EXPECT_FALSE(world.core().isRunning());
}

TEST_F(UpdateActionsState, DueRuntimeStepsRunInOrderAfterARecoveryPoint)
{
    updates().setNodeVersion(QStringLiteral("Not installed")); // Node is installed by its step
    updates().setNodeUpToDate(false);
    updates().setOpenclawUpdateStatus(QStringLiteral("Needs update"));
    updates().updateAll();
    EXPECT_TRUE(world.core().isRunning()) << "busy from the press on, the recovery point included";
    ASSERT_TRUE(waitForLine(QStringLiteral("Update finished")));
    settle();
    // Node goes before OpenClaw. The list is compared whole, so it also shows that updateAll asked
    // for neither Homebrew nor LM Studio.
    EXPECT_EQ(steps.steps(), QStringList({u"node"_s, u"openclaw"_s}));
    EXPECT_TRUE(recovery().recoveryStatus().contains(QStringLiteral("Before runtime update"))
                || recovery().recoveryStatus().startsWith(QStringLiteral("Recovery point created")))
        << recovery().recoveryStatus().toStdString();
    EXPECT_EQ(world.install.statusNode(), QStringLiteral("OK"));
    EXPECT_EQ(world.install.statusOpenClaw(), QStringLiteral("OK"));
    const QStringList lines = logLines();
    // indexOf gives -1 for a line that is absent. A missing backup line then fails the first
    // comparison, and a missing "[OK] OpenClaw" fails the second, so the two checks also prove
    // that those lines exist.
    const qsizetype backup = lines.indexOf(QStringLiteral("Backing up the configuration"));
    EXPECT_GT(backup, lines.indexOf(QStringLiteral("[OK] Node")));
    EXPECT_LT(backup, lines.indexOf(QStringLiteral("[OK] OpenClaw")));
    // The step's own message follows its state line, indented behind an arrow.
    EXPECT_TRUE(lines.contains(QStringLiteral("  ↳ OpenClaw 2026.9.6 verified")));
    EXPECT_EQ(goalResets, 2);
    EXPECT_FALSE(world.core().isRunning());
    // The runtime has changed, so the chat must prepare its gateway again.
    EXPECT_FALSE(chat.chatGatewayPrepared);
    EXPECT_EQ(updates().nodeVersion(), QStringLiteral("v26.10.0")) << "a fresh check follows";
}

TEST_F(UpdateActionsState, AReleaseFoundWhileTheRuntimeStepsRunIsInstalledAfterThem)
{
    // Starts with no permits, so acquire() holds the Node step open until the test releases it.
    // The lambda keeps a reference, so the semaphore must live until the step has returned; the
    // wait for the closing line sees to that.
    QSemaphore nodeMayFinish;
    auto actions = steps.actions();
    actions->upgradeNode = [this, &nodeMayFinish] {
        // Noted before blocking, because the test waits for this entry to know that the step has
        // begun.
        steps.note(u"node"_s);
        nodeMayFinish.acquire();
        return steps.node;
    };
    // Installed before the press, so the run picks up the blocking version of the Node step.
    updates().updateStepActions = actions;
    updates().setNodeUpToDate(false);
    updates().updateAll();
    // Without this wait the release could be offered before the run was under way, and the test
    // would no longer cover a release that turns up in the middle.
    ASSERT_TRUE(waitUntil([this] { return steps.steps().contains(u"node"_s); }));
    offerRelease();
    // The closing line awaited next differs from the plain "Update finished". It can only appear
    // if the release status is read again after the steps, since no release was on offer at the
    // press.
    nodeMayFinish.release();
    ASSERT_TRUE(waitForLine(u"Runtime updates finished. Installing the Quillmere app update..."_s));
    // The app update takes it from there; on Linux it says plainly that it cannot.
    EXPECT_EQ(updates().installerUpdateStatus(), u"Update blocked"_s);
}

TEST_F(UpdateActionsState, AFailedStepStopsEverythingAfterItAndRoutesItsMessage)
{
    // App, Node and OpenClaw are all due here, so the failing Node step has both a later step and
    // an app update to hold back.
    offerRelease();
    updates().setNodeUpToDate(false);
    updates().setOpenclawUpdateStatus(QStringLiteral("Needs update"));
    // The text matters as well as the state: it speaks of a full disk, and that is what the
    // storage recovery check below relies on. The Homebrew failure in the maintenance test has
    // another text and leaves that offer closed.
    steps.node = StepResult::fail(QStringLiteral("brew upgrade node: No space left on device"));
    updates().updateAll();
    ASSERT_TRUE(waitForLine(QStringLiteral("Update stopped because Node could not be updated. brew upgrade node: No space "
                                           "left on device")));
    settle();
    EXPECT_EQ(steps.steps(), QStringList{u"node"_s});
    EXPECT_FALSE(logHas(QStringLiteral("Runtime updates finished. Installing the Quillmere app update...")));
    EXPECT_EQ(goalResets, 2);
    EXPECT_FALSE(world.core().isRunning());
    // A failed Node step still makes the chat forget its gateway, unlike the failed OpenClaw step
    // in the table further down.
    EXPECT_FALSE(chat.chatGatewayPrepared);
    EXPECT_TRUE(recovery().showStorageRecovery());
    EXPECT_EQ(world.install.statusNode(), QStringLiteral("FAIL"));
}

TEST_F(UpdateActionsState, ARecoveryPointThatFailsStopsBeforeAnythingRuns)
{
    // Puts a plain file where a folder of that name is needed, so nothing can be created beneath
    // it and the recovery point fails.
    home.write(QStringLiteral(".local/share/Quillmere"), "not a folder");
    QSignalSpy running(&world.core(), &ApplicationCore::isRunningChanged);
    updates().setOpenclawUpdateStatus(QStringLiteral("Needs update"));
    updates().updateAll();
    // The second action may only be pressed once the first has failed. While the gate is taken it
    // would be refused silently, and the second line would not come.
    ASSERT_TRUE(waitUntil([this] { return !world.core().logs().isEmpty(); }));
    updates().updateOpenClawRuntime();
    // Exactly two lines, one for each press: the usual introduction is not logged when the
    // recovery point fails, so it must come after that point.
    ASSERT_TRUE(waitUntil([this] { return logLines().size() == 2; }));
    settle();
    // Only the beginning is compared, because the reason that follows depends on the system's own
    // error.
    EXPECT_TRUE(logLines()[0].startsWith(QStringLiteral(
        "Update stopped: a configuration recovery point could not be created. Recovery point failed: ")));
    EXPECT_TRUE(logLines()[1].startsWith(QStringLiteral(
        "OpenClaw update stopped: a configuration recovery point could not be created. Recovery point failed: ")));
    EXPECT_FALSE(world.core().isRunning()) << "the failure gives the gate back";
    // Two presses, each switching the flag on and off again, make four changes.
    EXPECT_EQ(running.count(), 4) << "busy while each recovery point was tried";
    EXPECT_TRUE(steps.steps().isEmpty());
    EXPECT_EQ(goalResets, 0);
}

// The recovery point is written on a worker: a second press meanwhile, or the OpenClaw card's
// Update, finds the action already busy and starts nothing beside it.
TEST_F(UpdateActionsState, APressWhileTheRecoveryPointIsWrittenStartsNoSecondUpdate)
{
    updates().setOpenclawUpdateStatus(QStringLiteral("Needs update"));
    updates().updateAll();
    // Both extra presses come before the test waits for anything, so they meet the gate that the
    // first call has already taken.
    updates().updateAll();
    updates().updateOpenClawRuntime();
    ASSERT_TRUE(waitForLine(QStringLiteral("Update finished")));
    settle();
    EXPECT_EQ(steps.steps(), QStringList{u"openclaw"_s});
    EXPECT_EQ(logLines().count(QStringLiteral("Updating only components marked as needing an update. Optional LM Studio "
                                              "maintenance is in Dependencies.")),
              1);
    // This is the opening line of the OpenClaw card's action. The single "openclaw" entry above
    // could have come from either action, so the log has to show which one ran.
    EXPECT_FALSE(logHas(QStringLiteral("Updating OpenClaw runtime")));
    EXPECT_EQ(recovery().recoveryPoints().size(), 1) << "one recovery point, for the one update";
    EXPECT_FALSE(world.core().isRunning());

    // The same for the OpenClaw card's own action.
    world.core().setLogs(QString());
    // The first run is over, so what appears in ran from here on belongs to the card's action.
    steps.ran.clear();
    updates().updateOpenClawRuntime();
    EXPECT_TRUE(world.core().isRunning());
    updates().updateOpenClawRuntime();
    updates().updateAll();
    ASSERT_TRUE(waitForLine(QStringLiteral("OpenClaw runtime update finished; Gateway version and health verified")));
    settle();
    EXPECT_EQ(steps.steps(), QStringList{u"openclaw"_s});
    // One point from each half of the test. The refused presses added none.
    EXPECT_EQ(recovery().recoveryPoints().size(), 2);
}

// One way the OpenClaw step can end, with what the card's action must make of it.
struct RuntimeEndCase
{
    const char *name;
    StepResult result;
    // The word between the brackets of the step's state line, as in "[SKIP] OpenClaw".
    const char *stateWord;
    const char *lastLine;
    // Whether the chat may go on using its prepared gateway. It may only in the failed case, where
    // the maintenance lock was already held by another operation.
    bool gatewayPreparedAfter;
};

TEST_F(UpdateActionsState, TheRuntimeUpdateEndsByItsStepsState)
{
    // OK and SKIP share one closing line and both drop the prepared gateway; only FAIL ends
    // differently. OpenClaw is marked "Up to date" throughout, so this action runs its step
    // whether or not an update is due.
    const RuntimeEndCase cases[] = {
        {"verified", StepResult::ok(QStringLiteral("verified")), "OK",
         "OpenClaw runtime update finished; Gateway version and health verified", false},
        {"not installed", StepResult::skip(QStringLiteral("OpenClaw not installed")), "SKIP",
         "OpenClaw runtime update finished; Gateway version and health verified", false},
        {"lock taken after the gate", StepResult::fail(QStringLiteral("Another OpenClaw maintenance operation is running.")),
         "FAIL", "OpenClaw runtime update failed.", true},
    };
    for (const RuntimeEndCase &c : cases) {
        steps.openclaw = c.result;
        // The first two cases close with the same line. Without clearing the log, the second wait
        // would be satisfied at once by the first case's line.
        world.core().setLogs(QString());
        chat.chatGatewayPrepared = true;
        // The counter belongs to the fixture, so without this the second case would read 4 instead
        // of 2.
        goalResets = 0;
        updates().updateOpenClawRuntime();
        ASSERT_TRUE(waitForLine(QString::fromUtf8(c.lastLine))) << c.name;
        settle();
        EXPECT_TRUE(logHas(QStringLiteral("Updating OpenClaw runtime"))) << c.name;
        EXPECT_TRUE(logHas(QStringLiteral("[") + QString::fromUtf8(c.stateWord) + QStringLiteral("] OpenClaw"))) << c.name;
        EXPECT_TRUE(logHas(QStringLiteral("  ↳ ") + c.result.message)) << c.name;
        // The closing line must stay the last one, so the version check that follows the action
        // may not log anything after it.
        EXPECT_EQ(logLines().constLast(), QString::fromUtf8(c.lastLine)) << c.name;
        EXPECT_EQ(chat.chatGatewayPrepared, c.gatewayPreparedAfter) << c.name;
        EXPECT_FALSE(world.core().isRunning()) << c.name;
        EXPECT_EQ(goalResets, 2) << c.name;
    }
}

TEST_F(UpdateActionsState, TheChatRecoveryHookStartsTheRuntimeUpdate)
{
    const std::unique_ptr<InstallerViewModel> root = makeState();
    // The root has its own core and controllers, separate from world. They need the script too,
    // while steps and goalResets stay the fixture's.
    script(*root->core(), *root->updates(), *root->install());
    root->chat()->chatNeighbourHooks.updateOpenClawRuntime();
    // waitForLine reads world's log, so the root's log is split and searched here instead.
    ASSERT_TRUE(waitUntil([&root] {
        return root->core()->logs().split(QLatin1Char('\n')).contains(
            QStringLiteral("OpenClaw runtime update finished; Gateway version and health verified"));
    }));
    EXPECT_EQ(steps.steps(), QStringList{u"openclaw"_s});
}

TEST_F(UpdateActionsState, MaintenanceSkipsAMissingHomebrewAndStopsAtAFailedUpdate)
{
    // The Homebrew step exists only for macOS, so the host system is set for the test rather than
    // taken from the machine it runs on.
    const ScopedHostSystem macOS(platform::HostSystem::MacOS);
    steps.hasBrew = false;
    updates().updateDependenciesOnly();
    EXPECT_TRUE(world.core().isRunning());
    ASSERT_TRUE(waitForLine(QStringLiteral("Dependencies update finished")));
    settle();
    // Homebrew was asked for, but no "brew update" followed, and its absence did not stop the two
    // steps after it.
    EXPECT_EQ(steps.steps(), QStringList({u"has brew"_s, u"node"_s, u"lmstudio"_s}));
    EXPECT_TRUE(logHas(QStringLiteral("[SKIP] Homebrew")));
    EXPECT_TRUE(logHas(QStringLiteral("  ↳ Homebrew is not installed; existing runtimes can still be updated")));
    // This action leaves OpenClaw alone: it makes no recovery point, resets no goal process and
    // lets the chat keep its prepared gateway.
    EXPECT_EQ(recovery().recoveryStatus(), QStringLiteral("No recovery point created yet"));
    EXPECT_EQ(goalResets, 0);
    EXPECT_TRUE(chat.chatGatewayPrepared);

    steps.ran.clear();
    steps.hasBrew = true;
    // An exit code of 1 makes the step fail, and the command's output becomes the end of the stop
    // message awaited below.
    steps.brewUpdate = {1, QStringLiteral("Error: Fetching /opt/homebrew failed!")};
    world.core().setLogs(QString());
    updates().updateDependenciesOnly();
    ASSERT_TRUE(waitForLine(QStringLiteral("Dependencies update stopped because Homebrew failed. Error: Fetching "
                                           "/opt/homebrew failed!")));
    settle();
    // Unlike a missing Homebrew, a failing one ends the run: neither Node nor LM Studio is
    // reached.
    EXPECT_EQ(steps.steps(), QStringList({u"has brew"_s, u"brew update"_s}));
    EXPECT_EQ(world.install.statusHomebrew(), QStringLiteral("FAIL"));
    EXPECT_FALSE(world.core().isRunning());
    EXPECT_FALSE(recovery().showStorageRecovery());
}

// A system without Homebrew has no step of it: Node and LM Studio alone, and no word of Homebrew.
TEST_F(UpdateActionsState, MaintenanceWithoutHomebrewOnTheSystemRunsNodeAndLMStudioAlone)
{
    // Set outright, so the test does not hang on the machine it runs on.
    const ScopedHostSystem onLinux(platform::HostSystem::Linux);
    steps.lmStudio = StepResult::skip(QStringLiteral("LM Studio updates itself"));
    updates().updateDependenciesOnly();
    ASSERT_TRUE(waitForLine(QStringLiteral("Dependencies update finished")));
    settle();
    // Not even the question "has brew" is asked here.
    EXPECT_EQ(steps.steps(), QStringList({u"node"_s, u"lmstudio"_s}));
    // Keeps only the lines that begin with a bracket, which are the state lines of the steps.
    // Compared whole, they prove both the order and that no third step reported.
    EXPECT_EQ(logLines().filter(QRegularExpression(QStringLiteral("^\\["))), QStringList({u"[OK] Node"_s, u"[SKIP] LM Studio"_s}));
    EXPECT_FALSE(world.core().logs().contains(QStringLiteral("Homebrew"))) << world.core().logs().toStdString();
    // The state was not touched at all; a skipped step would have changed it to SKIP.
    EXPECT_EQ(world.install.statusHomebrew(), QStringLiteral("PENDING"));
}

} // namespace update_actions_test
