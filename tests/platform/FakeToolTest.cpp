// The fake-tool mechanism every runner test relies on, run through the real ChildProcess.
#include "platform/ChildProcess.h"
#include "platform/ToolPaths.h"
#include "support/FakeTool.h"
#include "support/FakeToolFolder.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using platform::ChildProcess;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// What one call of run() gave. Chunk times and `elapsed` count from the same instant, just before
// the start, so a test may subtract one from the other to see how long the tool went on after a
// piece of output.
struct Outcome
{
    ChildProcess::Collected collected;
    std::chrono::milliseconds elapsed{0};
    QList<QPair<std::chrono::milliseconds, QByteArray>> chunks; // arrival time and bytes
};

// An unset field is passed on unset. For `input`, unset and empty differ: unset gives the tool the
// null device, while an empty array still opens a pipe and closes it at once.
struct RunOptions
{
    std::optional<QByteArray> input;
    std::optional<std::chrono::milliseconds> timeout;
    std::optional<platform::Environment> environment;
    QString workingDirectory;
};

// Runs the program to its end, blocking the caller. Failed steps are reported with EXPECT, as
// ASSERT cannot be used in a function that returns a value, so the caller goes on with whatever
// was collected.
Outcome run(const QString &program, const QStringList &arguments, const RunOptions &options = {})
{
    Outcome outcome;
    ChildProcess child;
    QString error;
    const auto started = Clock::now();
    EXPECT_TRUE(child.start({program, arguments, options.environment, options.workingDirectory,
                             options.input ? ChildProcess::Input::Pipe : ChildProcess::Input::Null},
                            &error))
        << error.toStdString();
    // The input is closed before collecting starts: a tool that reads to the end of its input
    // would otherwise wait for more and never exit.
    if (options.input) {
        EXPECT_TRUE(child.writeInput(*options.input, &error)) << error.toStdString();
        EXPECT_TRUE(child.closeInput(&error)) << error.toStdString();
    }
    auto since = [started] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started); };
    // The callback writes into the local `outcome` by reference, so it may run only while
    // collect() does.
    outcome.collected = child.collect({options.timeout, [&](const QByteArray &chunk) { outcome.chunks.append({since(), chunk}); }});
    outcome.elapsed = since();
    return outcome;
}

// A file that cannot be opened fails the test and gives an empty array.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace

TEST(FakeTool, RecordsArgumentsWorkingDirectoryAndTheListedVariables)
{
    FakeToolFolder folder;
    FakeTool &tool = folder.tool(QStringLiteral("openclaw"));
    // Three states to tell apart: set to a value, set but empty, and not set at all. The last must
    // be missing from the record, not stored as an empty string.
    tool.recordEnvironment({QStringLiteral("QUILLMERE_FAKE_SET"), QStringLiteral("QUILLMERE_FAKE_EMPTY"),
                            QStringLiteral("QUILLMERE_FAKE_UNSET")})
        .reply({.output = "done\n"});
    // Each argument is one that careless shell quoting would drop, split or change: an empty one,
    // one with a space, non-ASCII letters, and quotes with a dollar sign.
    const QStringList arguments{QStringLiteral("config"), QString(), QStringLiteral("two words"),
                                QStringLiteral("caf\u00e9 \u2603"), QStringLiteral("--token=a'b\"c$d")};

    const Outcome first = run(tool.path(), arguments,
                          {.environment = platform::Environment{{QStringLiteral("QUILLMERE_FAKE_SET"),
                                                                 QStringLiteral("a b=c")},
                                                                {QStringLiteral("QUILLMERE_FAKE_EMPTY"), QString()}},
                           .workingDirectory = folder.path()});
    const Outcome second = run(tool.path(), {});

    EXPECT_EQ(first.collected.exitStatus, 0);
    EXPECT_EQ(first.collected.output, "done\n");
    const QList<FakeCall> calls = tool.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].arguments, arguments);
    EXPECT_EQ(calls[0].environment, (platform::Environment{{QStringLiteral("QUILLMERE_FAKE_SET"), QStringLiteral("a b=c")},
                                                           {QStringLiteral("QUILLMERE_FAKE_EMPTY"), QString()}}));
    // The working directory is compared in its canonical form because a temporary folder may be
    // reached through a symbolic link, as /tmp is on macOS.
    EXPECT_EQ(calls[0].workingDirectory, QFileInfo(folder.path()).canonicalFilePath());
    EXPECT_FALSE(calls[0].input.has_value());
    EXPECT_GT(calls[0].pid, 0);
    EXPECT_EQ(calls[0].grandchildPid, 0);
    EXPECT_TRUE(calls[1].arguments.isEmpty());
    EXPECT_EQ(second.collected.output, "done\n");
}

TEST(FakeTool, WritesReplyBytesExactlyAndExitsWithTheScenarioCode)
{
    FakeToolFolder folder;
    FakeTool &tool = folder.tool(QStringLiteral("lms"));
    // The length is given because the text holds a zero byte: built from the literal alone, the
    // array would stop after 5 of its 10 bytes.
    tool.reply({.output = fixture(QStringLiteral("fake-tool/invalid-utf8.bin")),
                .errors = QByteArray("warn\xff\0ing\n", 10),
                .exitCode = 7});

    const Outcome result = run(tool.path(), {QStringLiteral("ls")});

    EXPECT_EQ(result.collected.exitStatus, 7);
    EXPECT_EQ(result.collected.output, fileBytes(fixturePath(QStringLiteral("fake-tool/invalid-utf8.bin"))));
    EXPECT_EQ(result.collected.errors, QByteArray("warn\xff\0ing\n", 10));
}

TEST(FakeTool, ChoosesTheReplyByArgumentsAndByCallNumber)
{
    FakeToolFolder folder;
    FakeTool &tool = folder.tool(QStringLiteral("openclaw"));
    // The cases below pin down the matching. An exact rule needs the whole argument list, so
    // `gateway --version` misses it. Otherwise the arguments may stand among others, but each must
    // match whole and in order: `statusx` and `status gateway` both miss. Call 2 fits the
    // catch-all too, yet gets the rule for its number.
    tool.reply({.arguments = {QStringLiteral("--version")}, .exactly = true},
               {.output = fixture(QStringLiteral("fake-tool/version.txt"))})
        .reply({.arguments = {QStringLiteral("gateway"), QStringLiteral("status")}},
               {.output = fixture(QStringLiteral("fake-tool/status.json"))})
        .reply({.call = 2}, {.errors = "busy, try again\n", .exitCode = 1})
        .reply({.output = "fallback\n"});

    struct Case
    {
        QStringList arguments;
        QByteArray output;
        int exitStatus;
    };
    const QByteArray version = fileBytes(fixturePath(QStringLiteral("fake-tool/version.txt")));
    const QByteArray status = fileBytes(fixturePath(QStringLiteral("fake-tool/status.json")));
    // In order: the call number counts every call.
    const QList<Case> cases{
        {{QStringLiteral("doctor")}, "fallback\n", 0},
        {{QStringLiteral("doctor")}, "", 1}, // the second call fails, whatever its arguments
        {{QStringLiteral("doctor")}, "fallback\n", 0},
        {{QStringLiteral("--version")}, version, 0},
        {{QStringLiteral("gateway"), QStringLiteral("--version")}, "fallback\n", 0},
        {{QStringLiteral("--profile"), QStringLiteral("work"), QStringLiteral("gateway"), QStringLiteral("status"),
          QStringLiteral("--json")},
         status,
         0},
        {{QStringLiteral("gateway"), QStringLiteral("statusx")}, "fallback\n", 0},
        {{QStringLiteral("status"), QStringLiteral("gateway")}, "fallback\n", 0},
    };
    // The runs must stay in sequence, since each takes the next call number. Index 1 is call 2,
    // the one that fails.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Outcome result = run(tool.path(), cases[i].arguments);
        EXPECT_EQ(result.collected.output, cases[i].output) << "call " << i + 1;
        EXPECT_EQ(result.collected.exitStatus, cases[i].exitStatus) << "call " << i + 1;
    }
    EXPECT_EQ(tool.calls().size(), cases.size());
}

TEST(FakeTool, WithoutAReplyFailsLoudlyAndStillRecordsTheCall)
{
    FakeToolFolder folder;
    FakeTool &tool = folder.tool(QStringLiteral("gh"));
    tool.reply({.arguments = {QStringLiteral("auth")}}, {.output = "ok\n"});

    const Outcome result = run(tool.path(), {QStringLiteral("repo"), QStringLiteral("list")});

    // The fake exits with 99 when no rule fits, which keeps a forgotten reply apart from the codes
    // the scenarios here ask for.
    EXPECT_EQ(result.collected.exitStatus, 99);
    EXPECT_TRUE(result.collected.errors.contains("no reply for call 1 with arguments: repo list"))
        << result.collected.errors.toStdString();
    ASSERT_EQ(tool.calls().size(), 1);
    EXPECT_EQ(tool.calls()[0].arguments, (QStringList{QStringLiteral("repo"), QStringLiteral("list")}));
}

TEST(FakeTool, RecordsStandardInputOnlyWhenToldToReadIt)
{
    FakeToolFolder folder;
    FakeTool &reader = folder.tool(QStringLiteral("reader"));
    reader.readInput().reply({.output = "read\n"});
    FakeTool &other = folder.tool(QStringLiteral("other"));
    other.reply({});
    // 14 bytes with a zero and an invalid UTF-8 byte, then 200000 more: together above the 64 KiB
    // a Linux pipe holds by default, so a fake that read only once would record too little.
    const QByteArray input = QByteArray("secret\0\xff line\n", 14) + QByteArray(200000, 'x');

    const Outcome result = run(reader.path(), {}, {.input = input});
    run(other.path(), {});

    EXPECT_EQ(result.collected.output, "read\n");
    ASSERT_EQ(reader.calls().size(), 1);
    EXPECT_EQ(reader.calls()[0].input, std::optional<QByteArray>(input));
    ASSERT_EQ(other.calls().size(), 1);
    EXPECT_FALSE(other.calls()[0].input.has_value());
}

TEST(FakeTool, WaitsBeforeExitingAndEndsOnTermDuringTheWait)
{
    FakeToolFolder folder;
    FakeTool &tool = folder.tool(QStringLiteral("slow"));
    tool.reply({.output = "early\n", .exitCode = 4, .delay = 1500ms});

    const Outcome whole = run(tool.path(), {});
    EXPECT_EQ(whole.collected.exitStatus, 4);
    // Only lower bounds are checked on this run, because a busy machine can make it longer but not
    // shorter.
    EXPECT_GE(whole.elapsed, 1500ms);
    ASSERT_FALSE(whole.chunks.isEmpty());
    // Had the output come after the wait, this difference would be near zero. The 500ms below the
    // delay allow for a chunk that is delivered late.
    EXPECT_GE(whole.elapsed - whole.chunks[0].first, 1000ms) << "the output comes before the wait";

    // A delay long enough that its end cannot be mistaken for the limit's, however busy the machine.
    tool.reply({.output = "early\n", .exitCode = 4, .delay = 60s});
    const Outcome cut = run(tool.path(), {}, {.timeout = 200ms});
    EXPECT_TRUE(cut.collected.timedOut);
    // 143, the shell's way of reporting an end by SIGTERM. A 4 would mean the fake finished its
    // wait, and 137 that it had to be killed.
    EXPECT_EQ(cut.collected.exitStatus, 128 + SIGTERM);
    EXPECT_LT(cut.elapsed, 30s);
}

TEST(FakeTool, IgnoresTermWhenTold)
{
    FakeToolFolder folder;
    FakeTool &tool = folder.tool(QStringLiteral("stubborn"));
    tool.reply({.delay = 60s, .ignoreTerm = true});

    // The child is driven directly because run() returns only after the exit, and this test has to
    // signal in between.
    ChildProcess child;
    ASSERT_TRUE(child.start({tool.path()}));
    // The call record (its pid file) is written after the fake has set SIGTERM aside.
    const auto until = Clock::now() + 5s;
    // A call can be listed before its pid is known, so both are awaited. A signal sent earlier
    // could end the fake before it ignores SIGTERM.
    while ((tool.calls().isEmpty() || tool.calls()[0].pid == 0) && Clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(tool.calls().size(), 1);

    child.signalGroup(SIGTERM);
    // Without this pause isRunning() could be true merely because the signal had not taken effect
    // yet.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(child.isRunning());
    // SIGKILL cannot be ignored, so the test need not sit out the 60s delay.
    child.signalGroup(SIGKILL);
    EXPECT_EQ(child.waitForExit(), 128 + SIGKILL);
}

TEST(FakeTool, LeavesAGrandchildThatHoldsTheOutputOpen)
{
    FakeToolFolder folder;
    FakeTool &tool = folder.tool(QStringLiteral("daemonizing"));
    tool.reply({.output = "started\n", .grandchildHolds = 2500ms});

    // A reader that waits for the end of the stream waits for the grandchild.
    const Outcome throughPipe = run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" | wc -c"), tool.path()});
    // `started` and its newline make 8 bytes. The shell takes the tool's path as `$0`, and the
    // count is trimmed because some versions of wc pad it.
    EXPECT_EQ(throughPipe.collected.output.trimmed(), "8");
    EXPECT_GE(throughPipe.elapsed, 2400ms);

    // The runner does not, however long the grandchild holds the streams.
    tool.reply({.output = "started\n", .grandchildHolds = 60s});
    const Outcome direct = run(tool.path(), {});
    EXPECT_EQ(direct.collected.output, "started\n");
    EXPECT_EQ(direct.collected.exitStatus, 0);
    // No timeout was given, so ending well before the 60s shows that collecting stopped with the
    // fake itself and not with the end of the stream.
    EXPECT_LT(direct.elapsed, 30s);

    const QList<FakeCall> calls = tool.calls();
    ASSERT_EQ(calls.size(), 2);
    // This must stop the test on zero: kill() with pid 0 signals the caller's whole process group,
    // so the SIGKILL below would hit the test itself.
    ASSERT_GT(calls[1].grandchildPid, 0);
    // Signal 0 delivers nothing and only asks whether the process exists.
    EXPECT_EQ(::kill(pid_t(calls[1].grandchildPid), 0), 0) << "the grandchild outlives the fake";
    ::kill(pid_t(calls[1].grandchildPid), SIGKILL);
}

TEST(FakeTool, StreamsLinesWithPausesBetweenThem)
{
    FakeToolFolder folder;
    FakeTool &tool = folder.tool(QStringLiteral("streaming"));
    tool.reply({.output = fixture(QStringLiteral("fake-tool/three-lines.txt")), .linePause = 250ms});

    const Outcome result = run(tool.path(), {});

    EXPECT_EQ(result.collected.output, "one\ntwo\nthree\n");
    ASSERT_EQ(result.chunks.size(), 3);
    EXPECT_EQ(result.chunks[0].second, "one\n");
    EXPECT_EQ(result.chunks[1].second, "two\n");
    EXPECT_EQ(result.chunks[2].second, "three\n");
    // 100ms less than the pause, since a first line that arrives late shortens the gap to the
    // next.
    EXPECT_GE(result.chunks[1].first - result.chunks[0].first, 150ms);
    EXPECT_GE(result.chunks[2].first - result.chunks[1].first, 150ms);
}

TEST(FakeToolFolder, PutsItsFakesFirstOnThePathOfTheLoginShell)
{
    // A login zsh reads start files from the home folder, which could change PATH or print text of
    // their own.
    TemporaryHome home;
    const QByteArray previousPath = qgetenv("PATH");
    {
        // The space in the folder's name checks that the path survives unquoted use. The inner
        // scope ends the folder's life before PATH is compared again.
        FakeToolFolder folder(QStringLiteral("fake bin"));
        folder.tool(QStringLiteral("openclaw")).reply({.output = fixture(QStringLiteral("fake-tool/version.txt"))});
        folder.putFirstOnPath();

        const Outcome result = run(QStringLiteral("/bin/zsh"),
                               {QStringLiteral("-lc"), QStringLiteral("command -v openclaw; openclaw --version")});

        EXPECT_EQ(result.collected.exitStatus, 0) << result.collected.errors.toStdString();
        // Two outputs in a row: the path that `command -v` found, then what the fake printed when
        // called by its bare name.
        EXPECT_EQ(result.collected.output, folder.path().toUtf8() + "/openclaw\n"
                                            + fileBytes(fixturePath(QStringLiteral("fake-tool/version.txt"))));
    }
    EXPECT_EQ(qgetenv("PATH"), previousPath);
}

TEST(FakeToolFolder, StandsInForSystemToolsUntilItGoesAway)
{
    {
        FakeToolFolder folder;
        FakeTool &lsof = folder.standIn(platform::Tool::Lsof, QStringLiteral("lsof"));
        lsof.reply({.output = "p123\n"});

        EXPECT_EQ(platform::ToolPaths::path(platform::Tool::Lsof), lsof.path());
        const Outcome result = run(platform::ToolPaths::path(platform::Tool::Lsof), {QStringLiteral("-t")});
        EXPECT_EQ(result.collected.output, "p123\n");
    }
    // The folder is gone here, so the lookup must give the system's own path again. It is compared
    // with systemPath() because that place can differ between machines.
    EXPECT_EQ(platform::ToolPaths::path(platform::Tool::Lsof), platform::ToolPaths::systemPath(platform::Tool::Lsof));
}
