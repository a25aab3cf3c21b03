#include "engine/PrerequisitesFixture.h"

using namespace std::chrono_literals;

namespace prerequisites_test {

// Takes the profile through three states in turn: no Homebrew, only the Intel location, then both.
// Each expected content builds on the one before.
TEST_F(Prerequisites, HomebrewGoesOnTheShellPathOnce)
{
    const QString armBrew = home.filePath(QStringLiteral("opt/homebrew/bin/brew"));
    const QString intelBrew = home.filePath(QStringLiteral("usr/local/bin/brew"));
    // Both locations point into the temporary home, where no brew exists yet, so a Homebrew on the
    // test machine plays no part.
    FixedLocations::setOverride(Location::HomebrewBrew, armBrew);
    FixedLocations::setOverride(Location::LegacyHomebrewBrew, intelBrew);
    const QString profile = home.filePath(QStringLiteral(".zprofile"));

    engine.configureBrewPath();
    EXPECT_FALSE(QFile::exists(profile)) << "no Homebrew, no line";

    FakeTool intel(QFileInfo(intelBrew).path(), QStringLiteral("brew"));
    intel.reply({.output = "export HOMEBREW_PREFIX=/usr/local"});
    // The engine has to end this line before adding its own. Otherwise the two would run together
    // as "export EDITOR=vieval ..." and both would be lost.
    home.write(QStringLiteral(".zprofile"), "export EDITOR=vi"); // no final line break
    engine.configureBrewPath();
    const QByteArray intelLine = "eval \"$(" + QFileInfo(intelBrew).path().toUtf8() + "/brew shellenv)\"\n";
    EXPECT_EQ(readAll(profile), "export EDITOR=vi\n" + intelLine);

    // Both installed: Apple silicon's wins; calling twice adds its line once.
    FakeTool arm(QFileInfo(armBrew).path(), QStringLiteral("brew"));
    arm.reply({.output = "export HOMEBREW_PREFIX=/opt/homebrew"});
    engine.configureBrewPath();
    engine.configureBrewPath();
    const QByteArray armLine = "eval \"$(" + QFileInfo(armBrew).path().toUtf8() + "/brew shellenv)\"\n";
    // The Intel line stays where it is and the new one goes below it: the engine appends and does
    // not rewrite what the profile already holds.
    EXPECT_EQ(readAll(profile), "export EDITOR=vi\n" + intelLine + armLine);
    // The second call found its line in the profile and stopped before running brew again, hence
    // one call for two invocations.
    EXPECT_EQ(arm.calls().size(), 1) << "the line is evaluated when it is added";
}

TEST_F(Prerequisites, HomebrewHealthAndAdministratorInstall)
{
    EXPECT_EQ(engine.runBrewDoctorCheck(),
              StepResult::skip(QStringLiteral(
                  "Homebrew is not installed; brew doctor is not required for an existing supported Node runtime")));
    FakeTool &brew = tool(QStringLiteral("brew"));
    // Only the first call is healthy; the unconditional reply below serves the later ones.
    brew.reply(FakeWhen{.call = 1}, {.output = "Your system is ready to brew."});
    brew.reply({.output = "Warning: Some installed formulae are deprecated.", .exitCode = 1});
    EXPECT_EQ(engine.runBrewDoctorCheck(), StepResult::ok(QStringLiteral("brew doctor OK")));
    // A failing brew doctor gives a skip, not a failure, because its warnings are advisory. Its
    // output is attached so that the user can still read it.
    EXPECT_EQ(engine.runBrewDoctorCheck(),
              StepResult::skip(QStringLiteral("brew doctor reported advisory warnings; setup will continue and surface "
                                              "any real dependency failure:\nWarning: Some installed formulae are "
                                              "deprecated.")));

    if (platform::ToolPaths::systemPath(platform::Tool::Osascript).isEmpty()) {
        EXPECT_EQ(engine.installHomebrewWithAdmin(),
                  StepResult::fail(QStringLiteral("Installing Homebrew with administrator rights is not available on "
                                                  "this system. Homebrew was not installed.")));
    }

    FakeTool &osascript = bin.standIn(platform::Tool::Osascript, QStringLiteral("osascript"));
    // The first call plays the user dismissing the password dialog. The tool's output must follow
    // the fixed first line of the message.
    osascript.reply(FakeWhen{.call = 1}, {.output = "execution error: User canceled. (-128)", .exitCode = 1});
    osascript.reply({});
    EXPECT_EQ(engine.installHomebrewWithAdmin(),
              StepResult::fail(QStringLiteral("Homebrew install failed (admin required).\nexecution error: User "
                                              "canceled. (-128)")));
    EXPECT_EQ(engine.installHomebrewWithAdmin(), StepResult::ok(QStringLiteral("Homebrew installed (admin)")));
    // Index 1 is the second call, the one that succeeded. The inner quotes are escaped for
    // AppleScript, so that the downloaded script reaches bash -c as one argument.
    EXPECT_EQ(osascript.calls()[1].arguments,
              (QStringList{QStringLiteral("-e"),
                           QStringLiteral("do shell script \"/bin/bash -c \\\"$(curl -fsSL "
                                          "https://raw.githubusercontent.com/Homebrew/install/HEAD/install.sh)\\\"\" "
                                          "with administrator privileges")}));
}

// The sleep and the clock are passed in, so minutes of waiting pass instantly and the number of
// polls can be checked exactly.
TEST_F(Prerequisites, DeveloperToolsAreAwaitedWithinTheirPatience)
{
    if (platform::ToolPaths::systemPath(platform::Tool::XcodeSelect).isEmpty()) {
        EXPECT_EQ(engine.ensureXcodeCLITools(),
                  StepResult::skip(QStringLiteral("Xcode CLI Tools are not available on this system; nothing to install")));
    }

    struct Case
    {
        const char *name;
        // Counts calls of xcode-select, not polls: call 1 is the first check and call 2 the
        // install request, so the first poll is call 3.
        int presentFromCall; // 0: never
        std::chrono::seconds step;
        StepResult expected;
        int sleeps;
    };
    // With call 15 as the first success there are 13 polls, calls 3 to 15, and 12 sleeps between
    // them. In the last case the clock jumps 100 s per sleep: after 1100 s the engine still sleeps
    // once more, and at 1200 s it gives up.
    const Case cases[] = {
        {"already there", 1, 5s, StepResult::skip(QStringLiteral("Xcode CLI Tools already installed")), 0},
        // Call 2 is the install request; the user confirms after a minute: polls at 0, 5, … 60 s.
        {"confirmed after a minute", 15, 5s, StepResult::ok(QStringLiteral("Xcode CLI Tools installed")), 12},
        {"never confirmed", 0, 100s,
         StepResult::fail(QStringLiteral("Xcode CLI Tools not ready yet. Confirm macOS installation popup, then retry Install.")),
         12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case restarts the call numbers at 1, on which presentFromCall
        // depends.
        FakeToolFolder tools(QStringLiteral("xcode"));
        FakeTool &xcodeSelect = tools.standIn(platform::Tool::XcodeSelect, QStringLiteral("xcode-select"));
        if (c.presentFromCall)
            xcodeSelect.reply(FakeWhen{.call = c.presentFromCall}, {.output = "/Library/Developer/CommandLineTools\n"});
        // Printing nothing for -p means that the tools are not there yet, even though the command
        // itself succeeds.
        xcodeSelect.reply({});

        std::chrono::steady_clock::time_point now{};
        int sleeps = 0;
        const StepResult result = engine.ensureXcodeCLITools(
            [&](std::chrono::seconds seconds) {
                // The engine asks for 5 s even when the fake clock moves by 100 s, so the limit is
                // shown to follow the clock and not a count of polls.
                EXPECT_EQ(seconds, 5s);
                ++sleeps;
                now += c.step;
            },
            [&] { return now; });

        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(sleeps, c.sleeps);
        const QList<FakeCall> calls = xcodeSelect.calls();
        EXPECT_EQ(calls[0].arguments, arguments({"-p"}));
        if (calls.size() > 1) {
            EXPECT_EQ(calls[1].arguments, arguments({"--install"}));
        }
    }
}

// One install call after another meets a download error, a time limit and success, and then the
// application being there already.
TEST_F(Prerequisites, LMStudioWhereTheSystemHasApplicationsAndCasks)
{
    pointLMStudioInto(false);
    FakeTool &brew = tool(QStringLiteral("brew"));
    brew.reply(FakeWhen{.call = 1}, {.output = "Error: Download failed", .exitCode = 1});
    // Exit code 142 without output is reported as the 30-minute limit having stopped Homebrew,
    // where an ordinary failure would show brew's own text.
    brew.reply(FakeWhen{.call = 2}, {.exitCode = 142});
    brew.reply({});
    EXPECT_EQ(engine.installLMStudioIfNeeded(), StepResult::fail(QStringLiteral("Error: Download failed")));
    EXPECT_EQ(engine.installLMStudioIfNeeded(),
              StepResult::fail(QStringLiteral("Homebrew did not finish within 30 minutes and was stopped. LM Studio was "
                                              "not installed.")));
    EXPECT_EQ(engine.installLMStudioIfNeeded(), StepResult::ok(QStringLiteral("LM Studio installed")));
    EXPECT_EQ(brew.calls()[0].arguments, arguments({"install", "--cask", "lm-studio"}));

    // The install above reported success from brew's exit code alone. The application itself is
    // still absent, so an upgrade finds nothing to do.
    EXPECT_EQ(engine.upgradeLMStudioIfInstalled(), StepResult::skip(QStringLiteral("LM Studio not installed")));
    pointLMStudioInto(true);
    EXPECT_EQ(engine.installLMStudioIfNeeded(), StepResult::skip(QStringLiteral("LM Studio already installed")));
}

// Homebrew's cask list decides: an empty answer means a manual installation, which must be left
// alone, while a listed path allows the upgrade.
TEST_F(Prerequisites, LMStudioUpgradeOnlyWhenHomebrewManagesIt)
{
    pointLMStudioInto(true);
    FakeTool &brew = tool(QStringLiteral("brew"));
    brew.reply(FakeWhen{.call = 1}, {}); // `brew list`: not Homebrew's
    brew.reply(FakeWhen{.arguments = arguments({"list"})}, {.output = "/opt/homebrew/Caskroom/lm-studio/0.3.30\n"});
    brew.reply(FakeWhen{.arguments = arguments({"upgrade"})}, {.output = "==> Upgrading lm-studio"});

    EXPECT_EQ(engine.upgradeLMStudioIfInstalled(),
              StepResult::skip(QStringLiteral("LM Studio installed manually (not managed by Homebrew cask)")));
    // Only the list query ran; no upgrade was attempted for an application that Homebrew does not
    // manage.
    EXPECT_EQ(brew.calls().size(), 1);
    EXPECT_EQ(engine.upgradeLMStudioIfInstalled(), StepResult::ok(QStringLiteral("LM Studio upgraded or already up to date")));
    EXPECT_EQ(brew.calls().last().arguments, arguments({"upgrade", "--cask", "lm-studio"}));
}

TEST_F(Prerequisites, LMStudioWhereTheSystemHasNeither)
{
    // With no application location the engine treats the system as one without casks. An upgrade
    // is then a harmless skip, but a missing LM Studio fails the install, since the user has to
    // act.
    FixedLocations::setOverride(Location::LMStudioApplication, QString());
    EXPECT_EQ(engine.upgradeLMStudioIfInstalled(),
              StepResult::skip(QStringLiteral(
                  "LM Studio updates itself on this system; nothing was changed")));
    EXPECT_EQ(engine.installLMStudioIfNeeded(),
              StepResult::fail(QStringLiteral("LM Studio must be installed by hand on this system: install it, start it "
                                              "once, then retry. Nothing was installed.")));

    // LM Studio's own command in its usual place, or anywhere on the path.
    writeExecutable(home.filePath(QStringLiteral(".lmstudio/bin/lms")), "#!/bin/sh\n");
    EXPECT_EQ(engine.installLMStudioIfNeeded(), StepResult::skip(QStringLiteral("LM Studio already installed")));
    // The file is removed so that the next check can succeed only through the lms found on the
    // path.
    QFile::remove(home.filePath(QStringLiteral(".lmstudio/bin/lms")));
    tool(QStringLiteral("lms")).reply({});
    EXPECT_EQ(engine.installLMStudioIfNeeded(), StepResult::skip(QStringLiteral("LM Studio already installed")));
    EXPECT_TRUE(tool(QStringLiteral("brew")).calls().isEmpty());
}

} // namespace prerequisites_test
