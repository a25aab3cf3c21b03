#include "engine/InstallerEngine.h"
#include "platform/FixedLocations.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/FakeToolFolder.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using platform::FixedLocations;
using platform::Location;
using namespace std::chrono_literals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeExecutable(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The tool folder is the whole search path, so that the machine's own Node, npm or brew are not
// found; perl stays reachable for the time-limit wrapper.
class Prerequisites : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/perl"), bin.path() + QStringLiteral("/perl")));
        path.set(QStringLiteral("PATH"), bin.path());
    }
    void TearDown() override { FixedLocations::clearOverrides(); }

    FakeTool &tool(const QString &name) { return bin.tool(name); }
    void pointLMStudioInto(bool present)
    {
        const QString application = home.filePath(QStringLiteral("Applications/LM Studio.app"));
        FixedLocations::setOverride(Location::LMStudioApplication, application);
        if (present)
            QDir().mkpath(application);
    }

    CleanOpenClawEnvironment environment;
    TemporaryHome home;
    FakeToolFolder bin;
    ScopedEnvironment path;
    InstallerEngine engine;
};

QStringList arguments(std::initializer_list<const char *> words)
{
    QStringList list;
    for (const char *word : words)
        list.append(QString::fromUtf8(word));
    return list;
}

// An installer on the path (a fake kept in `aside`, behind a small script in `onPath`) that puts
// the fake `installed` on the path when it succeeds with `trigger` among its arguments, as a real
// install would.
struct StagedInstall
{
    StagedInstall(FakeToolFolder &onPath, FakeToolFolder &aside, const QString &installerName,
                  const QString &installedName, const QString &trigger)
        : installer(aside.tool(installerName))
        , installed(onPath.tool(installedName))
    {
        QFile::rename(installed.path(), installed.path() + QStringLiteral(".staged"));
        writeExecutable(onPath.path() + QLatin1Char('/') + installerName,
                        QStringLiteral("#!/bin/sh\n'%3' \"$@\" || exit\n"
                                       "for a in \"$@\"; do [ \"$a\" = '%1' ] && /bin/mv -f '%2.staged' '%2'; done\nexit 0\n")
                            .arg(trigger, installed.path(), installer.path())
                            .toUtf8());
    }

    FakeTool &installer;
    FakeTool &installed;
};

} // namespace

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

TEST_F(Prerequisites, HomebrewGoesOnTheShellPathOnce)
{
    const QString armBrew = home.filePath(QStringLiteral("opt/homebrew/bin/brew"));
    const QString intelBrew = home.filePath(QStringLiteral("usr/local/bin/brew"));
    FixedLocations::setOverride(Location::HomebrewBrew, armBrew);
    FixedLocations::setOverride(Location::LegacyHomebrewBrew, intelBrew);
    const QString profile = home.filePath(QStringLiteral(".zprofile"));

    engine.configureBrewPath();
    EXPECT_FALSE(QFile::exists(profile)) << "no Homebrew, no line";

    FakeTool intel(QFileInfo(intelBrew).path(), QStringLiteral("brew"));
    intel.reply({.output = "export HOMEBREW_PREFIX=/usr/local"});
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
    EXPECT_EQ(readAll(profile), "export EDITOR=vi\n" + intelLine + armLine);
    EXPECT_EQ(arm.calls().size(), 1) << "the line is evaluated when it is added";
}

TEST_F(Prerequisites, HomebrewHealthAndAdministratorInstall)
{
    EXPECT_EQ(engine.runBrewDoctorCheck(),
              StepResult::skip(QStringLiteral(
                  "Homebrew is not installed; brew doctor is not required for an existing supported Node runtime")));
    FakeTool &brew = tool(QStringLiteral("brew"));
    brew.reply(FakeWhen{.call = 1}, {.output = "Your system is ready to brew."});
    brew.reply({.output = "Warning: Some installed formulae are deprecated.", .exitCode = 1});
    EXPECT_EQ(engine.runBrewDoctorCheck(), StepResult::ok(QStringLiteral("brew doctor OK")));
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
    osascript.reply(FakeWhen{.call = 1}, {.output = "execution error: User canceled. (-128)", .exitCode = 1});
    osascript.reply({});
    EXPECT_EQ(engine.installHomebrewWithAdmin(),
              StepResult::fail(QStringLiteral("Homebrew install failed (admin required).\nexecution error: User "
                                              "canceled. (-128)")));
    EXPECT_EQ(engine.installHomebrewWithAdmin(), StepResult::ok(QStringLiteral("Homebrew installed (admin)")));
    EXPECT_EQ(osascript.calls()[1].arguments,
              (QStringList{QStringLiteral("-e"),
                           QStringLiteral("do shell script \"/bin/bash -c \\\"$(curl -fsSL "
                                          "https://raw.githubusercontent.com/Homebrew/install/HEAD/install.sh)\\\"\" "
                                          "with administrator privileges")}));
}

TEST_F(Prerequisites, DeveloperToolsAreAwaitedWithinTheirPatience)
{
    if (platform::ToolPaths::systemPath(platform::Tool::XcodeSelect).isEmpty()) {
        EXPECT_EQ(engine.ensureXcodeCLITools(),
                  StepResult::skip(QStringLiteral("Xcode CLI Tools are not available on this system; nothing to install")));
    }

    struct Case
    {
        const char *name;
        int presentFromCall; // 0: never
        std::chrono::seconds step;
        StepResult expected;
        int sleeps;
    };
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
        FakeToolFolder tools(QStringLiteral("xcode"));
        FakeTool &xcodeSelect = tools.standIn(platform::Tool::XcodeSelect, QStringLiteral("xcode-select"));
        if (c.presentFromCall)
            xcodeSelect.reply(FakeWhen{.call = c.presentFromCall}, {.output = "/Library/Developer/CommandLineTools\n"});
        xcodeSelect.reply({});

        std::chrono::steady_clock::time_point now{};
        int sleeps = 0;
        const StepResult result = engine.ensureXcodeCLITools(
            [&](std::chrono::seconds seconds) {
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

TEST_F(Prerequisites, LMStudioWhereTheSystemHasApplicationsAndCasks)
{
    pointLMStudioInto(false);
    FakeTool &brew = tool(QStringLiteral("brew"));
    brew.reply(FakeWhen{.call = 1}, {.output = "Error: Download failed", .exitCode = 1});
    brew.reply(FakeWhen{.call = 2}, {.exitCode = 142});
    brew.reply({});
    EXPECT_EQ(engine.installLMStudioIfNeeded(), StepResult::fail(QStringLiteral("Error: Download failed")));
    EXPECT_EQ(engine.installLMStudioIfNeeded(),
              StepResult::fail(QStringLiteral("Homebrew did not finish within 30 minutes and was stopped. LM Studio was "
                                              "not installed.")));
    EXPECT_EQ(engine.installLMStudioIfNeeded(), StepResult::ok(QStringLiteral("LM Studio installed")));
    EXPECT_EQ(brew.calls()[0].arguments, arguments({"install", "--cask", "lm-studio"}));

    EXPECT_EQ(engine.upgradeLMStudioIfInstalled(), StepResult::skip(QStringLiteral("LM Studio not installed")));
    pointLMStudioInto(true);
    EXPECT_EQ(engine.installLMStudioIfNeeded(), StepResult::skip(QStringLiteral("LM Studio already installed")));
}

TEST_F(Prerequisites, LMStudioUpgradeOnlyWhenHomebrewManagesIt)
{
    pointLMStudioInto(true);
    FakeTool &brew = tool(QStringLiteral("brew"));
    brew.reply(FakeWhen{.call = 1}, {}); // `brew list`: not Homebrew's
    brew.reply(FakeWhen{.arguments = arguments({"list"})}, {.output = "/opt/homebrew/Caskroom/lm-studio/0.3.30\n"});
    brew.reply(FakeWhen{.arguments = arguments({"upgrade"})}, {.output = "==> Upgrading lm-studio"});

    EXPECT_EQ(engine.upgradeLMStudioIfInstalled(),
              StepResult::skip(QStringLiteral("LM Studio installed manually (not managed by Homebrew cask)")));
    EXPECT_EQ(brew.calls().size(), 1);
    EXPECT_EQ(engine.upgradeLMStudioIfInstalled(), StepResult::ok(QStringLiteral("LM Studio upgraded or already up to date")));
    EXPECT_EQ(brew.calls().last().arguments, arguments({"upgrade", "--cask", "lm-studio"}));
}

TEST_F(Prerequisites, LMStudioWhereTheSystemHasNeither)
{
    FixedLocations::setOverride(Location::LMStudioApplication, QString());
    EXPECT_EQ(engine.upgradeLMStudioIfInstalled(),
              StepResult::skip(QStringLiteral(
                  "LM Studio upgrades through Homebrew are not available on this system; nothing was changed")));
    EXPECT_EQ(engine.installLMStudioIfNeeded(),
              StepResult::fail(QStringLiteral("LM Studio must be installed by hand on this system: install it, start it "
                                              "once, then retry. Nothing was installed.")));

    // LM Studio's own command in its usual place, or anywhere on the path.
    writeExecutable(home.filePath(QStringLiteral(".lmstudio/bin/lms")), "#!/bin/sh\n");
    EXPECT_EQ(engine.installLMStudioIfNeeded(), StepResult::skip(QStringLiteral("LM Studio already installed")));
    QFile::remove(home.filePath(QStringLiteral(".lmstudio/bin/lms")));
    tool(QStringLiteral("lms")).reply({});
    EXPECT_EQ(engine.installLMStudioIfNeeded(), StepResult::skip(QStringLiteral("LM Studio already installed")));
    EXPECT_TRUE(tool(QStringLiteral("brew")).calls().isEmpty());
}
