// Guided setup runs through the real engine with fake tools and a temporary home, on the macOS
// branch and on Linux: what reaches OpenClaw's files and the tools, and what never reaches the log.
#include "MacOSFakes.h"

#include "commandcenter/HealthCheckItem.h"
#include "engine/FakeLMStudio.h"
#include "platform/Paths.h"
#include "platform/ToolPaths.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

namespace {

// The start checks want an OpenRouter key that begins with 'sk-or-' and is not too short, so this
// value has to satisfy both or no run would begin. It is also the text the tests search for in the
// log and the command lines.
const QString providerKey = QStringLiteral("sk-or-v1-abcdefghijklmnopqrstuvwxyz0123456789");

// Tools live in two folders. What is in `bin` can be found on the path, while `aside` holds tools
// that are not installed yet. An installation is played by linking from `aside` into `bin`, so a
// tool is missing until the step that installs it has run.
class GuidedSetupFakes : public MacOSFakes
{
protected:
    // Both scripts end in a catch-all that writes to standard error and exits 1, so a command the
    // test did not foresee fails its step instead of passing quietly. The paths go in through one
    // `arg` call, which replaces the markers in a single pass, so a path that contains something
    // like %2 is not expanded again.
    void SetUp() override
    {
        onlyFakesOnPath();
        // Set before the scripts are written, because the path becomes part of their text. npm and
        // openclaw append to the same file, which keeps the order of calls across both tools.
        calls = bin.path() + QStringLiteral("/calls.log");
        // A version the run accepts, so Step 1 ends as SKIP and the Homebrew preflight is not
        // needed. Tests that want the other branch replace this reply.
        tool(QStringLiteral("node")).reply({.output = "v26.1.0"});
        // npm installs the OpenClaw command line by putting it on the path.
        writeScript(bin.path() + QStringLiteral("/npm"),
                    QStringLiteral("echo \"npm $*\" >> '%1'\n"
                                   "case \"$*\" in\n"
                                   "  --version) echo 11.5.1 ;;\n"
                                   "  'i -g openclaw@latest'*) ln -s '%2/openclaw' '%3/openclaw' ;;\n"
                                   "  *) echo \"not in this test: $*\" >&2; exit 1 ;;\n"
                                   "esac\n")
                        .arg(calls, aside.path(), bin.path())
                        .toUtf8());
        // The tool answers what the setup asks of it.
        writeScript(aside.path() + QStringLiteral("/openclaw"),
                    QStringLiteral("echo \"openclaw $*\" >> '%1'\n"
                                   "case \"$*\" in\n"
                                   "  --version*) echo 'OpenClaw 2026.9.6 (abc1234)' ;;\n"
                                   "  *'agents list'*) echo '[]' ;;\n"
                                   "  *'paste-api-key'*) cat > \"$HOME/received-key\"; echo 'Saved' ;;\n"
                                   "  *) echo \"not in this test: $*\" >&2; exit 1 ;;\n"
                                   "esac\n")
                        .arg(calls)
                        .toUtf8());
    }

    // A missing file or broken JSON comes back as an empty object, so a run that wrote nothing
    // shows up as failed comparisons and not as a crash.
    QJsonObject configuration() const
    {
        QFile file(home.filePath(QStringLiteral(".openclaw/openclaw.json")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    // Starts the run and returns false if it is still going after two minutes. The flag is checked
    // right after the start because a run refused by the start checks does not set it, and the
    // wait below would then succeed at once with nothing done.
    bool runToEnd(InstallController &install)
    {
        install.runOpenClawGuidedSetup();
        EXPECT_TRUE(install.core()->isRunning());
        // The limit is generous because this run starts real processes, one shell script after
        // another.
        const bool ended = waitUntil([&install] { return !install.core()->isRunning(); }, 120000);
        // Work queued at the end of the run may still change statuses, the log or the screen, so
        // it is let through before the test reads them.
        settle();
        return ended;
    }
    // Tells titles from messages by the first character: "[OK] Step 2 - OpenClaw CLI" is kept, "
    // Homebrew installed" is dropped for its indent. Tool output that happened to start with '['
    // would be counted as a title too.
    QStringList summaryTitles(InstallWorld &world) const
    {
        QStringList titles;
        for (const QString &line : world.core().logs().split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('[')))
                titles.append(line);
        }
        return titles;
    }

    QString configPath() const { return home.filePath(QStringLiteral(".openclaw/openclaw.json")); }
    // Each missing level turns into an empty object, so a configuration without gateway or auth
    // gives an empty string.
    QString configuredToken() const
    {
        return configuration().value(QLatin1String("gateway")).toObject().value(QLatin1String("auth")).toObject()
            .value(QLatin1String("token")).toString();
    }
    // A cloud setup as the options screen leaves it, with no gateway token known to the model choice.
    static void chooseCloud(ModelsController &models)
    {
        models.setInferenceMode(ModelsController::InferenceMode::Cloud);
        models.setSelectedProvider(ModelsController::AIProvider::OpenRouter);
        models.setSelectedOpenRouterModel(QStringLiteral("openrouter/openai/gpt-5.4-mini"));
        models.setOpenRouterApiKey(providerKey);
    }
    // The root reads back the token a run wrote into the configuration: the tests of that token
    // build the root.
    std::unique_ptr<InstallerViewModel> cloudRoot()
    {
        auto root = makeState();
        chooseCloud(*root->models());
        return root;
    }
    // The install controller alone on its neighbours, whose run asks for the token to be read back
    // and here reads nothing.
    static std::unique_ptr<InstallWorld> makeWorld()
    {
        // The field gets a function that does nothing instead of being left unset, because the run
        // does call it after writing the gateway configuration.
        InstallController::Dependencies table;
        table.loadTokenFromConfig = [] {};
        return std::make_unique<InstallWorld>(std::move(table));
    }
    std::unique_ptr<InstallWorld> cloudWorld()
    {
        auto world = makeWorld();
        chooseCloud(world->models());
        return world;
    }
    // Every command line the run started: the tools' own records and the fake node's.
    QString everyCommandLine()
    {
        QStringList lines = toolCalls();
        // The node fake keeps its own record of calls, so its arguments are joined with spaces to
        // read like the lines the scripts log.
        for (const FakeCall &call : tool(QStringLiteral("node")).calls())
            lines << call.arguments.join(QLatin1Char(' '));
        return lines.join(QLatin1Char('\n'));
    }

    // Path of the record shared by the scripts. The Linux fixture writes its own npm against the
    // same file.
    QString calls;
};

TEST_F(GuidedSetupFakes, AFreshInstallGetsARandomGatewayTokenThatIsNeverShown)
{
    const auto root = cloudRoot();
    // An empty token is what makes the run create one. With a token in the state this test would
    // check that value and not the random one.
    ASSERT_TRUE(root->models()->gatewayToken().isEmpty());
    ASSERT_TRUE(runToEnd(*root->install()));

    // Asserted first, since without a written token the checks below would mislead: a search for
    // an empty string succeeds in any log.
    ASSERT_TRUE(root->core()->logs().contains(QStringLiteral("[OK] Step 2b - Write gateway config"))) << root->core()->logs().toStdString();
    const QString token = configuredToken();
    // Two lower-case hex digits for each byte make 64 characters, and the anchors refuse anything
    // longer or shorter.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch()) << "32 random bytes in hex";
    EXPECT_EQ(configuration().value(QLatin1String("gateway")).toObject().value(QLatin1String("auth")).toObject()
                  .value(QLatin1String("mode")).toString(),
              QStringLiteral("token"));
    EXPECT_TRUE(HealthCheck::tokenConfigured(configPath())) << "the health check finds token auth";
    EXPECT_EQ(root->models()->gatewayToken(), token) << "the state holds the token the gateway checks";
    EXPECT_FALSE(root->core()->logs().contains(token)) << "never logged";
    EXPECT_FALSE(everyCommandLine().contains(token)) << "never in a command line";
    // Masks out the two read bits and expects none left: mode 0600 passes, 0644 leaves both and
    // fails. Write and execute bits are not looked at here.
    EXPECT_EQ(QFile(configPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(GuidedSetupFakes, AnExistingGatewayTokenIsKeptExactly)
{
    // A token the user chose, with spaces and letters beyond ASCII, that the state has not read yet.
    const QString mine = QStringLiteral("  mine: T\u00f6k\u20acn\t");
    // The port is left out on purpose of the check at the end: the run has to add it while leaving
    // this token alone.
    QJsonObject auth{{QStringLiteral("mode"), QStringLiteral("token")}, {QStringLiteral("token"), mine}};
    // The file must exist before the run starts, or the run would find no token and create its
    // own. A failed write ends the test here.
    ASSERT_NO_FATAL_FAILURE(home.write(QStringLiteral(".openclaw/openclaw.json"),
                                       QJsonDocument(QJsonObject{{QStringLiteral("gateway"), QJsonObject{{QStringLiteral("auth"), auth}}}})
                                           .toJson()));
    const auto root = cloudRoot();
    ASSERT_TRUE(runToEnd(*root->install()));

    ASSERT_TRUE(root->core()->logs().contains(QStringLiteral("[OK] Step 2b - Write gateway config"))) << root->core()->logs().toStdString();
    // Compared byte by byte. The token has 14 characters and 17 UTF-8 bytes, as the o with dots
    // takes two and the euro sign three, so trimming the two leading spaces or the final tab, or a
    // detour through Latin-1, would show.
    EXPECT_EQ(configuredToken().toUtf8(), mine.toUtf8());
    EXPECT_EQ(root->models()->gatewayToken(), mine);
    // A missing port would read as 0, so this value proves that the run merged its settings into
    // the file instead of skipping a file that already had a token.
    EXPECT_EQ(configuration().value(QLatin1String("gateway")).toObject().value(QLatin1String("port")).toInt(), 18789)
        << "what was missing is still filled in";
}

TEST_F(GuidedSetupFakes, AFreshCloudRunReachesItsSummaryWithoutShowingTheKey)
{
    const auto world = makeWorld();
    world->models().setInferenceMode(ModelsController::InferenceMode::Cloud);
    world->models().setSelectedProvider(ModelsController::AIProvider::OpenRouter);
    world->models().setSelectedOpenRouterModel(QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    // Padded the way a pasted key may be. The searches below use the bare key, which would also be
    // found inside the padded one.
    world->models().setOpenRouterApiKey(QStringLiteral("  ") + providerKey + QStringLiteral("\n"));
    // Given here, so the run writes this token and creates none; the configuration is checked for
    // it below.
    world->models().setGatewayToken(QStringLiteral("a-gateway-token"));
    ASSERT_TRUE(runToEnd(world->install));

    const QStringList titles = summaryTitles(*world);
    // Nine titles are compared in order and the last one separately, so at least ten are needed.
    // What lies between them is left open.
    ASSERT_GE(titles.size(), 10) << world->core().logs().toStdString();
    // OpenClaw is not on the path when the run starts, hence OK and not SKIP for Step 2, and no
    // Step 2a, which belongs to an existing installation.
    EXPECT_EQ(titles.mid(0, 9),
              (QStringList{QStringLiteral("[SKIP] Preflight - Xcode CLI Tools"), QStringLiteral("[SKIP] Preflight - Homebrew"),
                           QStringLiteral("[SKIP] Preflight - Brew Doctor"), QStringLiteral("[SKIP] Step 1 - Node"),
                           QStringLiteral("[OK] Step 2 - OpenClaw CLI"), QStringLiteral("[OK] Step 2b - Write gateway config"),
                           QStringLiteral("[OK] Step 2c - Write model config"), QStringLiteral("[OK] Step 2d - Write API key"),
                           QStringLiteral("[SKIP] Step 2f - Create default agent")}))
        << world->core().logs().toStdString();
    // The model writer named the chat agent; a fake on the path is no npm installation to repair.
    EXPECT_TRUE(world->core().logs().contains(QStringLiteral("  Using existing agent 'main'")));
    // The openclaw script answers its version, the agent list and the key, and exits 1 for the
    // rest, so the gateway cannot be verified here. The run still has to come to its summary.
    EXPECT_EQ(titles.constLast(), QStringLiteral("[FAIL] Step 3 - Repair, restart, and verify gateway"));
    EXPECT_FALSE(world->core().logs().contains(providerKey)) << "the key never reaches the log";
    EXPECT_FALSE(toolCalls().join(QLatin1Char('\n')).contains(providerKey)) << "nor a command line";
    QFile received(home.filePath(QStringLiteral("received-key")));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    // The script copies its standard input to this file under $HOME, so the content shows both how
    // the key travelled and that the tool ran in the temporary home.
    EXPECT_EQ(received.readAll().trimmed(), providerKey.toUtf8()) << "the tool got it on standard input";

    const QJsonObject gateway = configuration().value(QLatin1String("gateway")).toObject();
    EXPECT_EQ(gateway.value(QLatin1String("auth")).toObject().value(QLatin1String("token")).toString(),
              QStringLiteral("a-gateway-token"));
    EXPECT_EQ(world->install.statusNode(), QStringLiteral("SKIP"));
    EXPECT_EQ(world->install.statusOpenClaw(), QStringLiteral("OK"));
    EXPECT_EQ(world->install.statusConfig(), QStringLiteral("OK"));
    // Service and check both take the outcome of Step 3, which is FAIL here as asserted below.
    EXPECT_EQ(world->install.statusService(), world->install.statusOpenClawCheck());
    // The command line was installed and configured, so a setup exists even though its gateway
    // check failed.
    EXPECT_TRUE(world->models().hasExistingOpenClawSetup());
    EXPECT_EQ(world->install.statusOpenClawCheck(), QStringLiteral("FAIL"));
    EXPECT_EQ(world->core().screen(), Navigation::Screen::Install);
}

TEST_F(GuidedSetupFakes, WithoutASupportedNodeTheRunNeedsTheHomebrewItInstalls)
{
    // Too old for the run, which therefore needs Homebrew to replace it.
    tool(QStringLiteral("node")).reply({.output = "v20.11.0"});
    // Plays a user who dismisses the administrator prompt. The output is expected word for word in
    // the log.
    bin.standIn(platform::Tool::Osascript, QStringLiteral("osascript")).reply({.output = "User canceled.", .exitCode = 1});
    // Kept in `aside`, so brew cannot be found until the second script links it.
    FakeTool &brew = aside.tool(QStringLiteral("brew"));
    // An empty answer counts as success for whatever brew is asked, including doctor and the Node
    // installation, which changes nothing.
    brew.reply({});
    FakeTool &curl = tool(QStringLiteral("curl"));
    const auto world = makeWorld();
    world->models().setOpenRouterApiKey(providerKey);
    // A run blocked in the preflight leaves the screen where it was. Starting from Options makes
    // that visible below.
    world->core().setScreen(Navigation::Screen::Options);

    // The script fetched nothing: `bash -c ""` succeeds, yet no brew is there, so the
    // administrator install is tried, and the run stops at the preflight.
    curl.reply({});
    ASSERT_TRUE(runToEnd(world->install));
    EXPECT_EQ(world->core().logs().split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("[SKIP] Preflight - Xcode CLI Tools"), QStringLiteral("  Xcode CLI Tools already installed"),
                           QStringLiteral("[FAIL] Preflight - Homebrew"),
                           QStringLiteral("  Homebrew install failed (admin required)."), QStringLiteral("User canceled."),
                           QStringLiteral("Setup blocked: Homebrew is required before installing Node and OpenClaw.")}));
    // Node is marked as failed although its own step was not reached, because the preflight exists
    // for its sake.
    EXPECT_EQ(world->install.statusNode(), QStringLiteral("FAIL"));
    EXPECT_EQ(world->core().screen(), Navigation::Screen::Options);

    // A script that leaves brew where Homebrew puts it.
    curl.reply({.output = linkingScript(brew, QStringLiteral("brew"),
                                        {systemPath(QStringLiteral("opt/homebrew/bin")), bin.path()})});
    // The second half reads the log from its first line, so the six lines of the blocked run have
    // to go first.
    world->core().setLogs(QString());
    ASSERT_TRUE(runToEnd(world->install));
    const QStringList lines = world->core().logs().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.mid(0, 6), (QStringList{QStringLiteral("[SKIP] Preflight - Xcode CLI Tools"),
                                            QStringLiteral("  Xcode CLI Tools already installed"),
                                            QStringLiteral("[OK] Preflight - Homebrew"), QStringLiteral("  Homebrew installed"),
                                            QStringLiteral("[OK] Preflight - Brew Doctor"), QStringLiteral("  brew doctor OK")}))
        << world->core().logs().toStdString();
    // The fake brew installs nothing and node still answers v20.11.0, so the step checks the
    // version again and does not take brew's success for it.
    EXPECT_TRUE(lines.contains(QStringLiteral("[FAIL] Step 1 - Node"))) << "Homebrew left Node as it was";
    EXPECT_EQ(world->install.statusHomebrew(), QStringLiteral("PENDING")) << "the run leaves Homebrew's status alone";
    EXPECT_EQ(brew.calls().value(0).arguments, QStringList{QStringLiteral("shellenv")}) << "put on the shell path first";
}

TEST_F(GuidedSetupFakes, ALocalRunProvesLMStudioBeforeConfiguringIt)
{
    // The application's folder is enough for LM Studio to count as installed, which gives the SKIP
    // below and keeps Homebrew out of the run.
    QDir().mkpath(systemPath(QStringLiteral("Applications/LM Studio.app")));
    FakeLMStudio lmStudio;
    QFile listing(fixturePath(QStringLiteral("lmstudio/ls.txt")));
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = listing.readAll()});
    lmStudio.answerModels({200, "{\"object\":\"list\",\"data\":[{\"id\":\"google/gemma-4-e2b\",\"object\":\"model\"}]}"});
    // The loaded model has to match the identifier from the model list, and its context of 32768
    // clears the 16K that the readiness gate asks for.
    lmStudio.showLoaded(QStringLiteral("google/gemma-4-e2b"), QStringLiteral("32768"));

    const auto world = makeWorld();
    world->models().setInferenceMode(ModelsController::InferenceMode::Local);
    world->models().setSelectedProvider(ModelsController::AIProvider::Custom);
    // This is the catalog's display name. The configuration receives the provider identifier
    // instead, as the last check shows.
    world->localModels().setSelectedModel(QStringLiteral("Gemma 4 E2B Q4_K_M"));
    ASSERT_TRUE(runToEnd(world->install));

    const QStringList lines = world->core().logs().split(QLatin1Char('\n'));
    // A local run logs LM Studio before anything else; the preflight lines come later, with the
    // summary.
    EXPECT_EQ(lines.value(0), QStringLiteral("[SKIP] LM Studio")) << world->core().logs().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("[OK] LM Studio provider readiness"))) << world->core().logs().toStdString();
    EXPECT_EQ(world->install.statusLMStudio(), QStringLiteral("SKIP"));
    EXPECT_EQ(world->install.statusModel(), QStringLiteral("OK"));
    EXPECT_TRUE(lines.contains(QStringLiteral("[OK] Step 2c - Write model config")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[OK] Step 2d - Write API key"))) << "LM Studio's placeholder key";
    QFile received(home.filePath(QStringLiteral("received-key")));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_EQ(received.readAll().trimmed(), QByteArray("lm-studio"));
    // The quotes on both sides pin the whole value, so a longer identifier would not match. The
    // key it is stored under is left open.
    EXPECT_TRUE(QJsonDocument(configuration()).toJson().contains("\"lmstudio/google/gemma-4-e2b\""));
}

// The same tools on a system without Homebrew (Linux), in a home with no Node at all: npm installs
// its Node package for this user, then OpenClaw into the user's prefix.
class LinuxGuidedSetupFakes : public GuidedSetupFakes
{
protected:
    // The base comes first because this replaces parts of what it sets up: its npm script is
    // overwritten at the same path and its node is removed. The node that the new npm writes
    // prints v26.1.0 for any arguments, so it passes the version check after the installation.
    void SetUp() override
    {
        GuidedSetupFakes::SetUp();
        platform::setHostSystemOverride(platform::HostSystem::Linux);
        platform::ToolPaths::setOverride(platform::Tool::XcodeSelect, QString());
        // Takes node off the path while npm stays, so Step 1 has to install it and cannot end as
        // SKIP.
        QFile::remove(tool(QStringLiteral("node")).path());
        // The prefix is the fourth word of both installs: "install -g --prefix <folder> ..." for
        // Node, "i -g --prefix <folder> openclaw@latest" for OpenClaw.
        writeScript(bin.path() + QStringLiteral("/npm"),
                    QStringLiteral("echo \"npm $*\" >> '%1'\n"
                                   "case \"$*\" in\n"
                                   "  --version) echo 11.5.1 ;;\n"
                                   "  'install -g --prefix '*node-linux-*@26*)\n"
                                   "    mkdir -p \"$4/bin\" && printf '#!/bin/sh\\necho v26.1.0\\n' > \"$4/bin/node\" && /bin/chmod 755 \"$4/bin/node\" ;;\n"
                                   "  'i -g --prefix '*openclaw@latest*) mkdir -p \"$4/bin\" && ln -s '%2/openclaw' \"$4/bin/openclaw\" ;;\n"
                                   "  *) echo \"not in this test: $*\" >&2; exit 1 ;;\n"
                                   "esac\n")
                        .arg(calls, aside.path())
                        .toUtf8());
    }
};

TEST_F(LinuxGuidedSetupFakes, ANewHomeWithoutNodeGetsTheUsersNodeAndReachesTheSummary)
{
    const auto world = cloudWorld();
    ASSERT_TRUE(runToEnd(world->install));

    const QString logs = world->core().logs();
    const QString nodeFolder = platform::Paths::nodeFolder(platform::Paths::home());
    const QStringList titles = summaryTitles(*world);
    ASSERT_GE(titles.size(), 2) << logs.toStdString();
    // Starting with Step 1 means that no preflight title came before it, not even a skipped one.
    EXPECT_EQ(titles.mid(0, 2), (QStringList{QStringLiteral("[OK] Step 1 - Node"), QStringLiteral("[OK] Step 2 - OpenClaw CLI")}))
        << logs.toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral("  Node v26.1.0 installed for this user in ") + nodeFolder)) << logs.toStdString();
    EXPECT_EQ(titles.constLast(), QStringLiteral("[FAIL] Step 3 - Repair, restart, and verify gateway")) << "the summary's end";
    // The search respects case, so "Brew" and "brew" are separate entries. It covers messages as
    // well as titles.
    for (const char *word : {"Preflight", "Homebrew", "Xcode", "Brew", "brew"})
        EXPECT_FALSE(logs.contains(QLatin1String(word))) << word;
    EXPECT_TRUE(QFileInfo(nodeFolder + QStringLiteral("/bin/node")).isExecutable());
    // The check follows the link, so it also proves that the link leads to an existing script.
    EXPECT_TRUE(QFileInfo::exists(platform::Paths::npmUserPrefix(platform::Paths::home()) + QStringLiteral("/bin/openclaw")));
    EXPECT_EQ(world->install.statusNode(), QStringLiteral("OK"));
    EXPECT_EQ(world->install.statusOpenClaw(), QStringLiteral("OK"));
    EXPECT_EQ(world->install.statusHomebrew(), QStringLiteral("PENDING"));
    // Takes the first four words and leaves out the folder. As the first record of all, it also
    // shows that neither npm nor openclaw was called before.
    EXPECT_EQ(toolCalls().value(0).section(QLatin1Char(' '), 0, 3), QStringLiteral("npm install -g --prefix"))
        << "Node is the first thing npm installs";
}

} // namespace
