/*
 * Runs the engine's Node and OpenClaw steps against fake command-line tools and compares the
 * returned `StepResult` and, where it matters, the commands the tools received. The fixture's host
 * override decides the route: macOS cases expect `brew` for Node, Linux cases expect `npm` with a
 * folder in the temporary home. Fakes are scripted by arguments or by call number, so the order in
 * which a step runs its commands is part of what is tested. Several tests call a step more than
 * once on the same state, and the later expectations depend on what the earlier calls left behind.
 */
#include "engine/PrerequisitesFixture.h"
#include "platform/Paths.h"

#include <QtCore/QRegularExpression>

using namespace std::chrono_literals;

namespace prerequisites_test {

// Two ranges count as supported, 24.16.x and 26.1 or later, so v25.2.0 is refused although it is
// newer than v24.16.0, and v24.15.9 just misses the lower one.
TEST_F(MacOSPrerequisites, NodeIsKeptUpdatedOrInstalledThroughHomebrew)
{
    struct Case
    {
        const char *name;
        QList<FakeReply> versions; // `node --version`, call by call
        // Exit code 1 makes the step go on to `brew install node`; 142 is reported as a timeout
        // and ends the step there, even though `installExit` 0 would have let the install succeed.
        int upgradeExit;
        int installExit;
        StepResult expected;
        // The complete, ordered list of brew commands. An empty list means brew must not be run at
        // all.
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
        // A folder for each row keeps replies, call numbers and recorded calls from leaking into
        // the next row.
        FakeToolFolder caseBin(QStringLiteral("case"));
        caseBin.putFirstOnPath();
        FakeTool &node = caseBin.tool(QStringLiteral("node"));
        // Call numbers start at 1 while the list starts at 0. The second version is what `node`
        // prints once brew has run: for "too old, upgraded", v22.3.0 first and then v26.1.0.
        for (int call = 0; call < c.versions.size(); ++call)
            node.reply(FakeWhen{.call = call + 1}, c.versions[call]);
        FakeTool &brew = caseBin.tool(QStringLiteral("brew"));
        // The error text is printed even with exit code 0, so a passing row also shows that
        // success is not judged by brew's output.
        brew.reply(FakeWhen{.arguments = upgrade}, {.output = "Error: no bottle", .exitCode = c.upgradeExit});
        brew.reply(FakeWhen{.arguments = install}, {.output = "Error: no bottle", .exitCode = c.installExit});

        EXPECT_EQ(engine.installNodeIfNeeded(), c.expected);
        QList<QStringList> brewCalls;
        for (const FakeCall &call : brew.calls())
            brewCalls.append(call.arguments);
        EXPECT_EQ(brewCalls, c.brewCalls);
    }
}

TEST_F(MacOSPrerequisites, NodeIsInstalledWhenThereIsNone)
{
    FakeToolFolder onPath(QStringLiteral("installing"));
    FakeToolFolder aside(QStringLiteral("aside"));
    onPath.putFirstOnPath();
    // `node` stays off the path until brew succeeds with the word `node` among its arguments, so
    // the step starts with no Node to ask.
    StagedInstall brew(onPath, aside, QStringLiteral("brew"), QStringLiteral("node"), QStringLiteral("node"));
    // The wrapper script exits before its move when brew fails, so `node` is still missing for the
    // second attempt.
    brew.installer.reply(FakeWhen{.call = 1}, {.output = "Error: offline", .exitCode = 1});
    brew.installer.reply({.output = "==> Pouring node"});
    brew.installed.reply({.output = "v26.3.0\n"});

    // With no Node found, the message has no "Current:" part, unlike the failures for an
    // unsupported version.
    EXPECT_EQ(engine.installNodeIfNeeded(),
              StepResult::fail(QStringLiteral("OpenClaw requires Node 24.16.x or 26.1+. Error: offline")));

    EXPECT_EQ(engine.installNodeIfNeeded(), StepResult::ok(QStringLiteral("Node installed: v26.3.0")));
    // One brew call per attempt: with no Node present, no upgrade is tried before the install.
    ASSERT_EQ(brew.installer.calls().size(), 2);
    EXPECT_EQ(brew.installer.calls()[1].arguments, arguments({"install", "node"}));
}

TEST_F(MacOSPrerequisites, NodeUpgradeJudgesTheVersionAfterHomebrew)
{
    struct Case
    {
        const char *name;
        const char *version;
        int upgradeExit;
        StepResult expected;
    };
    // The exit code and the version are judged together. With exit 1, v24.16.1 is skipped as
    // usable but v25.2.0 fails; with exit 0, v26.2.0 passes but v25.2.0 still fails, because a
    // successful upgrade does not excuse an unsupported version.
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
        // The same version is printed before and after brew runs, so a row's outcome cannot come
        // from a version change.
        caseBin.tool(QStringLiteral("node")).reply({.output = QByteArray(c.version) + '\n'});
        FakeTool &brew = caseBin.tool(QStringLiteral("brew"));
        // The first upgrade is the step's own; a second one comes from the install step it falls back to.
        brew.reply(FakeWhen{.call = 1}, {.output = "Error: not installed", .exitCode = c.upgradeExit});
        // Everything after the first call fails, including the install step's own commands, so the
        // fallback cannot rescue an unsupported Node.
        brew.reply({.output = "Error: not installed", .exitCode = 1});
        EXPECT_EQ(engine.upgradeNodeIfInstalled(), c.expected);
    }
}

TEST_F(MacOSPrerequisites, OpenClawIsInstalledWithTheFlagsItsNpmNeeds)
{
    struct Case
    {
        QByteArray npmVersion;
        int versionExit;
        std::optional<QStringList> installArguments; // none: npm is not asked to install
    };
    const QStringList plain = arguments({"i", "-g", "openclaw@latest"});
    const QStringList allowed = arguments({"i", "-g", "openclaw@latest", "--allow-scripts=openclaw"});
    // The extra flag starts at npm 11.16: 11.15.0 goes without it, 11.16.0 and 12.0.0 get it. A
    // pre-release suffix is accepted, but a notice printed before the version, a failing exit code
    // or empty output stops the step, even where 11.16.0 can be read in the output.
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
        // A supported Node lets the step get past its Node check without needing brew.
        caseBin.tool(QStringLiteral("node")).reply({.output = "v26.1.0\n"});
        // The trigger `i` is in the install command but not in `--version`, so asking for the
        // version does not make `openclaw` appear.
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
            // The single call is the version query; nothing was installed.
            EXPECT_EQ(calls.size(), 1);
            continue;
        }
        EXPECT_EQ(result, StepResult::ok(QStringLiteral(
                              "Installed and verified OpenClaw with npm lifecycle policy for this npm version")));
        ASSERT_EQ(calls.size(), 2);
        // Call 0 is the version query, call 1 the install.
        EXPECT_EQ(calls[1].arguments, *c.installArguments);
        // The successful install moved `openclaw` onto the path, so running the step again finds
        // it and skips.
        EXPECT_EQ(engine.installOpenClawIfNeeded(), StepResult::skip(QStringLiteral("openclaw command already present")));
    }
}

TEST_F(MacOSPrerequisites, OpenClawInstallFailuresSayWhatWasNotDone)
{
    tool(QStringLiteral("node")).reply({.output = "v26.1.0\n"});
    FakeTool &npm = tool(QStringLiteral("npm"));
    npm.reply(FakeWhen{.arguments = arguments({"--version"}), .exactly = true}, {.output = "11.16.0\n"});
    // An attempt asks npm for its version and then installs, so the installs of the first two
    // attempts are calls 2 and 4. The third attempt's install falls through to the general success
    // reply.
    npm.reply(FakeWhen{.call = 2}, {.output = "npm ERR! code E404", .exitCode = 1});
    npm.reply(FakeWhen{.call = 4}, {.exitCode = 142});
    npm.reply({.output = "added 1 package"});

    EXPECT_EQ(engine.installOpenClawIfNeeded(), StepResult::fail(QStringLiteral("npm ERR! code E404")));
    EXPECT_EQ(engine.installOpenClawIfNeeded(),
              StepResult::fail(QStringLiteral("npm did not finish within 30 minutes and was stopped. OpenClaw was not "
                                              "installed.")));
    // npm said it worked, but no `openclaw` answers with a release number.
    const StepResult unverified = engine.installOpenClawIfNeeded();
    // This npm is a plain fake rather than a `StagedInstall`, so its success puts no `openclaw` on
    // the path.
    EXPECT_EQ(unverified.state, InstallState::Fail);
    EXPECT_TRUE(unverified.message.startsWith(QStringLiteral(
        "npm completed, but the OpenClaw CLI could not be verified. Its Gateway was not installed. ")))
        << unverified.message.toStdString();

    // Without a usable Node nothing of npm is touched.
    FakeToolFolder oldNode(QStringLiteral("old"));
    // This folder goes in front of the first one, so v20.1.0 hides the supported v26.1.0.
    oldNode.putFirstOnPath();
    oldNode.tool(QStringLiteral("node")).reply({.output = "v20.1.0\n"});
    oldNode.tool(QStringLiteral("brew")).reply({.output = "Error: offline", .exitCode = 1});
    // Compared again after the step to show that not even npm's version was asked for.
    const qsizetype npmCalls = npm.calls().size();
    EXPECT_EQ(engine.installOpenClawIfNeeded(),
              StepResult::fail(QStringLiteral("Node setup failed before OpenClaw install.\nOpenClaw requires Node 24.16.x "
                                              "or 26.1+. Current: v20.1.0. Error: offline")));
    EXPECT_EQ(npm.calls().size(), npmCalls);
}

} // namespace prerequisites_test

namespace prerequisites_test {

// A fake npm that logs its arguments and, for a global install with a prefix, leaves there what
// npm's Node package holds: `lib/node_modules/<package>/bin/node` (printing `version`) and the
// relative link `bin/node` to it; `failure` makes it print that and fail instead. The search path
// holds only the fakes, so the script names the system's tools in full.
QByteArray nodePackageNpm(const QString &log, const QByteArray &version, const QByteArray &failure = {})
{
    // Logging comes before the failure branch, so failed calls count too. Each call adds one line
    // with its arguments joined by spaces; the path is put in single quotes and must not contain
    // one.
    QByteArray script = "#!/bin/sh\necho \"$*\" >> '" + log.toUtf8() + "'\n";
    if (!failure.isEmpty())
        return script + "echo '" + failure + "'\nexit 1\n";
    // `${1%@*}` cuts the version off the package name, so `node-linux-x64@26` gives the folder
    // `node-linux-x64`. The link has to be relative: an absolute one would point into the
    // `.installing` folder and break once the tree is under its final name.
    return script + "prefix=''; package=''\n"
                    "while [ $# -gt 0 ]; do case \"$1\" in --prefix) prefix=\"$2\"; shift;; node-*) package=\"${1%@*}\";; esac; shift; done\n"
                    "/bin/mkdir -p \"$prefix/lib/node_modules/$package/bin\" \"$prefix/bin\"\n"
                    "printf '#!/bin/sh\\necho " + version + "\\n' > \"$prefix/lib/node_modules/$package/bin/node\"\n"
                    "/bin/chmod +x \"$prefix/lib/node_modules/$package/bin/node\"\n"
                    "/bin/ln -s \"../lib/node_modules/$package/bin/node\" \"$prefix/bin/node\"\n"
                    "echo 'added 1 package'\n";
}

TEST_F(LinuxPrerequisites, NodeIsInstalledForTheUserFromNpmAndCountsOnlyOnceItRuns)
{
    const QString folder = platform::Paths::nodeFolder(home.path());
    const QString npm = bin.path() + QStringLiteral("/npm");
    const QString log = home.filePath(QStringLiteral("npm-calls.log"));

    // Without npm nothing is started, and the user is told which package to install.
    EXPECT_EQ(engine.installNodeIfNeeded(),
              StepResult::fail(QStringLiteral("npm is not installed, and Node is installed with it. Install the npm "
                                              "package with your system's package manager, then press Refresh checks.")));

    // An earlier install of an unsupported Node: what a failed install must leave in place.
    writeExecutable(folder + QStringLiteral("/bin/node"), "#!/bin/sh\necho v25.0.0\n");
    struct Case
    {
        const char *name;
        QByteArray version;
        QByteArray failure;
        // Only the start is compared, because the package name goes on with the machine's
        // architecture.
        QString expectedStart;
    };
    // The first npm leaves no Node at all; the second reports success, but the Node it leaves
    // prints v20.19.0 and is refused.
    const Case failures[] = {
        {"npm fails", {}, "npm ERR! code ENOTFOUND", QStringLiteral("npm ERR! code ENOTFOUND")},
        {"its Node is too old", "v20.19.0", {}, QStringLiteral("npm installed node-linux-")},
    };
    for (const Case &c : failures) {
        SCOPED_TRACE(c.name);
        writeExecutable(npm, nodePackageNpm(log, c.version, c.failure));
        const StepResult result = engine.installNodeIfNeeded();
        EXPECT_EQ(result.state, InstallState::Fail);
        EXPECT_TRUE(result.message.startsWith(c.expectedStart)) << result.message.toStdString();
        EXPECT_EQ(engine.installedVersion(QStringLiteral("node")), QStringLiteral("v25.0.0")) << "the earlier Node stays";
        // The half-made install is cleared away after either kind of failure.
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".installing")));
    }

    writeExecutable(npm, nodePackageNpm(log, "v26.15.0"));
    EXPECT_EQ(engine.installNodeIfNeeded(),
              StepResult::ok(QStringLiteral("Node v26.15.0 installed for this user in ") + folder));
    EXPECT_EQ(engine.installedVersion(QStringLiteral("node")), QStringLiteral("v26.15.0"))
        << "every runner finds the user's Node first";
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".installing")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".previous")));

    const QStringList calls = QString::fromUtf8(readAll(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two failed installs and the good one; the attempt without npm had no fake to log it.
    ASSERT_EQ(calls.size(), 3);
    // The space at the end of the expected text makes sure the prefix stops at `.installing`.
    EXPECT_TRUE(calls.constLast().startsWith(QStringLiteral("install -g --prefix ") + folder + QStringLiteral(".installing ")))
        << "a global install into a folder beside the final one: " << calls.constLast().toStdString();
    EXPECT_TRUE(calls.constLast().contains(QStringLiteral("--ignore-scripts")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(" node-linux-(x64|arm64)@26$")).match(calls.constLast()).hasMatch())
        << calls.constLast().toStdString();

    // Once there, it is kept.
    EXPECT_EQ(engine.installNodeIfNeeded(), StepResult::skip(QStringLiteral("Node v26.15.0 already installed")));
    // Still three lines, so the skip did not start npm.
    EXPECT_EQ(QString::fromUtf8(readAll(log)).count(QLatin1Char('\n')), 3);
}

// Without Homebrew the dependencies' Node step brings the user's own Node up to date with npm and
// leaves any other supported Node alone; nothing asks for brew.
TEST_F(LinuxPrerequisites, NodeUpgradeRenewsOnlyTheUsersOwnNode)
{
    const QString folder = platform::Paths::nodeFolder(home.path());
    const QString log = home.filePath(QStringLiteral("npm-calls.log"));
    writeExecutable(bin.path() + QStringLiteral("/npm"), nodePackageNpm(log, "v26.15.0"));

    // This Node is in the tool folder, not in the user's own Node folder, so it is left alone.
    tool(QStringLiteral("node")).reply({.output = "v24.16.1\n"});
    EXPECT_EQ(engine.upgradeNodeIfInstalled(),
              StepResult::skip(QStringLiteral("Node v24.16.1 is compatible but not managed by Quillmere")));
    EXPECT_FALSE(QFileInfo::exists(log)) << "npm was not asked";

    // v26.1.0 is already supported, yet it is renewed because it is the user's own. It is also
    // found ahead of the v24.16.1 still in the tool folder.
    writeExecutable(folder + QStringLiteral("/bin/node"), "#!/bin/sh\necho v26.1.0\n");
    EXPECT_EQ(engine.upgradeNodeIfInstalled(), StepResult::ok(QStringLiteral("Node upgraded or already up to date: v26.15.0")));
    EXPECT_EQ(engine.installedVersion(QStringLiteral("node")), QStringLiteral("v26.15.0"));
}

TEST_F(LinuxPrerequisites, OpenClawGoesIntoTheUsersNpmPrefix)
{
    tool(QStringLiteral("node")).reply({.output = "v26.1.0\n"});
    FakeToolFolder aside(QStringLiteral("aside"));
    // The fake `openclaw` appears in the tool folder, not under the prefix, so the prefix is
    // checked through npm's arguments alone.
    StagedInstall install(bin, aside, QStringLiteral("npm"), QStringLiteral("openclaw"), QStringLiteral("i"));
    install.installed.reply({.output = "OpenClaw 2026.9.6 (eb377ac)\n"});
    install.installer.reply(FakeWhen{.arguments = arguments({"--version"}), .exactly = true}, {.output = "11.16.0\n"});
    install.installer.reply({.output = "added 1 package"});

    EXPECT_EQ(engine.installOpenClawIfNeeded().state, InstallState::Ok);
    ASSERT_EQ(install.installer.calls().size(), 2);
    // Unlike on macOS, `--prefix` names a folder in the user's home; the script flag still follows
    // from npm 11.16.0.
    EXPECT_EQ(install.installer.calls()[1].arguments,
              (QStringList{QStringLiteral("i"), QStringLiteral("-g"), QStringLiteral("--prefix"),
                           platform::Paths::npmUserPrefix(home.path()), QStringLiteral("openclaw@latest"),
                           QStringLiteral("--allow-scripts=openclaw")}));
}

} // namespace prerequisites_test
