#include "engine/AbsentProgramAnswer.h"
#include "engine/InstallerEngine.h"
#include "engine/LMStudioSettings.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/ChildProcess.h"
#include "platform/LoginShellPath.h"
#include "platform/SearchPath.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"
#include "support/FakeToolFolder.h"
#include "support/GatewayServiceFixture.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <gmock/gmock.h>

#include <csignal>
#include <thread>

using platform::Tool;
using platform::ToolPaths;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// "<status>: <output>", so that a failed comparison shows the texts.
static void PrintTo(const ShellResult &result, std::ostream *out)
{
    *out << result.exitCode << ": " << result.output.toStdString();
}

namespace {

class CommandRunner : public testing::Test
{
protected:
    void TearDown() override { ToolPaths::clearOverrides(); }

    TemporaryHome home;
    InstallerEngine engine;
};

} // namespace

TEST(ProfileGuard, MatchesTheWordOpenclawOnlyWhereItStandsAlone)
{
    for (const char *guarded : {"openclaw models status", "cat ~/.openclaw/openclaw.json", "npm i -g openclaw@latest",
                                "launchctl print gui/501/ai.openclaw.gateway", "openclaw"})
        EXPECT_TRUE(InstallerEngine::matchesProfileGuard(QString::fromUtf8(guarded))) << guarded;
    for (const char *free : {"echo OPENCLAW_STATE_DIR", "echo OpenClaw", "openclaw-gateway", "my_openclaw", "openclaw2"})
        EXPECT_FALSE(InstallerEngine::matchesProfileGuard(QString::fromUtf8(free))) << free;
}

TEST_F(CommandRunner, AnUnselectableProfileBlocksOpenClawCommandsWithoutStartingAProcess)
{
    ScopedEnvironment environment;
    environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("not a profile"));
    const QString marker = home.filePath(QStringLiteral("ran"));
    const QString command = QStringLiteral("touch '%1'; openclaw --version").arg(marker);

    const ShellResult blocked = engine.runShell(command);
    EXPECT_EQ(blocked.exitCode, 78);
    EXPECT_EQ(blocked.output, QStringLiteral("OpenClaw command blocked: OPENCLAW_PROFILE contains unsupported "
                                             "characters. No OpenClaw service was selected."));
    EXPECT_FALSE(QFile::exists(marker));

    engine.runShell(command, false, /*enforceOpenClawSelection=*/false);
    EXPECT_TRUE(QFile::exists(marker));

    // A shell started with the prefix for the command refuses by itself (the bounded runners).
    platform::ChildProcess shell;
    ASSERT_TRUE(shell.start({ToolPaths::path(Tool::Zsh),
                             {QStringLiteral("-lc"), InstallerEngine::shellPathPrefix(command) + command}}));
    const auto collected = shell.collect();
    EXPECT_EQ(collected.exitStatus, 78);
    EXPECT_EQ(collected.errors, "Quillmere blocked this OpenClaw command because the profile is not uniquely selected.\n");
}

TEST_F(CommandRunner, WithoutAServiceThePrefixIsTheSearchPathLineAndHonoursAQuotedHome)
{
    TemporaryHome quotedHome(QStringLiteral("it's my home"));
    const QString leading = platform::SearchPath::leadingFolders(quotedHome.path()).join(QLatin1Char(':'));
    EXPECT_EQ(InstallerEngine::shellPathPrefix(), QStringLiteral("export PATH=") + platform::shellQuote(leading)
                                                      + QStringLiteral(":\"$PATH\"; ")
                                                      + OpenClawRuntimeInstallation::singleNodeStartLine());

    const ShellResult result = engine.runShell(QStringLiteral("printf '%s' \"$PATH\""));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.startsWith(leading + QLatin1Char(':'))) << result.output.toStdString();
}

TEST_F(CommandRunner, AManagedRuntimeReachesTheShellExactlyThroughQuotedPaths)
{
    TemporaryHome quotedHome(QStringLiteral("it's my \"home\" $HOME"));
    GatewayServiceFixture fixture(quotedHome);
    const QString state = quotedHome.filePath(QStringLiteral("state 'one'"));
    fixture.installService(QStringLiteral("ai.openclaw.gateway"), {{QStringLiteral("OPENCLAW_STATE_DIR"), state}});

    const ShellResult result = engine.runShell(QStringLiteral(
        "printf '%s|%s|%s|%s' \"$OPENCLAW_STATE_DIR\" \"$OPENCLAW_PROFILE\" \"$OPENCLAW_GATEWAY_PORT\" \"$OPENCLAW_CONFIG_PATH\""));
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(result.output, state + QStringLiteral("|default|18789|") + state + QStringLiteral("/openclaw.json"));
}

TEST_F(CommandRunner, AManagedRuntimeFollowsTheFixedLineWithItsExportsInOrder)
{
    const QString fixedLine = QStringLiteral("export PATH=")
        + platform::shellQuote(platform::SearchPath::leadingFolders(home.path()).join(QLatin1Char(':')))
        + QStringLiteral(":\"$PATH\"; ") + OpenClawRuntimeInstallation::singleNodeStartLine();
    // Without a service a guarded command gets the fixed line alone, and no guard line.
    EXPECT_EQ(InstallerEngine::shellPathPrefix(QStringLiteral("openclaw status")), fixedLine);

    GatewayServiceFixture fixture(home);
    fixture.installService(QStringLiteral("ai.openclaw.gateway"));
    const QString npmGlobal = fixture.realHome() + QStringLiteral("/.npm-global");
    const QString state = home.filePath(QStringLiteral(".openclaw"));
    const QString expected = fixedLine + QStringLiteral("export PATH='") + home.filePath(QStringLiteral("node/bin"))
        + QLatin1Char(':') + npmGlobal + QStringLiteral("/bin':\"$PATH\"; export OPENCLAW_DIST_DIR='") + npmGlobal
        + QStringLiteral("/lib/node_modules/openclaw/dist'; export OPENCLAW_STATE_DIR='") + state
        + QStringLiteral("'; export OPENCLAW_CONFIG_PATH='") + state
        + QStringLiteral("/openclaw.json'; export OPENCLAW_PROFILE='default'; export OPENCLAW_GATEWAY_PORT=18789; ");
    EXPECT_EQ(InstallerEngine::shellPathPrefix(home.path(), {}), expected);
    EXPECT_EQ(InstallerEngine::shellPathPrefix(), expected);
    EXPECT_EQ(InstallerEngine::shellPathPrefix(QStringLiteral("openclaw status")), expected);
}

TEST_F(CommandRunner, SeparateDiagnosticsComeFirstAndMergedOnesInterleave)
{
    const QString command = QStringLiteral("printf a >&2; printf b");
    EXPECT_EQ(engine.runShell(command, true).output, QStringLiteral("a\nb"));
    EXPECT_EQ(engine.runShell(command, false).output, QStringLiteral("ab"));
    EXPECT_EQ(engine.runShell(QStringLiteral("printf '\\n\\n  hi  \\n\\n'; exit 4")),
              (ShellResult{4, QStringLiteral("hi")}));
}

TEST_F(CommandRunner, DiagnosticLinesReachTheProgressCallbackRedactedOneByOne)
{
    QStringList lines;
    const auto collect = [&lines](const QString &line) { lines << line; };

    engine.runShell(QStringLiteral("printf 'one\\n\\n  \\ntwo' >&2"), true, true, collect);
    EXPECT_THAT(lines, ElementsAre(QStringLiteral("one"), QStringLiteral("two")));

    lines.clear();
    engine.runShell(QStringLiteral("printf 'x%.0s' $(seq 5000) >&2; echo >&2; echo OPENAI_API_KEY=sk-abcdefghijklmnop1234 >&2"),
                    true, true, collect);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString(2000, QLatin1Char('x')));
    EXPECT_EQ(lines[1], QStringLiteral("OPENAI_API_KEY=<redacted>"));

    // A secret at the start of an over-long line is masked before the line is cut.
    lines.clear();
    engine.runShell(QStringLiteral("printf 'sk-proj-ABCDEFGHIJKLMNOP1234567890 '; printf 'x%.0s' $(seq 1990)")
                        .append(QStringLiteral(" >&2")),
                    true, true, collect);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_THAT(lines[0].toStdString(), Not(HasSubstr("567890")));

    // A line may arrive in pieces, and one piece may end one line and start the next.
    lines.clear();
    engine.runShell(QStringLiteral("printf 'ab' >&2; sleep 0.2; printf 'c\\nd' >&2; sleep 0.2; printf 'e\\n\\nf' >&2"),
                    true, true, collect);
    EXPECT_THAT(lines, ElementsAre(QStringLiteral("abc"), QStringLiteral("de"), QStringLiteral("f")));

    // Without separate diagnostics every line of the one merged stream reaches it, as written,
    // and the whole output still comes back.
    lines.clear();
    const ShellResult merged = engine.runShell(
        QStringLiteral("echo one; sleep 0.2; echo 'two GH_TOKEN=ghp_abcdefghijklmnopqrstuvwxyz0123' >&2; printf three"),
        false, true, collect);
    EXPECT_THAT(lines, ElementsAre(QStringLiteral("one"), QStringLiteral("two GH_TOKEN=<redacted>"), QStringLiteral("three")));
    EXPECT_EQ(merged.output, QStringLiteral("one\ntwo GH_TOKEN=ghp_abcdefghijklmnopqrstuvwxyz0123\nthree"));
}

TEST_F(CommandRunner, AShellThatCannotStartIsReportedWithTheCommand)
{
    ToolPaths::setOverride(Tool::Zsh, home.filePath(QStringLiteral("missing/zsh")));
    const ShellResult result = engine.runShell(QStringLiteral("echo hi"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.startsWith(QStringLiteral("Failed command: echo hi\n"))) << result.output.toStdString();
    EXPECT_GT(result.output.size(), QStringLiteral("Failed command: echo hi\n").size());
}

TEST_F(CommandRunner, ABackgroundGrandchildHoldingTheOutputDoesNotHoldTheCaller)
{
    QElapsedTimer timer;
    timer.start();
    const ShellResult result = engine.runShell(QStringLiteral("sleep 60 & echo started"));
    EXPECT_LT(timer.elapsed(), 30000) << "rather than the grandchild's minute";
    EXPECT_EQ(result.output, QStringLiteral("started"));
}

TEST_F(CommandRunner, ACommandEndedByItsTimeLimitLeavesNothingOfItsGroupRunning)
{
    // npm's children of an update would go on changing the package after the lock is released.
    const ShellResult result = engine.runShell(OpenClawRuntimeMaintenance::bounded(
        QStringLiteral("sh -c 'sleep 30 >/dev/null 2>&1 & echo $!; sleep 30'"), 1));
    EXPECT_EQ(result.exitCode, 128 + SIGALRM);
    const QString job = result.output.section(QLatin1Char('\n'), 0, 0);
    ASSERT_GT(job.toInt(), 0) << result.output.toStdString();
    // Gone, or a zombie nobody has reaped yet: it runs no more.
    QString state;
    for (int look = 0; look < 60; ++look) {
        platform::ChildProcess ps;
        ASSERT_TRUE(ps.start({QStringLiteral("/bin/ps"), {QStringLiteral("-o"), QStringLiteral("stat="), QStringLiteral("-p"), job}}));
        state = QString::fromUtf8(ps.collect().output.trimmed());
        if (state.isEmpty() || state.startsWith(QLatin1Char('Z')))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(state.isEmpty() || state.startsWith(QLatin1Char('Z'))) << "the job still runs: " << state.toStdString();
}

// A start asks for a dozen programs (`lms`, `brew`, `openclaw`, `node` …): they are looked up on the
// search path in this process, and a login shell is asked only once for the folders its start-up
// files add.
TEST_F(CommandRunner, LooksProgramsUpWithoutAShellPerLookUp)
{
    platform::LoginShellPath::forget();
    FakeToolFolder added(QStringLiteral("added by zprofile"));
    added.tool(QStringLiteral("lms")).reply({});
    FakeToolFolder shells(QStringLiteral("shells"));
    FakeTool &zsh = shells.standIn(Tool::Zsh, QStringLiteral("zsh"));
    // Start-up files may print before the answer.
    zsh.reply({QByteArray("Welcome\n\x1e") + added.path().toUtf8() + ":/usr/bin:/bin"});

    for (int round = 0; round < 4; ++round) {
        EXPECT_TRUE(engine.hasCommand(QStringLiteral("lms")));
        EXPECT_TRUE(engine.hasCommand(QStringLiteral("sh")));
        EXPECT_FALSE(engine.hasCommand(QStringLiteral("quillmere-no-such-tool")));
    }
    EXPECT_EQ(InstallerEngine::commandPath(QStringLiteral("lms")), added.path() + QStringLiteral("/lms"));
    ASSERT_EQ(zsh.calls().size(), 1);
    EXPECT_EQ(zsh.calls().constFirst().arguments.value(0), QStringLiteral("-lc"));

    // Names that are not a program's are refused without a look at any folder.
    EXPECT_FALSE(engine.hasCommand(QStringLiteral("a b")));
    EXPECT_FALSE(engine.hasCommand(QStringLiteral("a; b")));
    EXPECT_FALSE(engine.hasCommand(QStringLiteral("../shells/zsh")));
    platform::LoginShellPath::forget();
}

// Without an `lms` on the search path or in LM Studio's own place, asking LM Studio anything starts
// no shell (a start asks which model it has loaded) and answers as the shell would have.
TEST_F(CommandRunner, AnLMStudioThatIsNotThereIsAskedWithoutAShell)
{
    platform::LoginShellPath::forget();
    FakeToolFolder shells(QStringLiteral("shells"));
    FakeTool &zsh = shells.standIn(Tool::Zsh, QStringLiteral("zsh"));
    zsh.reply({QByteArray("\x1e/usr/bin:/bin")});
    LMStudioSettings settings = LMStudioSettings::current();
    settings.serverAddress = QUrl(QStringLiteral("http://127.0.0.1:9")); // nothing answers there
    LMStudioSettings::replace(settings);

    EXPECT_FALSE(engine.loadedLMStudioModelInfo());
    EXPECT_TRUE(engine.listLMStudioLLMModelIds().isEmpty());
    EXPECT_FALSE(engine.hasModelInstalled(QStringLiteral("qwen/qwen3-4b")));
    const StepResult download = engine.installModelStreaming(QStringLiteral("qwen/qwen3-4b"), {});
    EXPECT_EQ(download.state, InstallState::Fail);
    EXPECT_EQ(download.message, QStringLiteral("zsh:1: command not found: lms"));
    // The one shell read the search path.
    EXPECT_EQ(zsh.calls().size(), 1);
    LMStudioSettings::reset();
    platform::LoginShellPath::forget();
}

// Without an OpenClaw on the search path or in npm's user prefix, the command lines a start runs
// (and any simple `openclaw …` line) start no shell and get what the shell answered before: its
// status and its "command not found" where its errors were read. An OpenClaw in npm's user prefix,
// where the application installs it, is run as before.
TEST_F(CommandRunner, AnOpenClawThatIsNotThereIsAskedWithoutAShell)
{
    const QStringList commands{
        OpenClawRuntimeMaintenance::bounded(QStringLiteral("openclaw --version"), 15),
        QStringLiteral("openclaw --no-color cron list --all --json 2>&1"),
        QStringLiteral("openclaw --no-color agents list --json 2>/dev/null"),
        QStringLiteral("openclaw models status --json >/dev/null 2>&1"),
        QStringLiteral("openclaw config get 'agents.list' 2>&1 >/dev/null"),
        QStringLiteral("'openclaw' agents add --name='my agent' || true"),
        QStringLiteral("command -v openclaw"),
    };
    // What the login shell itself answers, behind the runners' prefix.
    QList<ShellResult> shellAnswers;
    for (const QString &command : commands) {
        platform::ChildProcess::Options options;
        options.program = ToolPaths::path(Tool::Zsh);
        options.arguments = {QStringLiteral("-lc"), InstallerEngine::shellPathPrefix() + command};
        options.errors = platform::ChildProcess::Errors::Merged;
        platform::ChildProcess shell;
        ASSERT_TRUE(shell.start(options));
        const auto collected = shell.collect();
        shellAnswers.append({collected.exitStatus, platform::ChildProcess::decode(collected.output).trimmed()});
    }
    ASSERT_EQ(shellAnswers.value(1), (ShellResult{127, QStringLiteral("zsh:1: command not found: openclaw")}));

    platform::LoginShellPath::forget();
    FakeToolFolder shells(QStringLiteral("shells"));
    FakeTool &zsh = shells.standIn(Tool::Zsh, QStringLiteral("zsh"));
    zsh.reply({QByteArray("\x1e/usr/bin:/bin")});
    for (qsizetype i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(commands[i].toStdString());
        EXPECT_EQ(engine.runShell(commands[i]), shellAnswers[i]);
        EXPECT_EQ(engine.runShell(commands[i], /*separateDiagnostics=*/true), shellAnswers[i]);
    }
    // The one shell read the search path.
    EXPECT_EQ(zsh.calls().size(), 1);

    // What is not a simple command is the shell's to run.
    engine.runShell(QStringLiteral("openclaw --version; echo done"));
    EXPECT_EQ(zsh.calls().size(), 2);

    home.write(QStringLiteral(".npm-global/bin/openclaw"), "#!/bin/sh\n");
    QFile::setPermissions(home.filePath(QStringLiteral(".npm-global/bin/openclaw")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    engine.runShell(commands.value(1));
    EXPECT_EQ(zsh.calls().size(), 3);
    platform::LoginShellPath::forget();
}

// Only a simple command line of a program that is not found is answered without its shell: one that
// lists, pipes, substitutes or expands runs in the shell, as does a program that is found.
TEST(AbsentProgramAnswer, AnswersOnlySimpleCommandLinesOfProgramsThatAreNotFound)
{
    const auto nowhere = [](const QString &) { return false; };
    for (const char *line : {"openclaw --version; rm -rf x", "openclaw a && b", "openclaw x | head", "openclaw $(x)",
                             "openclaw `x`", "openclaw \"$HOME\"", "openclaw =ls", "openclaw ~/x", "openclaw *",
                             "openclaw {a,b}", "FOO=1 openclaw x", "echo openclaw", "openclaw x 2>err.txt",
                             "openclaw 'a\nb'", "openclaws --version", "command -v openclaw; ls", "ls"})
        EXPECT_FALSE(AbsentProgramAnswer::of({}, QString::fromUtf8(line), nowhere)) << line;
    EXPECT_FALSE(AbsentProgramAnswer::of({}, QStringLiteral("openclaw --version"), [](const QString &) { return true; }));

    // The shell counts the prefix's lines.
    EXPECT_EQ(AbsentProgramAnswer::of(QStringLiteral("export A=1\nexport B=2; "), QStringLiteral("node --version"), nowhere),
              (ShellResult{127, QStringLiteral("zsh:2: command not found: node")}));
    EXPECT_EQ(AbsentProgramAnswer::of({}, QStringLiteral("command -v npm"), nowhere), (ShellResult{1, {}}));
}

// A login shell that cannot be started or says nothing leaves the inherited search path; a file
// that may not be run, or a folder, is no program.
TEST_F(CommandRunner, LooksProgramsUpOnTheInheritedPathWhenTheLoginShellFails)
{
    FakeToolFolder tools;
    tools.tool(QStringLiteral("gh")).reply({});
    home.write(QStringLiteral("plain/lms"), "not a program");
    QDir(home.path()).mkpath(QStringLiteral("plain/brew"));
    ScopedEnvironment environment;
    environment.set(QStringLiteral("PATH"), home.filePath(QStringLiteral("plain")) + QLatin1Char(':') + tools.path()
                                                + QStringLiteral(":relative:/usr/bin:/bin"));
    for (const QString &shell : {home.filePath(QStringLiteral("missing/zsh")), QStringLiteral("/bin/true")}) {
        SCOPED_TRACE(shell.toStdString());
        platform::LoginShellPath::forget();
        ToolPaths::setOverride(Tool::Zsh, shell);
        EXPECT_EQ(InstallerEngine::commandPath(QStringLiteral("gh")), tools.path() + QStringLiteral("/gh"));
        EXPECT_FALSE(engine.hasCommand(QStringLiteral("lms")));
        EXPECT_FALSE(engine.hasCommand(QStringLiteral("brew")));
        EXPECT_TRUE(engine.hasCommand(QStringLiteral("sh")));
    }
    platform::LoginShellPath::forget();
}
