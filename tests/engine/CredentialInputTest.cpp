/*
 * Runs InstallerEngine's runOpenClawWithInput against a scripted `openclaw` and checks both ends:
 * what the child received and what the caller gets back. Most tests build a FakeOpenClaw, script
 * its replies, make the call, then compare the ShellResult and the calls the fake recorded.
 * Replies have to be scripted first because the child runs within the call. The exit codes tell
 * the outcomes apart: the child's own status, 124 for a time limit, 78 when the profile cannot be
 * selected, and 1 with the system's error text when starting or writing fails.
 */
#include "engine/InstallerEngine.h"
#include "platform/SearchPath.h"
#include "platform/ToolPaths.h"
#include "support/FakeTool.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Tests search the arguments and the output for this text, so no scripted reply may contain it.
const QString secret = QStringLiteral("sk-or-v1-0123456789abcdef0123456789abcdef");
const QStringList pasteArguments = {QStringLiteral("models"), QStringLiteral("auth"), QStringLiteral("paste-api-key"),
                                    QStringLiteral("--provider"), QStringLiteral("openrouter")};

// Without a gateway service the tool is found on PATH, where npm's user prefix puts it.
struct FakeOpenClaw
{
    // Must stay above `tool`: members are initialised in the order declared, and the tool's folder
    // is derived from this path.
    TemporaryHome home;
    FakeTool tool{home.filePath(QStringLiteral(".npm-global/bin")), QStringLiteral("openclaw")};
};

struct Timed
{
    ShellResult result;
    std::chrono::milliseconds elapsed;
};

// Times the whole call, including the child's start and any wait for it to die. The steady clock
// keeps changes to the system time out of the result.
Timed runTimed(const QString &input, int timeoutSeconds, int startSeconds = InstallerEngine::credentialToolStartSeconds)
{
    const auto started = Clock::now();
    const ShellResult result = InstallerEngine().runOpenClawWithInput(pasteArguments, input, timeoutSeconds, startSeconds);
    return {result, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started)};
}

bool processIsGone(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means there is
    // none, whereas EPERM would mean it exists but belongs to someone else. A dead child that was
    // not yet waited for still counts as existing.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

TEST(CredentialInput, FeedsTheSecretAsOneLineOnStandardInputAndNowhereElse)
{
    FakeOpenClaw fake;
    fake.tool.readInput().recordEnvironment({QStringLiteral("PATH")});
    fake.tool.reply({.output = "Saved the key for openrouter.\n", .errors = "warming up\n", .exitCode = 0});
    // Read before the run, since the PATH expected in the child is worked out from this value and
    // the temporary home.
    const QString previousPath = qEnvironmentVariable("PATH");

    const ShellResult result = InstallerEngine().runOpenClawWithInput(pasteArguments, secret, 120);

    // Errors merged with the output, untrimmed.
    EXPECT_EQ(result, (ShellResult{0, QStringLiteral("warming up\nSaved the key for openrouter.\n")}));
    const QList<FakeCall> calls = fake.tool.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, pasteArguments);
    // The secret has no line end of its own, so the newline comes from the engine. Comparing the
    // whole input also rules out a second line or a lost byte.
    EXPECT_EQ(calls[0].input, secret.toUtf8() + '\n');
    EXPECT_EQ(calls[0].environment.value(QStringLiteral("PATH")),
              platform::SearchPath::value(fake.home.path(), previousPath));
    for (const QString &argument : calls[0].arguments)
        EXPECT_FALSE(argument.contains(secret));
    EXPECT_FALSE(result.output.contains(secret));
}

TEST(CredentialInput, ReturnsTheChildsOwnStatusAndDecodesInvalidTextWithReplacements)
{
    FakeOpenClaw fake;
    // 3 is none of the codes expected from the engine itself in these tests (1, 78, 124), so
    // seeing it shows that the child's status was passed through.
    fake.tool.reply({.output = fixture(QStringLiteral("fake-tool/invalid-utf8.bin")), .exitCode = 3});

    const ShellResult result = InstallerEngine().runOpenClawWithInput(pasteArguments, secret, 120);

    EXPECT_EQ(result.exitCode, 3);
    // Nothing is dropped: the readable parts stay, the broken bytes show as replacement characters.
    EXPECT_TRUE(result.output.startsWith(QStringLiteral("ok \uFFFD"))) << result.output.toStdString();
    // Readable text after an earlier broken byte shows that decoding carries on past the first
    // error.
    EXPECT_TRUE(result.output.contains(QStringLiteral("caf\u00e9 \uFFFD")));
}

TEST(CredentialInput, ALimitOfZeroMeansOneSecondAndSilenceGivesExactlyTheSentence)
{
    FakeOpenClaw fake;
    fake.tool.readInput();
    fake.tool.reply({.delay = 30s});

    const Timed run = runTimed(secret, 0);

    // The call passed 0, yet the sentence names 1: the limit is raised before it is used and
    // reported.
    EXPECT_EQ(run.result, (ShellResult{124, QStringLiteral("OpenClaw credential input timed out after 1 seconds. "
                                                           "The process was stopped; no success was assumed.")}));
    // A limit of 0 taken literally would stop the child at once. The bound sits 100 ms below the
    // full second to allow for timer slack.
    EXPECT_GE(run.elapsed, 900ms);
    EXPECT_LT(run.elapsed, 15000ms) << "rather than the half minute the child waits";
}

TEST(CredentialInput, AChildIgnoringTermIsKilledTwoSecondsLaterAndItsOutputComesFirst)
{
    FakeOpenClaw fake;
    fake.tool.readInput();
    fake.tool.reply({.output = "Paste the key:", .delay = 30s, .ignoreTerm = true});

    const Timed run = runTimed(secret, 1);

    // The scripted output has no line end, so the break before the sentence is added by the
    // engine.
    EXPECT_EQ(run.result, (ShellResult{124, QStringLiteral("Paste the key:\nOpenClaw credential input timed out after 1 "
                                                           "seconds. The process was stopped; no success was assumed.")}));
    // One second of limit plus two between the polite stop and the kill make 3000 ms, less 100 ms
    // of slack. A child killed without that grace would finish near 1000 ms.
    EXPECT_GE(run.elapsed, 2900ms);
    EXPECT_LT(run.elapsed, 15000ms) << "rather than the half minute the child waits";
    const QList<FakeCall> calls = fake.tool.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].input, secret.toUtf8() + '\n');
    // Checked straight after the call returns, so the child has to be gone by then and not merely
    // signalled.
    EXPECT_TRUE(processIsGone(calls[0].pid));
}

// The tool prints nothing before it ends: its start is over when it has taken the key. A slow
// start is not work that stopped answering, and a start that never gets there says so.
TEST(CredentialInput, TheLimitCountsFromWhenTheToolTakesTheKeyAndAStartThatNeverTakesItSaysSo)
{
    FakeOpenClaw fake;
    fake.tool.readInput();
    fake.tool.reply({.call = 1}, {.output = "Saved.\n", .startDelay = 4s});
    fake.tool.reply({.call = 2}, {.startDelay = 30s});

    // The start takes 4 seconds, twice the limit of 2 but well within the 60 allowed for starting.
    // Success is possible only if the two limits are counted separately.
    const Timed slow = runTimed(secret, 2, 60);
    EXPECT_EQ(slow.result, (ShellResult{0, QStringLiteral("Saved.\n")}));

    // Now the start limit is the short one: 1 second against a start of 30. The sentence names
    // that limit and can state that no key was written, which the other timeout does not claim.
    const Timed never = runTimed(secret, 60, 1);
    EXPECT_EQ(never.result, (ShellResult{124, QStringLiteral("OpenClaw credential input did not start within 1 seconds. "
                                                             "The process was stopped; no key was written.")}));
    EXPECT_LT(never.elapsed, 15000ms) << "rather than the half minute the start takes";
    const QList<FakeCall> calls = fake.tool.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].input, secret.toUtf8() + '\n');
    EXPECT_TRUE(processIsGone(calls[1].pid));
}

TEST(CredentialInput, AChildThatStopsReadingGivesOneAndTheReasonNotItsOwnStatus)
{
    FakeOpenClaw fake;
    // The fake never reads its input and exits at once with success; an input larger than the pipe
    // holds cannot all be written.
    fake.tool.reply({.output = "Saved.\n", .exitCode = 0});

    // 1 << 20 is 1,048,576 characters of one byte each, far above the 64 KiB a Linux pipe holds by
    // default.
    const ShellResult result = InstallerEngine().runOpenClawWithInput(pasteArguments, QString(1 << 20, QLatin1Char('k')), 120);

    // EPIPE is what a write gets once the reader has closed its end. The child's 0 and its
    // "Saved." are both set aside, so a key delivered in part is not reported as stored. SIGPIPE
    // must not take its default action here, as that would end the test process.
    EXPECT_EQ(result, (ShellResult{1, QString::fromLocal8Bit(std::strerror(EPIPE))}));
}

TEST(CredentialInput, RefusesWithoutStartingAnythingWhenTheProfileCannotBeSelected)
{
    FakeOpenClaw fake;
    fake.tool.reply({.output = "should not run"});
    ScopedEnvironment environment;
    environment.set(QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QStringLiteral("not-a-gateway-label"));

    const ShellResult result = InstallerEngine().runOpenClawWithInput(pasteArguments, secret, 120);

    EXPECT_EQ(result.exitCode, 78);
    EXPECT_TRUE(result.output.startsWith(
        QStringLiteral("Could not select the Gateway credential store. No key was written. OPENCLAW_LAUNCHD_LABEL")))
        << result.output.toStdString();
    EXPECT_FALSE(result.output.contains(secret));
    // A started tool would have left a recorded call, so the empty list shows that the refusal
    // came before any launch.
    EXPECT_TRUE(fake.tool.calls().isEmpty());
}

TEST(CredentialInput, AChildThatCannotStartGivesOneAndTheSystemsReason)
{
    TemporaryHome home;
    // Nothing exists at this path in the new home, so the launch itself fails with ENOENT and no
    // child status exists to report.
    platform::ToolPaths::setOverride(platform::Tool::Env, home.filePath(QStringLiteral("missing/env")));
    const ShellResult result = InstallerEngine().runOpenClawWithInput(pasteArguments, secret, 120);
    // The override is set through a static function and is not tied to this test's locals. Left in
    // place, it would make later launches in the same process look for the missing file.
    platform::ToolPaths::setOverride(platform::Tool::Env, {});

    EXPECT_EQ(result, (ShellResult{1, QString::fromLocal8Bit(std::strerror(ENOENT))}));
}
