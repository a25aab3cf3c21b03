// What a returning user's second start costs on the real tool: every start of Node (the tool's own
// commands, npm, `node --version`) is counted through a `node` first on the search path that notes
// its arguments and runs the real one. Each costs seconds of a processor on a busy machine, and a
// local model needs them: in its first minute the start runs at most one gateway status, no
// channel probe (the Channels screen asks for that when it is shown), one `node --version`, and at
// most eight starts in all.
#include "tour/LaunchedApplication.h"

#include "realpeer/RealPeer.h"
#include "realpeer/RealPeerTest.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr auto firstMinute = 60s;

class StartupStartsPeer : public RealPeerTest
{
protected:
    // The counting `node` in a folder of its own; the log of its starts, one line of arguments each.
    void SetUp() override
    {
        RealPeerTest::SetUp();
        ASSERT_TRUE(wrappers.isValid());
        QFile node(wrappers.filePath(QStringLiteral("node")));
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        node.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\nexec '%2' \"$@\"\n")
                       .arg(startsLog(), RealPeer::nodeBinary())
                       .toUtf8());
        node.close();
        node.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString startsLog() const { return wrappers.filePath(QStringLiteral("starts.log")); }
    QStringList starts() const
    {
        QFile log(startsLog());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    platform::Environment environment() const
    {
        platform::Environment isolated = RealPeer::isolatedEnvironment(home());
        isolated.insert(QStringLiteral("PATH"), wrappers.path() + QLatin1Char(':') + isolated.value(QStringLiteral("PATH")));
        isolated.insert(QStringLiteral("QUILLMERE_BENCH_MARKS"), QStringLiteral("1"));
        return LaunchedApplication::environment(home(), isolated);
    }

    QTemporaryDir wrappers;
};

qsizetype countContaining(const QStringList &lines, const QString &words)
{
    return std::count_if(lines.cbegin(), lines.cend(), [&words](const QString &line) { return line.contains(words); });
}

TEST_F(StartupStartsPeer, ASecondStartRunsOneStatusAndFewToolStartsInItsFirstMinute)
{
    ASSERT_NO_FATAL_FAILURE(writeGatewayConfig(RealPeer::freeLoopbackPort()));
    LaunchedApplication::layReturningUser(home());
    {
        LaunchedApplication first;
        ASSERT_TRUE(first.start(environment(), home() + QStringLiteral("/first.out")));
        ASSERT_TRUE(first.waitForLine(QStringLiteral("start-up-finished home"), 3min)) << first.output().toStdString();
        first.askToQuit();
        ASSERT_EQ(first.waitForEnd(2min), 0) << first.output().right(8000).toStdString();
    }
    QFile::remove(startsLog());

    LaunchedApplication second;
    const QDeadlineTimer minute(firstMinute);
    ASSERT_TRUE(second.start(environment(), home() + QStringLiteral("/second.out")));
    while (!minute.hasExpired()) {
        ASSERT_TRUE(second.isRunning()) << second.output().right(8000).toStdString();
        QThread::msleep(200);
    }
    const QStringList started = starts();
    second.askToQuit();
    EXPECT_EQ(second.waitForEnd(2min), 0) << second.output().right(8000).toStdString();

    const QString listed = started.join(QLatin1Char('\n'));
    std::printf("tool starts in the first minute of the second start (%lld):\n%s\n",
                static_cast<long long>(started.size()), qPrintable(listed));
    EXPECT_LE(countContaining(started, QStringLiteral("gateway status")), 1) << listed.toStdString();
    EXPECT_EQ(countContaining(started, QStringLiteral("channels status")), 0) << listed.toStdString();
    EXPECT_LE(std::count(started.cbegin(), started.cend(), QStringLiteral("--version")), 1) << listed.toStdString();
    EXPECT_LE(started.size(), 8) << listed.toStdString();
}

} // namespace
