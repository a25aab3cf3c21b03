#include "engine/PrerequisitesFixture.h"

using namespace std::chrono_literals;

namespace prerequisites_test {

TEST_F(Prerequisites, NodeIsKeptUpdatedOrInstalledThroughHomebrew)
{
    struct Case
    {
        const char *name;
        QList<FakeReply> versions; // `node --version`, call by call
        int upgradeExit;
        int installExit;
        StepResult expected;
        QList<QStringList> brewCalls;
    };
    const QStringList upgrade = arguments({"upgrade", "node"});
    const QStringList install = arguments({"install", "node"});
    const Case cases[] = {
        {"supported", {{.output = "v24.16.0\n"}}, 0, 0, StepResult::skip(QStringLiteral("Node v24.16.0 already installed")), {}},
        {"too old, upgraded", {{.output = "v22.3.0\n"}, {.output = "v26.1.0\n"}}, 0, 0,
         StepResult::ok(QStringLiteral("Node updated to v26.1.0")), {upgrade}},
        {"upgrade fails, install succeeds", {{.output = "v24.15.9\n"}, {.output = "v24.16.2\n"}}, 1, 0,
         StepResult::ok(QStringLiteral("Node updated to v24.16.2")), {upgrade, install}},
        {"nothing helps", {{.output = "v25.2.0\n"}, {.output = "v25.2.0\n"}}, 1, 1,
         StepResult::fail(QStringLiteral("OpenClaw requires Node 24.16.x or 26.1+. Current: v25.2.0. Error: no bottle")),
         {upgrade, install}},
        {"the upgrade ran out of time", {{.output = "v25.2.0\n"}}, 142, 0,
         StepResult::fail(QStringLiteral("Homebrew did not finish within 30 minutes and was stopped. Node was not updated "
                                         "from v25.2.0.")),
         {upgrade}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeToolFolder caseBin(QStringLiteral("case"));
        caseBin.putFirstOnPath();
        FakeTool &node = caseBin.tool(QStringLiteral("node"));
        for (int call = 0; call < c.versions.size(); ++call)
            node.reply(FakeWhen{.call = call + 1}, c.versions[call]);
        FakeTool &brew = caseBin.tool(QStringLiteral("brew"));
        brew.reply(FakeWhen{.arguments = upgrade}, {.output = "Error: no bottle", .exitCode = c.upgradeExit});
        brew.reply(FakeWhen{.arguments = install}, {.output = "Error: no bottle", .exitCode = c.installExit});

        EXPECT_EQ(engine.installNodeIfNeeded(), c.expected);
        QList<QStringList> brewCalls;
        for (const FakeCall &call : brew.calls())
            brewCalls.append(call.arguments);
        EXPECT_EQ(brewCalls, c.brewCalls);
    }
}

TEST_F(Prerequisites, NodeIsInstalledWhenThereIsNone)
{
    FakeToolFolder onPath(QStringLiteral("installing"));
    FakeToolFolder aside(QStringLiteral("aside"));
    onPath.putFirstOnPath();
    StagedInstall brew(onPath, aside, QStringLiteral("brew"), QStringLiteral("node"), QStringLiteral("node"));
    brew.installer.reply(FakeWhen{.call = 1}, {.output = "Error: offline", .exitCode = 1});
    brew.installer.reply({.output = "==> Pouring node"});
    brew.installed.reply({.output = "v26.3.0\n"});

    EXPECT_EQ(engine.installNodeIfNeeded(),
              StepResult::fail(QStringLiteral("OpenClaw requires Node 24.16.x or 26.1+. Error: offline")));

    EXPECT_EQ(engine.installNodeIfNeeded(), StepResult::ok(QStringLiteral("Node installed: v26.3.0")));
    ASSERT_EQ(brew.installer.calls().size(), 2);
    EXPECT_EQ(brew.installer.calls()[1].arguments, arguments({"install", "node"}));
}

TEST_F(Prerequisites, NodeUpgradeJudgesTheVersionAfterHomebrew)
{
    struct Case
    {
        const char *name;
        const char *version;
        int upgradeExit;
        StepResult expected;
    };
    const Case cases[] = {
        {"upgraded", "v26.2.0", 0, StepResult::ok(QStringLiteral("Node upgraded or already up to date: v26.2.0"))},
        {"supported, not Homebrew's", "v24.16.1", 1,
         StepResult::skip(QStringLiteral("Node v24.16.1 is compatible but not managed by Homebrew"))},
        {"unsupported, not Homebrew's", "v25.2.0", 1,
         StepResult::fail(QStringLiteral("OpenClaw requires Node 24.16.x or 26.1+. Current: v25.2.0. Error: not installed"))},
        {"unsupported after upgrading", "v25.2.0", 0,
         StepResult::fail(QStringLiteral("OpenClaw requires Node 24.16.x or 26.1+. Current: v25.2.0. Error: not installed"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeToolFolder caseBin(QStringLiteral("case"));
        caseBin.putFirstOnPath();
        caseBin.tool(QStringLiteral("node")).reply({.output = QByteArray(c.version) + '\n'});
        FakeTool &brew = caseBin.tool(QStringLiteral("brew"));
        // The first upgrade is the step's own; a second one comes from the install step it falls back to.
        brew.reply(FakeWhen{.call = 1}, {.output = "Error: not installed", .exitCode = c.upgradeExit});
        brew.reply({.output = "Error: not installed", .exitCode = 1});
        EXPECT_EQ(engine.upgradeNodeIfInstalled(), c.expected);
    }
}

TEST_F(Prerequisites, OpenClawIsInstalledWithTheFlagsItsNpmNeeds)
{
    struct Case
    {
        QByteArray npmVersion;
        int versionExit;
        std::optional<QStringList> installArguments; // none: npm is not asked to install
    };
    const QStringList plain = arguments({"i", "-g", "openclaw@latest"});
    const QStringList allowed = arguments({"i", "-g", "openclaw@latest", "--allow-scripts=openclaw"});
    const Case cases[] = {
        {"11.15.0\n", 0, plain},
        {"11.16.0\n", 0, allowed},
        {"12.0.0\n", 0, allowed},
        {"10.9.2-pre.1\n", 0, plain},
        {"npm notice New major version of npm available!\n11.16.0\n", 0, std::nullopt},
        {"11.16.0\n", 1, std::nullopt},
        {"", 0, std::nullopt},
    };
    const StepResult stopped = StepResult::fail(QStringLiteral(
        "OpenClaw install stopped before changing npm packages. npm did not return a supported version; Quillmere "
        "could not choose a safe postinstall policy."));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.npmVersion.constData());
        FakeToolFolder caseBin(QStringLiteral("case"));
        FakeToolFolder caseAside(QStringLiteral("case-aside"));
        caseBin.putFirstOnPath();
        caseBin.tool(QStringLiteral("node")).reply({.output = "v26.1.0\n"});
        StagedInstall install(caseBin, caseAside, QStringLiteral("npm"), QStringLiteral("openclaw"), QStringLiteral("i"));
        install.installed.reply({.output = "OpenClaw 2026.9.6 (eb377ac)\n"});
        FakeTool &npm = install.installer;
        npm.reply(FakeWhen{.arguments = arguments({"--version"}), .exactly = true},
                  {.output = c.npmVersion, .exitCode = c.versionExit});
        npm.reply({.output = "added 1 package"});

        const StepResult result = engine.installOpenClawIfNeeded();

        const QList<FakeCall> calls = npm.calls();
        if (!c.installArguments) {
            EXPECT_EQ(result, stopped);
            EXPECT_EQ(calls.size(), 1);
            continue;
        }
        EXPECT_EQ(result, StepResult::ok(QStringLiteral(
                              "Installed and verified OpenClaw with npm lifecycle policy for this npm version")));
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls[1].arguments, *c.installArguments);
        EXPECT_EQ(engine.installOpenClawIfNeeded(), StepResult::skip(QStringLiteral("openclaw command already present")));
    }
}

TEST_F(Prerequisites, OpenClawInstallFailuresSayWhatWasNotDone)
{
    tool(QStringLiteral("node")).reply({.output = "v26.1.0\n"});
    FakeTool &npm = tool(QStringLiteral("npm"));
    npm.reply(FakeWhen{.arguments = arguments({"--version"}), .exactly = true}, {.output = "11.16.0\n"});
    npm.reply(FakeWhen{.call = 2}, {.output = "npm ERR! code E404", .exitCode = 1});
    npm.reply(FakeWhen{.call = 4}, {.exitCode = 142});
    npm.reply({.output = "added 1 package"});

    EXPECT_EQ(engine.installOpenClawIfNeeded(), StepResult::fail(QStringLiteral("npm ERR! code E404")));
    EXPECT_EQ(engine.installOpenClawIfNeeded(),
              StepResult::fail(QStringLiteral("npm did not finish within 30 minutes and was stopped. OpenClaw was not "
                                              "installed.")));
    // npm said it worked, but no `openclaw` answers with a release number.
    const StepResult unverified = engine.installOpenClawIfNeeded();
    EXPECT_EQ(unverified.state, InstallState::Fail);
    EXPECT_TRUE(unverified.message.startsWith(QStringLiteral(
        "npm completed, but the OpenClaw CLI could not be verified. Its Gateway was not installed. ")))
        << unverified.message.toStdString();

    // Without a usable Node nothing of npm is touched.
    FakeToolFolder oldNode(QStringLiteral("old"));
    oldNode.putFirstOnPath();
    oldNode.tool(QStringLiteral("node")).reply({.output = "v20.1.0\n"});
    oldNode.tool(QStringLiteral("brew")).reply({.output = "Error: offline", .exitCode = 1});
    const qsizetype npmCalls = npm.calls().size();
    EXPECT_EQ(engine.installOpenClawIfNeeded(),
              StepResult::fail(QStringLiteral("Node setup failed before OpenClaw install.\nOpenClaw requires Node 24.16.x "
                                              "or 26.1+. Current: v20.1.0. Error: offline")));
    EXPECT_EQ(npm.calls().size(), npmCalls);
}

} // namespace prerequisites_test
