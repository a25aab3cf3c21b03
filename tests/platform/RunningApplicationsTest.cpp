// What the self-update asks of the system: running-application records read from /proc, the exit
// watch of a process that is not our child, the atomic exchange of two folders, and children whose
// output goes to a file or nowhere and that can be let go.
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/ProcessExitWatch.h"
#include "platform/RunningApplications.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;

// Options for a child that only sleeps. Thirty seconds outlast the checks made on it, and a child
// left behind by a failed assertion still ends by itself.
platform::ChildProcess::Options sleeping(const QString &program, const QString &seconds = QStringLiteral("30"))
{
    platform::ChildProcess::Options options;
    options.program = program;
    options.arguments = {seconds};
    options.output = platform::ChildProcess::Output::Null;
    return options;
}

#if defined(Q_OS_LINUX)
TEST(RunningApplications, ARecordNamesTheBundleItsIdentifierAndAStableLaunchDate)
{
    QTemporaryDir folder;
    const QString bundle = folder.filePath(QStringLiteral("Quillmere.app"));
    ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
    QFile info(bundle + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(R"(<?xml version="1.0"?><plist version="1.0"><dict><key>CFBundleIdentifier</key><string>app.example.Test</string></dict></plist>)");
    // Closing writes out what is still buffered, so the identifier is in the file before any
    // lookup reads it.
    info.close();
    const QString executable = bundle + QStringLiteral("/Contents/MacOS/Quillmere");
    // A copy and not a link: /proc names the file a process really runs, so a link would lead to
    // the system's program outside the bundle. The copy keeps the permissions and can therefore be
    // started.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), executable));

    platform::ChildProcess app;
    ASSERT_TRUE(app.start(sleeping(executable)));
    const std::optional<platform::RunningApplication> record = platform::RunningApplications::find(app.pid());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->bundlePath, std::optional<QString>(bundle));
    EXPECT_EQ(record->bundleIdentifier, QStringLiteral("app.example.Test"));
    ASSERT_TRUE(record->launchDate);
    // A second lookup must give exactly the same date; one worked out from the current clock each
    // time could drift between calls.
    EXPECT_EQ(platform::RunningApplications::find(app.pid())->launchDate, record->launchDate);
    EXPECT_LT(std::abs(platform::ReferenceDate::now().secondsSince(*record->launchDate)), 5.0);
    EXPECT_FALSE(record->terminated);
    EXPECT_FALSE(record->finishedLaunching); // not up long enough yet

    const QList<platform::RunningApplication> found
        = platform::RunningApplications::withBundleIdentifier(QStringLiteral("app.example.Test"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.constFirst().pid, app.pid());

    // Exited but not yet reaped: still there, and terminated.
    app.signalGroup(SIGKILL);
    // hasExited() must leave the child unreaped, since the record is expected to be there still.
    // Only waitForExit() below collects it, after which the lookup finds nothing.
    while (!app.hasExited())
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(platform::RunningApplications::find(app.pid())->terminated);
    app.waitForExit();
    EXPECT_FALSE(platform::RunningApplications::find(app.pid()));

    // A process outside any bundle still has a record, with an empty identifier.
    EXPECT_EQ(platform::RunningApplications::find(::getpid())->bundleIdentifier, QString());
}
#endif

TEST(RunningApplications, TheBundleOfAnExecutableIsFoundOnlyInTheApplicationLayout)
{
    // The test creates none of these paths, so the answer has to come from the text of the path
    // alone.
    EXPECT_EQ(platform::RunningApplications::bundleOfExecutable(QStringLiteral("/Applications/Quillmere.app/Contents/MacOS/Quillmere")),
              std::optional<QString>(QStringLiteral("/Applications/Quillmere.app")));
    EXPECT_FALSE(platform::RunningApplications::bundleOfExecutable(QStringLiteral("/usr/bin/sleep")));
    // The inner folders match, but the outer one lacks the .app ending.
    EXPECT_FALSE(platform::RunningApplications::bundleOfExecutable(QStringLiteral("/opt/Quillmere/Contents/MacOS/Quillmere")));
}

TEST(ProcessExitWatch, TellsWhenAProcessExitsEvenBeforeTheWaitBegins)
{
    platform::ChildProcess process;
    ASSERT_TRUE(process.start(sleeping(QStringLiteral("/bin/sleep"))));
    platform::ProcessExitWatch watch(process.pid());
    EXPECT_FALSE(watch.waitForExit(100ms));
    process.signalGroup(SIGTERM);
    // Gives the child time to exit before the wait starts, so the watch has to report an exit that
    // already happened. The 30 seconds below are only an upper limit.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(watch.waitForExit(30s));

    process.waitForExit();
    // The child has been reaped by now, so its pid names no process when the watch is made. With a
    // wait of zero, that must count as exited at once.
    platform::ProcessExitWatch gone(process.pid());
    EXPECT_TRUE(gone.waitForExit(0ms));
}

TEST(FileSystemExchange, TwoFoldersTradePlacesInOneStep)
{
    QTemporaryDir folder;
    const QString a = folder.filePath(QStringLiteral("a"));
    const QString b = folder.filePath(QStringLiteral("b"));
    // The folder inside a marks which of the two is which after the exchange.
    QDir().mkpath(a + QStringLiteral("/only-in-a"));
    QDir().mkpath(b);
    EXPECT_EQ(platform::FileSystem::exchange(a, b), 0);
    EXPECT_TRUE(QFileInfo::exists(b + QStringLiteral("/only-in-a")));
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/only-in-a")));
    // The result is 0 or an error number; both paths must exist, unlike with a plain rename.
    EXPECT_EQ(platform::FileSystem::exchange(a, folder.filePath(QStringLiteral("missing"))), ENOENT);
}

TEST(ChildProcessOutput, OutputCanGoToAFileOrNowhereAndAReleasedChildLivesOn)
{
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("output"));
    // The file has to be there before the start, as the later case with a path that was never
    // created shows.
    ASSERT_TRUE(platform::FileSystem::createFile(output, {}, 0600));
    platform::ChildProcess writer;
    platform::ChildProcess::Options options;
    options.program = QStringLiteral("/bin/sh");
    // Alternates between the two streams: the expected text holds only if both write on from one
    // shared position, as separate ones starting at zero would overwrite each other.
    options.arguments = {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; echo out2")};
    options.output = platform::ChildProcess::Output::File;
    options.outputFile = output;
    ASSERT_TRUE(writer.start(options));
    EXPECT_EQ(writer.waitForExit(), 0);
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "out\nerr\nout2\n");

    options.outputFile = folder.filePath(QStringLiteral("never-created"));
    platform::ChildProcess missing;
    EXPECT_FALSE(missing.start(options));

    // Kept outside the block because the child object is gone when the process is checked.
    pid_t released = 0;
    {
        platform::ChildProcess child;
        ASSERT_TRUE(child.start(sleeping(QStringLiteral("/bin/sleep"))));
        released = child.pid();
        // From here on the process is the test's own to end and reap, which the kill and waitpid
        // at the end do.
        child.release();
    }
    // Signal 0 delivers nothing and only asks whether the process exists.
    EXPECT_EQ(::kill(released, 0), 0);
    ::kill(released, SIGKILL);
    ::waitpid(released, nullptr, 0);
}

} // namespace
