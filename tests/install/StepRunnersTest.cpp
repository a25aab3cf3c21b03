// The step runners and the Homebrew consent install through the real engine and fake tools.
#include "MacOSFakes.h"

#include "engine/HomebrewScripts.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "support/ScopedEnvironment.h"

namespace {

using StepRunners = MacOSFakes;

// Splitting an empty string gives a list with one empty entry. Returning an empty list instead
// lets the tests use the size as a true count of lines, zero included.
QStringList logLines(InstallWorld &world)
{
    return world.core().logs().isEmpty() ? QStringList() : world.core().logs().split(QLatin1Char('\n'));
}

// Runs a failing action under each name that has a status of its own, then uses names outside that
// table to show that they change no status.
TEST_F(StepRunners, AStepPublishesItsStateAndItsLines)
{
    using VM = InstallController;
    InstallWorld world;
    // Member function pointers tie each step name to the getter it must change, so one loop can
    // check them all.
    const QList<std::pair<QString, const QString &(VM::*)() const>> named = {
        {QStringLiteral("Homebrew"), &VM::statusHomebrew}, {QStringLiteral("LM Studio"), &VM::statusLMStudio},
        {QStringLiteral("Model"), &VM::statusModel},       {QStringLiteral("Node"), &VM::statusNode},
        {QStringLiteral("OpenClaw"), &VM::statusOpenClaw}, {QStringLiteral("OpenClaw Check"), &VM::statusOpenClawCheck},
    };
    for (const auto &[name, getter] : named) {
        // The log is emptied for each step so that it can be compared whole, which also catches an
        // extra line.
        world.core().setLogs(QString());
        bool answered = false;
        world.install.runStep(name, [] { return StepResult::fail(QStringLiteral("no luck")); },
                              [&answered](const StepResult &result) { answered = result.state == InstallState::Fail; });
        // The callback writes to a local by reference, so the loop must not go on to the next step
        // before it has been called.
        ASSERT_TRUE(waitUntil([&answered] { return answered; }));
        EXPECT_EQ((world.install.*getter)(), QStringLiteral("FAIL")) << name.toStdString();
        EXPECT_EQ(logLines(world), (QStringList{QStringLiteral("[FAIL] ") + name, QStringLiteral("  ↳ no luck")}));
    }

    // A name outside the table only logs; an empty message gives one line; the case matters.
    const QString before = world.install.statusNode();
    // "Updater" is no step at all, and "node" differs from "Node" only in case.
    for (const QString &name : {QStringLiteral("Updater"), QStringLiteral("node")}) {
        world.core().setLogs(QString());
        bool answered = false;
        world.install.runStep(name, [] { return StepResult::ok(QString()); },
                              [&answered](const StepResult &) { answered = true; });
        ASSERT_TRUE(waitUntil([&answered] { return answered; }));
        EXPECT_EQ(logLines(world), QStringList{QStringLiteral("[OK] ") + name});
    }
    // The loop above left this at FAIL, so an OK that reached the Node status by mistake would
    // show here.
    EXPECT_EQ(world.install.statusNode(), before);
}

// Runs the model step twice: first a download that prints lines and then fails, then a model that
// is already there. Together they show where the progress, the file name and the reason come from.
TEST_F(StepRunners, TheModelStepStreamsTheDownloadBeforeItsState)
{
    FakeTool &lms = tool(QStringLiteral("lms"));
    lms.reply({.arguments = {QStringLiteral("ls")}}, {.output = fixture(QStringLiteral("lmstudio/ls.txt"))});
    // The second line feeds the progress and the file name, and the last one becomes the reason.
    // The exit code is what makes the step fail.
    lms.reply({.arguments = {QStringLiteral("get")}},
              {.output = "Resolving vendor/missing-model\nDownloading missing-q4.gguf 37%\ncannot reach the hub\n",
               .exitCode = 1});
    InstallWorld world;
    QStringList seen;
    // Each entry joins the status to the number of log lines at that moment, so "PENDING@0" means
    // that the step was pending before anything was logged.
    QObject::connect(&world.install, &InstallController::statusModelChanged, [&] {
        seen.append(world.install.statusModel() + QLatin1Char('@') + QString::number(logLines(world).size()));
    });

    std::optional<StepResult> result;
    world.install.runModelStep(world.core().engine, QStringLiteral("vendor/missing-model@q4_k_m"),
                               [&result](const StepResult &answer) { result = answer; });
    // No output has been handled yet, so the requested model stands in for the file name until a
    // download line names the real file.
    EXPECT_EQ(world.core().currentDownloadFile(), QStringLiteral("vendor/missing-model@q4_k_m"));
    ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }));
    EXPECT_EQ(result->state, InstallState::Fail);
    EXPECT_EQ(logLines(world).constLast(), QStringLiteral("[FAIL] Model")) << "the message is not logged";
    EXPECT_TRUE(logLines(world).contains(QStringLiteral("Downloading missing-q4.gguf 37%")));
    EXPECT_DOUBLE_EQ(world.core().downloadProgress(), 0.37) << "a failed download keeps what its lines last showed";
    EXPECT_EQ(world.core().currentDownloadFile(), QStringLiteral("missing-q4.gguf"));
    EXPECT_EQ(seen.constFirst(), QStringLiteral("PENDING@0"));
    // The status changes after the streamed lines but before the step's own log line. If the log
    // ends with four lines, FAIL must have been seen at three.
    EXPECT_EQ(seen.constLast(), QStringLiteral("FAIL@%1").arg(logLines(world).size() - 1)) << "the lines came first";
    // Why it failed stands under the steps, and its line no longer says it downloads.
    EXPECT_EQ(world.install.failedStep(), QStringLiteral("Model"));
    // None of the output lines starts with "error", so the reason is the last one.
    EXPECT_EQ(world.install.failedStepReason(), QStringLiteral("cannot reach the hub"));
    EXPECT_EQ(world.install.modelDownload(), QStringLiteral("stopped"));

    world.core().setLogs(QString());
    // Without this the wait below would end at once on the first run's answer.
    result.reset();
    world.install.runModelStep(world.core().engine, QStringLiteral("qwen/qwen3-4b@q4_k_m"),
                               [&result](const StepResult &answer) { result = answer; });
    ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }));
    EXPECT_EQ(*result, StepResult::skip(QStringLiteral("Model already installed")));
    // A skipped model streams nothing, so its state is the only line, and the progress goes
    // straight to full.
    EXPECT_EQ(logLines(world), QStringList{QStringLiteral("[SKIP] Model")});
    EXPECT_DOUBLE_EQ(world.core().downloadProgress(), 1.0);
    EXPECT_EQ(world.install.statusModel(), QStringLiteral("SKIP"));
    EXPECT_EQ(world.install.modelDownload(), QStringLiteral("finished"));
}

// Lines that start with the word "error", in any case, are preferred, and at most three are kept.
// Without one the last line that is not blank is used, trimmed, and empty output gives an empty
// reason.
TEST(InstallController, AFailuresReasonIsItsErrorLinesElseItsLastLine)
{
    EXPECT_EQ(InstallController::failureReason({}), QString());
    EXPECT_EQ(InstallController::failureReason(QStringLiteral("Resolving\n\n  cannot reach the hub  \n")),
              QStringLiteral("cannot reach the hub"));
    // Four lines qualify, but the fourth is dropped, and "last" is ignored because error lines
    // were found.
    EXPECT_EQ(InstallController::failureReason(
                  QStringLiteral("one\nError: first\ntwo\nERROR second\nerror third\nError: fourth\nlast")),
              QStringLiteral("Error: first\nERROR second\nerror third"));
    // "errors" is a longer word that only begins like "error", so it does not count and the last
    // line is used.
    EXPECT_EQ(InstallController::failureReason(QStringLiteral("errors are fine\nthe end")), QStringLiteral("the end"));
}

// Lets a test press the button several times, each from the same starting state, and compare only
// what the install itself logged.
class HomebrewConsent : public MacOSFakes
{
protected:
    // Presses "Install Homebrew" and waits for the status it leads to.
    QStringList consent(InstallWorld &world)
    {
        world.core().setShowHomebrewPrompt(true);
        // The wait below ends when the status leaves PENDING. Without this reset a second press
        // would end it at once on the result of the press before.
        world.install.setStatusHomebrew(QStringLiteral("PENDING"));
        world.core().setLogs(QString());
        world.install.installHomebrewWithUserConsent();
        EXPECT_FALSE(world.core().showHomebrewPrompt());
        EXPECT_EQ(logLines(world), QStringList{QStringLiteral("Installing Homebrew with administrator privileges...")});
        // The expectations here do not stop the helper, since the ASSERT macros can only be used
        // in functions that return nothing.
        EXPECT_TRUE(waitUntil([&world] { return world.install.statusHomebrew() != QLatin1String("PENDING"); }));
        // Drops the announcement that was checked above.
        return logLines(world).mid(1);
    }
};

// Presses three times in one world: the script leaves no brew, the script installs one, and brew
// is already there. The call counts of curl and osascript add up over the presses, so the order
// matters.
TEST_F(HomebrewConsent, TheScriptCountsOnlyWhenItLeftABrew)
{
    InstallWorld world;
    FakeTool &curl = tool(QStringLiteral("curl"));
    FakeTool &osascript = bin.standIn(platform::Tool::Osascript, QStringLiteral("osascript"));
    osascript.reply({.output = "execution error: User canceled. (-128)", .exitCode = 1});

    // A curl that fetched nothing leaves `bash -c ""`, which succeeds: the administrator install
    // is tried next, and its failure is the step's.
    curl.reply({.exitCode = 22});
    EXPECT_EQ(consent(world), (QStringList{QStringLiteral("[FAIL] Homebrew"),
                                            QStringLiteral("  Homebrew install failed (admin required)."),
                                            QStringLiteral("execution error: User canceled. (-128)")}));
    EXPECT_EQ(world.install.statusHomebrew(), QStringLiteral("FAIL"));
    // This must stop the test on a mismatch, because the next check reads the first call by index.
    ASSERT_EQ(curl.calls().size(), 1);
    EXPECT_EQ(curl.calls()[0].arguments,
              (QStringList{QStringLiteral("-fsSL"), HomebrewScripts::installScriptURL()}));
    EXPECT_EQ(osascript.calls().size(), 1);

    // A script that installs brew where Homebrew puts it.
    FakeTool &brew = aside.tool(QStringLiteral("brew"));
    brew.reply({.output = "export HOMEBREW_PREFIX=/opt/homebrew"});
    const QString brewFolder = systemPath(QStringLiteral("opt/homebrew/bin"));
    // Declared in the test, so the longer search path is undone before the fixture restores its
    // own changes.
    ScopedEnvironment path;
    path.set(QStringLiteral("PATH"), qEnvironmentVariable("PATH") + QLatin1Char(':') + brewFolder);
    // What curl prints is the script that bash runs, so this reply really links a brew into the
    // redirected Homebrew folder.
    curl.reply({.output = linkingScript(brew, QStringLiteral("brew"), {brewFolder})});
    EXPECT_EQ(consent(world),
              (QStringList{QStringLiteral("[OK] Homebrew"), QStringLiteral("  Homebrew installed")}));
    EXPECT_EQ(world.install.statusHomebrew(), QStringLiteral("OK"));
    // The single call is the one from the first press.
    EXPECT_EQ(osascript.calls().size(), 1) << "no administrator install after a working script";
    EXPECT_EQ(brew.calls().value(0).arguments, QStringList{QStringLiteral("shellenv")});
    QFile profile(home.filePath(QStringLiteral(".zprofile")));
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    // The profile line names the brew that was found, by its full path, so that new shells get the
    // Homebrew environment.
    EXPECT_EQ(profile.readAll(), "eval \"$(" + brewFolder.toUtf8() + "/brew shellenv)\"\n");

    // Pressed again once Homebrew is there.
    EXPECT_EQ(consent(world),
              (QStringList{QStringLiteral("[SKIP] Homebrew"), QStringLiteral("  Homebrew already installed")}));
    EXPECT_EQ(world.install.statusHomebrew(), QStringLiteral("SKIP"));
    // One call from each of the first two presses; the third finds brew and fetches nothing.
    EXPECT_EQ(curl.calls().size(), 2);
}

TEST_F(HomebrewConsent, WithoutHomebrewOnThisSystemNothingStarts)
{
    // Replaces the macOS setting made by the fixture, whose destructor clears it again.
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    FakeTool &curl = tool(QStringLiteral("curl"));
    // curl would succeed if it were called, so the empty call list at the end shows that the
    // system check comes first.
    curl.reply({});
    InstallWorld world;
    EXPECT_EQ(consent(world), (QStringList{QStringLiteral("[FAIL] Homebrew"),
                                            QStringLiteral("  Homebrew is not available on this system.")}));
    EXPECT_TRUE(curl.calls().isEmpty());
}

} // namespace

namespace {

TEST_F(StepRunners, TheUsersOwnNodeInstallSaysHowItWentAndRunsOnceAtATime)
{
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    onlyFakesOnPath(); // neither Node nor npm
    InstallWorld world;
    world.core().setLogs(QString());

    world.install.installNodeWithUserConsent();
    // The flag is set before the call returns, and that is what lets the second press be turned
    // away.
    EXPECT_TRUE(world.install.nodeInstallRunning());
    world.install.installNodeWithUserConsent(); // a second press while the first runs starts nothing
    ASSERT_TRUE(waitUntil([&world] { return !world.install.nodeInstallRunning(); }));

    const QString npmMissing = QStringLiteral("npm is not installed, and Node is installed with it. Install the npm package "
                                              "with your system's package manager, then press Refresh checks.");
    EXPECT_EQ(world.install.nodeInstallMessage(), npmMissing);
    EXPECT_EQ(world.install.statusNode(), QStringLiteral("FAIL"));
    // The announcement appears once, although the button was pressed twice.
    EXPECT_EQ(logLines(world), (QStringList{QStringLiteral("Installing Node for this user with npm. This can take a few "
                                                            "minutes..."),
                                             QStringLiteral("[FAIL] Node"), QStringLiteral("  ↳ ") + npmMissing}));
}

TEST_F(StepRunners, TheUsersOwnNodeInstallRefusesWhileAMaintenanceOperationRuns)
{
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    onlyFakesOnPath();
    InstallWorld world;
    // Held until the test ends. The install must report the conflict instead of waiting for the
    // lock, or the wait below would run out.
    std::unique_lock<MaintenanceLock> repair(OpenClawRuntimeMaintenance::lock());
    world.install.installNodeWithUserConsent();
    ASSERT_TRUE(waitUntil([&world] { return !world.install.nodeInstallRunning(); }));
    EXPECT_EQ(world.install.nodeInstallMessage(), QStringLiteral("Another OpenClaw maintenance operation is running."));
    // A refusal counts as a failed step, although no install was started.
    EXPECT_EQ(world.install.statusNode(), QStringLiteral("FAIL"));
}

} // namespace
