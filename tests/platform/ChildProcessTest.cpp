#include "platform/ChildProcess.h"

#include "support/ShellScriptStart.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstring>
#include <atomic>
#include <thread>
#include <vector>

using platform::ChildProcess;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

ChildProcess::Collected runShellScript(const QString &script, ChildProcess::CollectOptions collect = {},
                                       ChildProcess::Errors errors = ChildProcess::Errors::Separate)
{
    ChildProcess child;
    QString error;
    EXPECT_TRUE(child.start({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, {}, {},
                             ChildProcess::Input::Null, errors},
                            &error))
        << error.toStdString();
    return child.collect(collect);
}

struct Timed
{
    ChildProcess::Collected result;
    std::chrono::milliseconds elapsed;
};

Timed timedShellScript(const QString &script, std::optional<std::chrono::milliseconds> timeout)
{
    const auto started = Clock::now();
    Timed timed{runShellScript(script, {timeout}), {}};
    timed.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    return timed;
}

// Like timedShellScript, but the limit counts from the moment the script has made the file named by
// its $1.
Timed timedShellScriptOnceReady(const QString &script, std::chrono::milliseconds timeout)
{
    ChildProcess child;
    QString error;
    EXPECT_TRUE(startShellScriptOnceReady(child, script, ChildProcess::Errors::Separate, &error))
        << error.toStdString();
    const auto started = Clock::now();
    Timed timed{child.collect({timeout}), {}};
    timed.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    return timed;
}

// True once the process has ended (gone, or a zombie nobody has reaped yet). Waits up to `patience`.
bool processEnds(pid_t pid, std::chrono::milliseconds patience = 3s)
{
    const auto until = Clock::now() + patience;
    for (;;) {
        ChildProcess ps;
        if (!ps.start({QStringLiteral("/bin/ps"), {QStringLiteral("-o"), QStringLiteral("stat="), QStringLiteral("-p"),
                                                   QString::number(pid)}}))
            return false;
        const QByteArray state = ps.collect().output.trimmed();
        if (state.isEmpty() || state.startsWith('Z'))
            return true;
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(50ms);
    }
}

pid_t firstLineAsPid(const QByteArray &output)
{
    return pid_t(output.left(output.indexOf('\n')).toLongLong());
}

} // namespace

TEST(ChildProcess, CollectsBothStreamsAndTheExitStatus)
{
    const auto result = runShellScript(QStringLiteral("printf out; printf err >&2; exit 3"));
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.output, "out");
    EXPECT_EQ(result.errors, "err");
    EXPECT_FALSE(result.timedOut);
}

TEST(ChildProcess, MergedModeInterleavesErrorsIntoTheOutputAsWritten)
{
    const auto result = runShellScript(QStringLiteral("printf 'a '; printf 'b ' >&2; printf c"), {},
                                       ChildProcess::Errors::Merged);
    EXPECT_EQ(result.output, "a b c");
    EXPECT_TRUE(result.errors.isEmpty());
    EXPECT_EQ(result.exitStatus, 0);
}

TEST(ChildProcess, PassesEnvironmentWorkingDirectoryAndArgumentsAsGiven)
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quillmere child XXXXXX"));
    ChildProcess child;
    ASSERT_TRUE(child.start({QStringLiteral("/bin/sh"),
                             {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$ONLY\" \"${HOME-unset}\" \"$1\"; pwd"),
                              QStringLiteral("sh"), QStringLiteral("two words 'quoted' $HOME")},
                             platform::Environment{{QStringLiteral("ONLY"), QStringLiteral("caf\u00e9 = 1")}},
                             folder.path()}));
    const auto result = child.collect();
    EXPECT_EQ(ChildProcess::decode(result.output),
              QStringLiteral("caf\u00e9 = 1|unset|two words 'quoted' $HOME|")
                  + QFileInfo(folder.path()).canonicalFilePath() + QLatin1Char('\n'));
}

TEST(ChildProcess, FeedsStandardInputAndReportsAChildThatStoppedReading)
{
    ChildProcess cat;
    ASSERT_TRUE(cat.start({QStringLiteral("/bin/cat"), {}, {}, {}, ChildProcess::Input::Pipe}));
    QByteArray input;
    for (int i = 0; i < 500; ++i)
        input += "line " + QByteArray::number(i) + '\n';
    QString error;
    ASSERT_TRUE(cat.writeInput(input, &error)) << error.toStdString();
    ASSERT_TRUE(cat.closeInput(&error)) << error.toStdString();
    const auto echoed = cat.collect({10s});
    EXPECT_EQ(echoed.output, input);
    EXPECT_EQ(echoed.exitStatus, 0);

    // A child that exits without reading gives an error, not a SIGPIPE that would end this process.
    ChildProcess gone;
    ASSERT_TRUE(gone.start({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}, {}, {},
                            ChildProcess::Input::Pipe}));
    EXPECT_EQ(gone.waitForExit(), 0);
    EXPECT_FALSE(gone.writeInput("too late", &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EPIPE)));

    // Without a pipe there is nothing to feed: standard input is /dev/null.
    ChildProcess unfed;
    ASSERT_TRUE(unfed.start({QStringLiteral("/bin/cat")}));
    EXPECT_FALSE(unfed.writeInput("x"));
    const auto empty = unfed.collect({5s});
    EXPECT_TRUE(empty.output.isEmpty());
    EXPECT_FALSE(empty.timedOut);
}

TEST(ChildProcess, FeedingFinishedChildrenFromManyThreadsNeverEndsThisProcess)
{
    // Every write meets a closed pipe. Should SIGPIPE ever reach this process with its default
    // action, the whole test program ends here.
    std::vector<std::thread> feeders;
    std::atomic<int> refused = 0;
    for (int t = 0; t < 4; ++t) {
        feeders.emplace_back([&refused] {
            ChildProcess child;
            if (!child.start({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}, {}, {},
                              ChildProcess::Input::Pipe}))
                return;
            child.waitForExit();
            for (int i = 0; i < 100000; ++i)
                refused += child.writeInput("x") ? 0 : 1;
        });
    }
    for (std::thread &feeder : feeders)
        feeder.join();
    EXPECT_GT(refused.load(), 0);
}

TEST(ChildProcess, TimeLimitKillsAChildThatIgnoresTermAndItsWholeGroup)
{
    // Both the shell and the job it started in the background ignore SIGTERM.
    const Timed timed = timedShellScriptOnceReady(
        QStringLiteral("trap '' TERM; sleep 60 & echo $!; : >\"$1\"; wait; wait"), 300ms);

    EXPECT_TRUE(timed.result.timedOut);
    EXPECT_EQ(timed.result.exitStatus, 128 + SIGKILL);
    EXPECT_GE(timed.elapsed, 2200ms) << "SIGKILL follows SIGTERM after the grace period";
    EXPECT_LT(timed.elapsed, 30s) << "rather than the minute the job would sleep";
    const pid_t grandchild = firstLineAsPid(timed.result.output);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(processEnds(grandchild)) << "the background job outlived the time limit";
}

// The application's quit: a command a worker waits for, with no limit of its own, ends with the job it
// started although both ignore SIGTERM, and nothing starts after it.
TEST(ChildProcess, AQuitEndsTheGroupsOfCollectedChildrenAndStartsNoMore)
{
    struct QuitUndone
    {
        ~QuitUndone() { ChildProcess::resetQuitForTesting(); }
    } undone;
    ChildProcess child;
    QString error;
    ASSERT_TRUE(startShellScriptOnceReady(child, QStringLiteral("trap '' TERM; sleep 300 & echo $!; : >\"$1\"; wait; wait"),
                                          ChildProcess::Errors::Separate, &error))
        << error.toStdString();
    std::atomic<bool> collecting = false;
    Timed timed;
    std::thread worker([&] {
        collecting = true;
        const auto started = Clock::now();
        timed.result = child.collect();
        timed.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    });
    while (!collecting)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms);
    const auto quit = Clock::now();
    ChildProcess::stopCollectedChildrenForQuit();
    worker.join();
    const auto waited = Clock::now() - quit;
    ChildProcess later;
    EXPECT_FALSE(later.start({QStringLiteral("/bin/true")}, &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ECANCELED)));
    ChildProcess::resetQuitForTesting(); // the look at the job starts ps

    EXPECT_TRUE(timed.result.endedAtQuit);
    EXPECT_FALSE(timed.result.timedOut);
    EXPECT_EQ(timed.result.exitStatus, 128 + SIGKILL) << "the shell ignores SIGTERM";
    EXPECT_LT(waited, 20s) << "rather than the five minutes the job would sleep";
    const pid_t grandchild = firstLineAsPid(timed.result.output);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(processEnds(grandchild)) << "the background job outlived the quit";
}

TEST(ChildProcess, TimeLimitEndsAChildThatKeepsWriting)
{
    // Two seconds, so that even on a loaded machine the shell has started writing before the limit.
    // A loop of the shell's own writes rather than `yes`, whose gigabytes a second would make the
    // test measure copying memory on a busy machine instead of the limit.
    const Timed timed = timedShellScript(QStringLiteral("while :; do echo y; done"), 2s);
    EXPECT_TRUE(timed.result.timedOut);
    // Ended by a signal: SIGTERM, or SIGPIPE when it writes after the pipe was closed.
    EXPECT_TRUE(timed.result.exitStatus == 128 + SIGTERM || timed.result.exitStatus == 128 + SIGPIPE)
        << timed.result.exitStatus;
    EXPECT_FALSE(timed.result.output.isEmpty());
    EXPECT_LT(timed.elapsed, 30s) << "the loop never ends by itself";
}

TEST(ChildProcess, AGrandchildHoldingThePipeNeverHangsCollect)
{
    const std::optional<std::chrono::milliseconds> limits[] = {std::nullopt, 20s};
    for (const auto &limit : limits) {
        SCOPED_TRACE(limit ? "with a time limit" : "without a time limit");
        const Timed timed = timedShellScript(QStringLiteral("sleep 60 & echo $!; echo done"), limit);

        EXPECT_FALSE(timed.result.timedOut);
        EXPECT_EQ(timed.result.exitStatus, 0);
        EXPECT_TRUE(timed.result.output.endsWith("\ndone\n")) << timed.result.output.toStdString();
        EXPECT_LT(timed.elapsed, 15s) << "rather than the limit or the grandchild's minute";
        const pid_t grandchild = firstLineAsPid(timed.result.output);
        ASSERT_GT(grandchild, 0);
        ::kill(grandchild, SIGKILL);
    }
}

TEST(ChildProcess, AChildThatExitedIsNeverTimedOutByAJobItLeftBehind)
{
    // The child exits at once; the job it started keeps writing into the pipe past the limit (which
    // comes before the runner's own cap on reading after an exit).
    const Timed timed = timedShellScript(
        QStringLiteral("(while :; do echo tick; sleep 0.05; done) & echo \"job $!\"; exit 0"), 4s);
    const QByteArray output = timed.result.output;
    const qsizetype named = output.indexOf("job ");
    ASSERT_GE(named, 0) << output.toStdString();
    const pid_t job = firstLineAsPid(output.mid(named + 4));
    ASSERT_GT(job, 0);
    EXPECT_FALSE(timed.result.timedOut);
    EXPECT_EQ(timed.result.exitStatus, 0);
    EXPECT_LT(timed.elapsed, 15s);
    // Its group was not signalled: the job it started on purpose lives on.
    EXPECT_EQ(::kill(job, 0), 0) << "the job was stopped with the group of a child that had exited";
    ::kill(job, SIGKILL);
}

TEST(ChildProcess, InputIsFedWhileTheOutputIsReadUnderTheSameLimit)
{
    // The child writes more than a pipe holds before it reads a byte, and its input is larger than
    // a pipe holds too: fed before reading, both sides would wait for each other for ever.
    const QByteArray input = QByteArray(300'000, 'i') + '\n';
    ChildProcess child;
    ASSERT_TRUE(child.start({QStringLiteral("/bin/sh"),
                             {QStringLiteral("-c"), QStringLiteral("head -c 300000 /dev/zero; wc -c")},
                             {},
                             {},
                             ChildProcess::Input::Pipe}));
    ChildProcess::CollectOptions options;
    options.timeout = 20s;
    options.input = input;
    const auto result = child.collect(options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(result.inputError.isEmpty()) << result.inputError.toStdString();
    EXPECT_EQ(result.output.size(), 300'000 + QByteArray::number(input.size()).size() + 1);
    EXPECT_EQ(result.output.mid(300'000).trimmed(), QByteArray::number(input.size()));

    // A child that never reads is still ended by the limit, and one that stops reading is a failure.
    ChildProcess stubborn;
    ASSERT_TRUE(stubborn.start({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30")}, {}, {},
                                ChildProcess::Input::Pipe}));
    options.timeout = 400ms;
    EXPECT_TRUE(stubborn.collect(options).timedOut);
    ChildProcess quitter;
    ASSERT_TRUE(quitter.start({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec 0<&-; sleep 30")},
                               {}, {}, ChildProcess::Input::Pipe}));
    options.timeout = 20s;
    const auto refused = quitter.collect(options);
    EXPECT_EQ(refused.inputError, QString::fromLocal8Bit(std::strerror(EPIPE)));
    EXPECT_FALSE(quitter.isRunning());
}

#if defined(Q_OS_LINUX)
TEST(ChildProcess, NoOtherDescriptorOfOursReachesTheChild)
{
    // Opened without close-on-exec, as a library or another thread might.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    const auto result = runShellScript(QStringLiteral("test -e /proc/self/fd/%1 && echo open || echo closed").arg(leaked));
    ::close(leaked);
    EXPECT_EQ(result.output, "closed\n");
}
#endif

TEST(ChildProcess, AChildThatClosesItsOutputButKeepsRunningTimesOut)
{
    const Timed timed =
        timedShellScriptOnceReady(QStringLiteral("printf bye; exec >&- 2>&-; : >\"$1\"; sleep 30"), 400ms);
    EXPECT_TRUE(timed.result.timedOut);
    EXPECT_EQ(timed.result.output, "bye");
    EXPECT_EQ(timed.result.exitStatus, 128 + SIGTERM);
    EXPECT_GE(timed.elapsed, 400ms);
    EXPECT_LT(timed.elapsed, 15s) << "rather than the half minute it sleeps";
}

TEST(ChildProcess, KeepsInvalidUtf8AndDecodesItWithReplacementCharacters)
{
    const auto result = runShellScript(QStringLiteral("printf 'ok \\377 caf\\303\\251 \\342\\202'"));
    EXPECT_EQ(result.output, QByteArray("ok \xff caf\xc3\xa9 \xe2\x82"));
    const QChar replacement(0xFFFD);
    // A sequence cut short may become one replacement character or one per byte; either way the
    // text around it stays and nothing vanishes.
    const QString decoded = ChildProcess::decode(result.output);
    EXPECT_TRUE(decoded.startsWith(QStringLiteral("ok \uFFFD caf\u00e9 "))) << decoded.toStdString();
    const QString tail = decoded.mid(QStringLiteral("ok \uFFFD caf\u00e9 ").size());
    EXPECT_FALSE(tail.isEmpty());
    EXPECT_EQ(tail, QString(tail.size(), replacement));

    struct Case
    {
        QByteArray bytes;
        QString text;
    };
    const QList<Case> cases{
        {"", QString()},
        {"plain", QStringLiteral("plain")},
        {"\xf0\x9f\x90\xa6 bird", QStringLiteral("\U0001F426 bird")},
        {"a\xff" "b", QStringLiteral("a") + replacement + QStringLiteral("b")},
        {"\x80\x80", QString(2, replacement)},
        {QByteArray("nul\0kept", 8), QStringLiteral("nul") + QChar(0) + QStringLiteral("kept")},
        {"\xef\xbb\xbf" "bom kept", QChar(0xFEFF) + QStringLiteral("bom kept")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChildProcess::decode(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

TEST(ChildProcess, ManySmallChunksArriveWholeAndInOrder)
{
    const QString script = QStringLiteral(
        "i=0; while [ $i -lt 3000 ]; do echo \"out $i\"; echo \"err $i\" >&2; i=$((i+1)); done");
    QByteArray expectedOutput;
    QByteArray expectedErrors;
    for (int i = 0; i < 3000; ++i) {
        expectedOutput += "out " + QByteArray::number(i) + '\n';
        expectedErrors += "err " + QByteArray::number(i) + '\n';
    }

    QByteArray streamedOutput;
    QByteArray streamedErrors;
    const auto separate = runShellScript(script, {30s, [&](const QByteArray &chunk) { streamedOutput += chunk; },
                                                  [&](const QByteArray &chunk) { streamedErrors += chunk; }});
    EXPECT_EQ(separate.output, expectedOutput);
    EXPECT_EQ(separate.errors, expectedErrors);
    EXPECT_EQ(streamedOutput, expectedOutput);
    EXPECT_EQ(streamedErrors, expectedErrors);

    const auto merged = runShellScript(script, {30s}, ChildProcess::Errors::Merged);
    QByteArray mergedOutput;
    QByteArray mergedErrors;
    for (const QByteArray &line : merged.output.split('\n')) {
        if (line.startsWith("out "))
            mergedOutput += line + '\n';
        else if (line.startsWith("err "))
            mergedErrors += line + '\n';
    }
    EXPECT_EQ(merged.output.size(), expectedOutput.size() + expectedErrors.size());
    EXPECT_EQ(mergedOutput, expectedOutput);
    EXPECT_EQ(mergedErrors, expectedErrors);
}

TEST(ChildProcess, AProgramThatCannotStartGivesTheSystemsError)
{
    QTemporaryDir folder;
    const QString notExecutable = folder.filePath(QStringLiteral("not-executable"));
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho hi\n");
    file.close();

    struct Case
    {
        QString program;
        int code;
    };
    const QList<Case> cases{
        {folder.filePath(QStringLiteral("missing")), ENOENT},
        {notExecutable, EACCES},
        {folder.path(), EACCES},
    };
    for (const Case &c : cases) {
        ChildProcess child;
        QString error;
        EXPECT_FALSE(child.start({c.program}, &error)) << c.program.toStdString();
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(c.code))) << c.program.toStdString();
        EXPECT_FALSE(child.isStarted());
        EXPECT_EQ(child.collect().exitStatus, -1);
    }
}

TEST(ChildProcess, DestroyingARunningChildEndsItsWholeGroup)
{
    QTemporaryDir folder;
    const QString pidFile = folder.filePath(QStringLiteral("pids"));
    pid_t child = 0;
    pid_t grandchild = 0;
    {
        ChildProcess process;
        ASSERT_TRUE(process.start({QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $! > \"$0\"; wait"), pidFile}}));
        child = process.pid();
        const auto until = Clock::now() + 5s;
        QFile file(pidFile);
        while (Clock::now() < until && !(file.open(QIODevice::ReadOnly) && file.size() > 0)) {
            file.close();
            std::this_thread::sleep_for(20ms);
        }
        grandchild = pid_t(file.readAll().trimmed().toLongLong());
        ASSERT_GT(grandchild, 0);
    }
    EXPECT_TRUE(processEnds(child));
    EXPECT_TRUE(processEnds(grandchild));
}

TEST(ChildProcess, AnAlarmedCommandTakesItsGroupAlongAndOneThatEndsByItselfDoesNot)
{
    // The alarm wrapper ends only the program it runs; a job that program started stays in the
    // group and, after a time limit, must not go on running. Both ways the end reaches us: the
    // program as the child itself, and a shell that waited for it.
    struct Case
    {
        const char *name;
        QString script;
        int status;
        bool jobEnds;
    };
    const QString job = QStringLiteral("sleep 30 >/dev/null 2>&1 & echo $!; ");
    const Case cases[] = {
        {"alarmed program", job + QStringLiteral("exec perl -e 'alarm 1; exec @ARGV' sleep 30"), 128 + SIGALRM, true},
        {"shell passing the alarm on", job + QStringLiteral("perl -e 'alarm 1; exec @ARGV' sleep 30; exit $?"),
         128 + SIGALRM, true},
        {"ends by itself", job + QStringLiteral("exit 3"), 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Timed timed = timedShellScript(c.script, std::nullopt);
        EXPECT_EQ(timed.result.exitStatus, c.status);
        const pid_t started = firstLineAsPid(timed.result.output);
        ASSERT_GT(started, 0) << timed.result.output.toStdString();
        if (c.jobEnds) {
            EXPECT_TRUE(processEnds(started)) << "the alarmed command's job still runs";
        } else {
            EXPECT_EQ(::kill(started, 0), 0) << "the job of a command that ended by itself was stopped";
            ::kill(started, SIGKILL);
        }
    }
}
