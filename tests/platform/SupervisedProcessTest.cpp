// A process Quillmere looks after without a service manager: detached, logged, found again through
// its pid file only while /proc vouches for it, and stopped with everything it started.
#include "platform/SupervisedProcess.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/ToolPaths.h"
#include "support/ProcessTable.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

using platform::SupervisedProcess;
using namespace std::chrono_literals;

namespace {

// A "gateway" that renames itself as Node does and leaves a grandchild holding its output.
QString writeRenamingGateway(const TemporaryHome &home)
{
    // The shell puts one sleep in the background and then execs Perl, so Perl keeps the pid that
    // was started while the sleep stays in its group with the inherited output. Assigning `$0`
    // changes what /proc shows as the command line. `$| = 1` flushes each print: without it
    // "listening" would sit in Perl's buffer through the 300 s sleep and never reach the log.
    home.write(QStringLiteral("bin/gateway"), QStringLiteral(R"(#!/bin/sh
echo "gateway starting: $*"
sleep 300 &
exec %1 -e '$0 = "openclaw-gateway"; $| = 1; print "listening\n"; sleep 300'
)")
                                                  .arg(platform::ToolPaths::path(platform::Tool::Perl))
                                                  .toUtf8());
    const QString path = home.filePath(QStringLiteral("bin/gateway"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Polls every 20 ms, so the predicate must bear being called many times. The check after the
// deadline catches a condition that came true during the last sleep, and means that even a zero
// limit tests once.
template <typename Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit = 60s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return predicate();
}

TEST(SupervisedProcess, StartsDetachedLogsAndStopsTheWholeGroup)
{
    TemporaryHome home;
    const QString gateway = writeRenamingGateway(home);
    const QString log = home.filePath(QStringLiteral("state/logs/gateway.log"));
    const QString pidFile = home.filePath(QStringLiteral("state/gateway.pid"));

    QString error;
    const auto record = SupervisedProcess::start(gateway, {QStringLiteral("run"), QStringLiteral("--port"),
                                                           QStringLiteral("1")},
                                                 platform::currentEnvironment(), home.path(), log, &error);
    ASSERT_TRUE(record) << error.toStdString();
    ASSERT_TRUE(SupervisedProcess::writeRecord(pidFile, *record, &error)) << error.toStdString();
    EXPECT_EQ(platform::FileSystem::linkStatus(pidFile)->mode, mode_t(0600));
    EXPECT_EQ(platform::FileSystem::linkStatus(log)->mode, mode_t(0600));
    // The record must survive the round trip through the file whole, since `running` below is
    // compared with this same value.
    EXPECT_EQ(SupervisedProcess::readRecord(pidFile), record);

    // Its own session and group, so that it outlives whoever started it.
    EXPECT_EQ(::getsid(record->pid), record->pid);
    // Two members, not three: exec replaced the shell with Perl instead of adding a process.
    // Polled, because `start` may return before the script has forked its sleep.
    ASSERT_TRUE(eventually([&] { return process_table::groupMembers(record->pid).size() == 2; }))
        << "the gateway and the grandchild holding its output";
    // A read that yields nothing counts as an empty log, so the poll goes on instead of failing.
    ASSERT_TRUE(eventually([&] {
        return platform::FileSystem::readRegularFile(log, 4096).value_or(QByteArray()).contains("listening");
    }));
    EXPECT_TRUE(platform::FileSystem::readRegularFile(log, 4096)->startsWith("gateway starting: run --port 1\n"));

    // Renamed as Node renames itself: still trusted.
    EXPECT_EQ(SupervisedProcess::running(pidFile, QStringLiteral("openclaw")), record);

    const auto began = std::chrono::steady_clock::now();
    // A stop that waited out its grace would take the whole 30 s.
    EXPECT_TRUE(SupervisedProcess::stop(*record, 30s));
    // Both sleeps last 300 s, so an end within 20 s can come neither from them running out nor
    // from the 30 s grace expiring.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 20s) << "TERM ends the group; nothing waits for the output";
    EXPECT_TRUE(process_table::groupMembers(record->pid).isEmpty());
    // `stop` is given only the record, not the file's path, so it is this lookup that finds the
    // process gone and removes the file. The check for the file has to come after it.
    EXPECT_EQ(SupervisedProcess::running(pidFile, QStringLiteral("openclaw")), std::nullopt);
    EXPECT_FALSE(QFile::exists(pidFile)) << "a stale pid file is removed";
}

TEST(SupervisedProcess, TrustsAPidFileOnlyWhileProcShowsTheSameProcess)
{
    TemporaryHome root;
    const SupervisedProcess::Record record{4242, 777,
                                           {QStringLiteral("/opt/node"), QStringLiteral("/opt/openclaw.mjs"),
                                            QStringLiteral("gateway"), QStringLiteral("run")}};
    // The layout of /proc/<pid>/cmdline: each argument ends in a NUL. The literal macro keeps the
    // embedded NULs, where a plain `const char *` conversion would stop after "/opt/node".
    const QByteArray argv = QByteArrayLiteral("/opt/node\0/opt/openclaw.mjs\0gateway\0run\0");
    // Only the state (field 3) and the start time (field 22) vary; the fields between are filled
    // in so that the start time stands at its real position.
    auto stat = [](char state, int start) {
        return QStringLiteral("4242 (node) %1 1 4242 4242 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 %2 0 0\n")
            .arg(QLatin1Char(state))
            .arg(start)
            .toUtf8();
    };
    struct Case
    {
        const char *name;
        QByteArray stat;
        QByteArray cmdline;
        bool trusted;
    };
    // Trust needs both the recorded start time and a fitting command: 900 against 777 fails even
    // with the same arguments, and a matching 777 fails with sleep's. "openclaw-gateway" passes
    // where "openclawish" does not. The explicit length 12 is 8 letters plus 4 NULs. The sleep
    // literal is split because `\0100` would be read as the octal escape `\010` followed by "0".
    const QList<Case> cases = {
        {"same process", stat('S', 777), argv, true},
        {"renamed by Node", stat('S', 777), QByteArray("openclaw\0\0\0\0", 12), true},
        {"renamed with a suffix", stat('R', 777), QByteArrayLiteral("openclaw-gateway\0"), true},
        {"gone", {}, {}, false},
        {"pid reused by another command", stat('S', 777), QByteArrayLiteral("/usr/bin/sleep\0" "100\0"), false},
        {"pid reused later", stat('S', 900), argv, false},
        {"a name that only begins alike", stat('S', 777), QByteArrayLiteral("openclawish\0"), false},
        {"a zombie", stat('Z', 777), {}, false},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty tree; otherwise "gone", which writes nothing, would find
        // the files of the case before it.
        QDir(root.filePath(QStringLiteral("proc"))).removeRecursively();
        if (!c.stat.isEmpty()) {
            root.write(QStringLiteral("proc/4242/stat"), c.stat);
            root.write(QStringLiteral("proc/4242/cmdline"), c.cmdline);
        }
        EXPECT_EQ(SupervisedProcess::isTrusted(record, QStringLiteral("openclaw"), root.filePath(QStringLiteral("proc"))),
                  c.trusted)
            << c.name;
    }
}

TEST(SupervisedProcess, NeverSignalsAProcessThatReusedTheRecordedPid)
{
    TemporaryHome home;
    // A live process of someone else's, under the pid a stale file names.
    platform::ChildProcess bystander;
    ASSERT_TRUE(bystander.start({QStringLiteral("/bin/sleep"), {QStringLiteral("30")}}));
    // The record gets the bystander's real pid and real start time, so the command line alone is
    // left to tell the two apart.
    const auto startTime = process_table::startTime(bystander.pid());
    ASSERT_TRUE(startTime);

    const QString pidFile = home.filePath(QStringLiteral("gateway.pid"));
    ASSERT_TRUE(SupervisedProcess::writeRecord(
        pidFile, {bystander.pid(), *startTime, {QStringLiteral("/opt/node"), QStringLiteral("gateway")}}));
    EXPECT_EQ(SupervisedProcess::running(pidFile, QStringLiteral("openclaw")), std::nullopt);
    EXPECT_FALSE(QFile::exists(pidFile));
    EXPECT_TRUE(bystander.isRunning());

    // Files that name no process, or this one, are no record at all.
    for (const QByteArray &bad : {QByteArray("4242\n"), QByteArray(R"({"pid":1,"startTime":1,"commandLine":["x"]})"),
                                  QByteArray(R"({"pid":"12","startTime":1,"commandLine":["x"]})")}) {
        // The first is a bare number, not an object; the second is well formed but names pid 1,
        // which negated for a group signal would be `kill(-1)`, reaching every process the user
        // may signal; the third holds its pid as a string.
        home.write(QStringLiteral("gateway.pid"), bad);
        EXPECT_EQ(SupervisedProcess::readRecord(pidFile), std::nullopt) << bad.constData();
    }
}

} // namespace
