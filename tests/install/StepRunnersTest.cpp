// The step runners and the Homebrew consent install through the real engine and fake tools.
#include "MacOSFakes.h"

#include "engine/HomebrewScripts.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "support/ScopedEnvironment.h"

namespace {

using StepRunners = MacOSFakes;

QStringList logLines(const InstallerViewModel &state)
{
    return state.core()->logs().isEmpty() ? QStringList() : state.core()->logs().split(QLatin1Char('\n'));
}

TEST_F(StepRunners, AStepPublishesItsStateAndItsLines)
{
    using VM = InstallController;
    const auto state = makeState();
    const QList<std::pair<QString, const QString &(VM::*)() const>> named = {
        {QStringLiteral("Homebrew"), &VM::statusHomebrew}, {QStringLiteral("LM Studio"), &VM::statusLMStudio},
        {QStringLiteral("Model"), &VM::statusModel},       {QStringLiteral("Node"), &VM::statusNode},
        {QStringLiteral("OpenClaw"), &VM::statusOpenClaw}, {QStringLiteral("OpenClaw Check"), &VM::statusOpenClawCheck},
    };
    for (const auto &[name, getter] : named) {
        state->core()->setLogs(QString());
        bool answered = false;
        state->install()->runStep(name, [] { return StepResult::fail(QStringLiteral("no luck")); },
                       [&answered](const StepResult &result) { answered = result.state == InstallState::Fail; });
        ASSERT_TRUE(waitUntil([&answered] { return answered; }));
        EXPECT_EQ((state->install()->*getter)(), QStringLiteral("FAIL")) << name.toStdString();
        EXPECT_EQ(logLines(*state), (QStringList{QStringLiteral("[FAIL] ") + name, QStringLiteral("  ↳ no luck")}));
    }

    // A name outside the table only logs; an empty message gives one line; the case matters.
    const QString before = state->install()->statusNode();
    for (const QString &name : {QStringLiteral("Updater"), QStringLiteral("node")}) {
        state->core()->setLogs(QString());
        bool answered = false;
        state->install()->runStep(name, [] { return StepResult::ok(QString()); },
                                  [&answered](const StepResult &) { answered = true; });
        ASSERT_TRUE(waitUntil([&answered] { return answered; }));
        EXPECT_EQ(logLines(*state), QStringList{QStringLiteral("[OK] ") + name});
    }
    EXPECT_EQ(state->install()->statusNode(), before);
}

TEST_F(StepRunners, TheModelStepStreamsTheDownloadBeforeItsState)
{
    FakeTool &lms = tool(QStringLiteral("lms"));
    lms.reply({.arguments = {QStringLiteral("ls")}}, {.output = fixture(QStringLiteral("lmstudio/ls.txt"))});
    lms.reply({.arguments = {QStringLiteral("get")}},
              {.output = "Resolving vendor/missing-model\nDownloading missing-q4.gguf 37%\ncannot reach the hub\n",
               .exitCode = 1});
    const auto state = makeState();
    QStringList seen;
    QObject::connect(state->install(), &InstallController::statusModelChanged, [&] {
        seen.append(state->install()->statusModel() + QLatin1Char('@') + QString::number(logLines(*state).size()));
    });

    std::optional<StepResult> result;
    state->install()->runModelStep(state->engine, QStringLiteral("vendor/missing-model@q4_k_m"),
                        [&result](const StepResult &answer) { result = answer; });
    EXPECT_EQ(state->core()->currentDownloadFile(), QStringLiteral("vendor/missing-model@q4_k_m"));
    ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }));
    EXPECT_EQ(result->state, InstallState::Fail);
    EXPECT_EQ(logLines(*state).constLast(), QStringLiteral("[FAIL] Model")) << "the message is not logged";
    EXPECT_TRUE(logLines(*state).contains(QStringLiteral("Downloading missing-q4.gguf 37%")));
    EXPECT_DOUBLE_EQ(state->core()->downloadProgress(), 0.37) << "a failed download keeps what its lines last showed";
    EXPECT_EQ(state->core()->currentDownloadFile(), QStringLiteral("missing-q4.gguf"));
    EXPECT_EQ(seen.constFirst(), QStringLiteral("PENDING@0"));
    EXPECT_EQ(seen.constLast(), QStringLiteral("FAIL@%1").arg(logLines(*state).size() - 1)) << "the lines came first";
    // Why it failed stands under the steps, and its line no longer says it downloads.
    EXPECT_EQ(state->install()->failedStep(), QStringLiteral("Model"));
    EXPECT_EQ(state->install()->failedStepReason(), QStringLiteral("cannot reach the hub"));
    EXPECT_EQ(state->install()->modelDownload(), QStringLiteral("stopped"));

    state->core()->setLogs(QString());
    result.reset();
    state->install()->runModelStep(state->engine, QStringLiteral("qwen/qwen3-4b@q4_k_m"),
                        [&result](const StepResult &answer) { result = answer; });
    ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }));
    EXPECT_EQ(*result, StepResult::skip(QStringLiteral("Model already installed")));
    EXPECT_EQ(logLines(*state), QStringList{QStringLiteral("[SKIP] Model")});
    EXPECT_DOUBLE_EQ(state->core()->downloadProgress(), 1.0);
    EXPECT_EQ(state->install()->statusModel(), QStringLiteral("SKIP"));
    EXPECT_EQ(state->install()->modelDownload(), QStringLiteral("finished"));
}

TEST(InstallController, AFailuresReasonIsItsErrorLinesElseItsLastLine)
{
    EXPECT_EQ(InstallController::failureReason({}), QString());
    EXPECT_EQ(InstallController::failureReason(QStringLiteral("Resolving\n\n  cannot reach the hub  \n")),
              QStringLiteral("cannot reach the hub"));
    EXPECT_EQ(InstallController::failureReason(
                  QStringLiteral("one\nError: first\ntwo\nERROR second\nerror third\nError: fourth\nlast")),
              QStringLiteral("Error: first\nERROR second\nerror third"));
    EXPECT_EQ(InstallController::failureReason(QStringLiteral("errors are fine\nthe end")), QStringLiteral("the end"));
}

class HomebrewConsent : public MacOSFakes
{
protected:
    // Presses "Install Homebrew" and waits for the status it leads to.
    QStringList consent(InstallerViewModel &state)
    {
        state.core()->setShowHomebrewPrompt(true);
        state.install()->setStatusHomebrew(QStringLiteral("PENDING"));
        state.core()->setLogs(QString());
        state.install()->installHomebrewWithUserConsent();
        EXPECT_FALSE(state.core()->showHomebrewPrompt());
        EXPECT_EQ(logLines(state), QStringList{QStringLiteral("Installing Homebrew with administrator privileges...")});
        EXPECT_TRUE(waitUntil([&state] { return state.install()->statusHomebrew() != QLatin1String("PENDING"); }));
        return logLines(state).mid(1);
    }
};

TEST_F(HomebrewConsent, TheScriptCountsOnlyWhenItLeftABrew)
{
    const auto state = makeState();
    FakeTool &curl = tool(QStringLiteral("curl"));
    FakeTool &osascript = bin.standIn(platform::Tool::Osascript, QStringLiteral("osascript"));
    osascript.reply({.output = "execution error: User canceled. (-128)", .exitCode = 1});

    // A curl that fetched nothing leaves `bash -c ""`, which succeeds: the administrator install
    // is tried next, and its failure is the step's.
    curl.reply({.exitCode = 22});
    EXPECT_EQ(consent(*state), (QStringList{QStringLiteral("[FAIL] Homebrew"),
                                            QStringLiteral("  Homebrew install failed (admin required)."),
                                            QStringLiteral("execution error: User canceled. (-128)")}));
    EXPECT_EQ(state->install()->statusHomebrew(), QStringLiteral("FAIL"));
    ASSERT_EQ(curl.calls().size(), 1);
    EXPECT_EQ(curl.calls()[0].arguments,
              (QStringList{QStringLiteral("-fsSL"), HomebrewScripts::installScriptURL()}));
    EXPECT_EQ(osascript.calls().size(), 1);

    // A script that installs brew where Homebrew puts it.
    FakeTool &brew = aside.tool(QStringLiteral("brew"));
    brew.reply({.output = "export HOMEBREW_PREFIX=/opt/homebrew"});
    const QString brewFolder = systemPath(QStringLiteral("opt/homebrew/bin"));
    ScopedEnvironment path;
    path.set(QStringLiteral("PATH"), qEnvironmentVariable("PATH") + QLatin1Char(':') + brewFolder);
    curl.reply({.output = linkingScript(brew, QStringLiteral("brew"), {brewFolder})});
    EXPECT_EQ(consent(*state),
              (QStringList{QStringLiteral("[OK] Homebrew"), QStringLiteral("  Homebrew installed")}));
    EXPECT_EQ(state->install()->statusHomebrew(), QStringLiteral("OK"));
    EXPECT_EQ(osascript.calls().size(), 1) << "no administrator install after a working script";
    EXPECT_EQ(brew.calls().value(0).arguments, QStringList{QStringLiteral("shellenv")});
    QFile profile(home.filePath(QStringLiteral(".zprofile")));
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_EQ(profile.readAll(), "eval \"$(" + brewFolder.toUtf8() + "/brew shellenv)\"\n");

    // Pressed again once Homebrew is there.
    EXPECT_EQ(consent(*state),
              (QStringList{QStringLiteral("[SKIP] Homebrew"), QStringLiteral("  Homebrew already installed")}));
    EXPECT_EQ(state->install()->statusHomebrew(), QStringLiteral("SKIP"));
    EXPECT_EQ(curl.calls().size(), 2);
}

TEST_F(HomebrewConsent, WithoutHomebrewOnThisSystemNothingStarts)
{
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    FakeTool &curl = tool(QStringLiteral("curl"));
    curl.reply({});
    const auto state = makeState();
    EXPECT_EQ(consent(*state), (QStringList{QStringLiteral("[FAIL] Homebrew"),
                                            QStringLiteral("  Homebrew is not available on this system.")}));
    EXPECT_TRUE(curl.calls().isEmpty());
}

} // namespace

namespace {

TEST_F(StepRunners, TheUsersOwnNodeInstallSaysHowItWentAndRunsOnceAtATime)
{
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    onlyFakesOnPath(); // neither Node nor npm
    const auto state = makeState();
    state->core()->setLogs(QString());

    state->install()->installNodeWithUserConsent();
    EXPECT_TRUE(state->install()->nodeInstallRunning());
    state->install()->installNodeWithUserConsent(); // a second press while the first runs starts nothing
    ASSERT_TRUE(waitUntil([&state] { return !state->install()->nodeInstallRunning(); }));

    const QString npmMissing = QStringLiteral("npm is not installed, and Node is installed with it. Install the npm package "
                                              "with your system's package manager, then press Refresh checks.");
    EXPECT_EQ(state->install()->nodeInstallMessage(), npmMissing);
    EXPECT_EQ(state->install()->statusNode(), QStringLiteral("FAIL"));
    EXPECT_EQ(logLines(*state), (QStringList{QStringLiteral("Installing Node for this user with npm. This can take a few "
                                                            "minutes..."),
                                             QStringLiteral("[FAIL] Node"), QStringLiteral("  ↳ ") + npmMissing}));
}

TEST_F(StepRunners, TheUsersOwnNodeInstallRefusesWhileAMaintenanceOperationRuns)
{
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    onlyFakesOnPath();
    const auto state = makeState();
    std::unique_lock<MaintenanceLock> repair(OpenClawRuntimeMaintenance::lock());
    state->install()->installNodeWithUserConsent();
    ASSERT_TRUE(waitUntil([&state] { return !state->install()->nodeInstallRunning(); }));
    EXPECT_EQ(state->install()->nodeInstallMessage(), QStringLiteral("Another OpenClaw maintenance operation is running."));
    EXPECT_EQ(state->install()->statusNode(), QStringLiteral("FAIL"));
}

} // namespace
