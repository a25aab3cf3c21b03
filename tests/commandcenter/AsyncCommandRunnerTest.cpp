// The streaming runner: lines cut whole at line feeds however the output arrives, nothing dropped,
// every line before the exit code, and a command that cannot start.
#include "commandcenter/AsyncCommandRunner.h"
#include "commandcenter/CommandOutputLines.h"
#include "support/FakeOpenClaw.h"
#include "support/FakeToolFolder.h"
#include "support/ScopedServiceManager.h"
#include "support/SharedStatusProbe.h"
#include "support/TemporaryHome.h"

#include <QtCore/QMutex>
#include <QtCore/QThreadPool>
#include <QtCore/QWaitCondition>

#include <gmock/gmock.h>

namespace async_command_runner_test {

using testing::ElementsAre;

// Byte chunks go straight into CommandOutputLines, and shell commands go through
// AsyncCommandRunner, whose two callbacks are then compared with what the command should have
// produced. RecordedRun joins both callbacks into one event list behind a mutex, so comparing that
// list checks order as well as content. The fixture's run() blocks on the recorder until an exit
// event stands last, while tests about timing read the list directly. Gateway commands meet a
// launchd manager by default, and a test about the supervisor declares a second
// ScopedServiceManager of its own. The final test checks the routing decision alone and starts no
// process.
TEST(CommandOutputLines, CutsWholeLinesHoweverTheChunksFall)
{
    struct Case
    {
        const char *name;
        QList<QByteArray> chunks;
        QStringList expected;
    };
    // C3 A9 is the UTF-8 encoding of é. Decoded chunk by chunk, each half would become a
    // replacement character, so that case passes only if bytes are joined before they are decoded.
    const Case cases[] = {
        {"an empty line between two is left out", {"a\n\nb\n"}, {QStringLiteral("a"), QStringLiteral("b")}},
        {"CR LF ends one line", {"a\r\nb\r\n"}, {QStringLiteral("a"), QStringLiteral("b")}},
        {"a CR inside a line stays", {"a\rb\n"}, {QStringLiteral("a\rb")}},
        {"a character split across two reads", {"x\xC3", "\xA9y\n"}, {QStringLiteral("x\u00E9y")}},
        {"invalid bytes become replacement characters", {"ok\xFFok\n"}, {QStringLiteral("ok\uFFFDok")}},
        {"a line split across chunks is one line",
         {"hel", "lo\nwor", "ld\n"},
         {QStringLiteral("hello"), QStringLiteral("world")}},
        {"no final line feed: the last line at the end",
         {"one\nlast"},
         {QStringLiteral("one"), QStringLiteral("last")}},
        {"a CR split from its LF", {"a\r", "\nb"}, {QStringLiteral("a"), QStringLiteral("b")}},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases) {
        QStringList lines;
        CommandOutputLines splitter([&lines](const QString &line) { lines.append(line); });
        for (const QByteArray &chunk : c.chunks)
            splitter.append(chunk);
        // Only the end of the input shows that text without a line feed is complete: for
        // "one\nlast" the second line can be delivered no earlier than here.
        splitter.finish();
        EXPECT_EQ(lines, c.expected) << c.name;
    }
}

// One run's callbacks, recorded in the order they came, and whether completion came last.
class RecordedRun
{
public:
    // Both handlers keep a pointer to this object, so it has to live until the exit has been
    // recorded. The lock is needed because callbacks can arrive while the test thread is reading
    // the list.
    AsyncCommandRunner::OutputHandler output()
    {
        return [this](const QString &line) {
            const QMutexLocker locker(&m_lock);
            m_events.append(QStringLiteral("line:") + line);
        };
    }
    AsyncCommandRunner::CompletionHandler completion()
    {
        return [this](int exitCode) {
            const QMutexLocker locker(&m_lock);
            m_events.append(QStringLiteral("exit:") + QString::number(exitCode));
            m_done.wakeAll();
        };
    }
    // Returns a copy of the events once an exit is the last of them. A line that slipped in after
    // the exit would keep the loop waiting, and the events would then be returned out of the
    // expected order.
    QStringList waitForEnd()
    {
        QMutexLocker locker(&m_lock);
        while (m_events.isEmpty() || !m_events.constLast().startsWith(QLatin1String("exit:"))) {
            // Waiting releases the mutex, which lets the handlers append. The 20 seconds apply to
            // each wait, and a timeout returns whatever has come so far, so the caller's
            // comparison fails instead of the test hanging.
            if (!m_done.wait(&m_lock, 20000))
                break;
        }
        return m_events;
    }
    QStringList events()
    {
        const QMutexLocker locker(&m_lock);
        return m_events;
    }

private:
    QMutex m_lock;
    QWaitCondition m_done;
    QStringList m_events;
};

class AsyncCommandRunnerTest : public testing::Test
{
protected:
    // The runner is a temporary that is gone at the end of its statement, so callbacks must keep
    // coming without it.
    QStringList run(const QString &command)
    {
        RecordedRun recorded;
        AsyncCommandRunner().run(command, recorded.output(), recorded.completion());
        return recorded.waitForEnd();
    }

    TemporaryHome home;
    ScopedServiceManager launchd{platform::GatewayServiceManagerKind::Launchd};
};

TEST_F(AsyncCommandRunnerTest, StreamsLinesOfBothStreamsInOrderThenTheExitCode)
{
    // The doubled backslashes leave \n in the command for the shell's printf to turn into line
    // feeds; the empty line between a and b produces no event.
    EXPECT_THAT(run(QStringLiteral("printf 'a\\n\\nb\\n'")),
                ElementsAre(QStringLiteral("line:a"), QStringLiteral("line:b"), QStringLiteral("exit:0")));
    EXPECT_THAT(run(QStringLiteral("echo out; echo err >&2; exit 3")),
                ElementsAre(QStringLiteral("line:out"), QStringLiteral("line:err"), QStringLiteral("exit:3")));
    // Written in pieces with pauses, without a last line feed: still whole lines, all before the end.
    EXPECT_THAT(run(QStringLiteral("printf 'x'; sleep 0.2; printf 'y\\r\\n'; sleep 0.2; printf 'tail'")),
                ElementsAre(QStringLiteral("line:xy"), QStringLiteral("line:tail"), QStringLiteral("exit:0")));
}

TEST_F(AsyncCommandRunnerTest, ReturnsBeforeTheCommandEnds)
{
    RecordedRun recorded;
    AsyncCommandRunner().run(QStringLiteral("sleep 0.5; echo late"), recorded.output(), recorded.completion());
    // The command sleeps for half a second first, so a run() that blocked until the end would
    // already have recorded "line:late" here.
    EXPECT_TRUE(recorded.events().isEmpty());
    EXPECT_THAT(recorded.waitForEnd(), ElementsAre(QStringLiteral("line:late"), QStringLiteral("exit:0")));
}

TEST_F(AsyncCommandRunnerTest, AShellThatCannotStartGivesOneErrorLineAndMinusOneAtOnce)
{
    FakeToolFolder tools;
    platform::ToolPaths::setOverride(platform::Tool::Zsh, tools.path() + QStringLiteral("/no-such-shell"));
    RecordedRun recorded;
    AsyncCommandRunner().run(QStringLiteral("echo never"), recorded.output(), recorded.completion());
    // Set back ahead of the assertions, because a failed ASSERT_EQ leaves the test at once and
    // would skip it.
    platform::ToolPaths::setOverride(platform::Tool::Zsh, {});
    const QStringList events = recorded.events(); // already there: delivered before run() returned
    ASSERT_EQ(events.size(), 2) << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(events.at(0).startsWith(QLatin1String("line:Error: "))) << events.at(0).toStdString();
    EXPECT_EQ(events.at(1), QStringLiteral("exit:-1"));
}

TEST_F(AsyncCommandRunnerTest, WithoutAServiceManagerTheSupervisorAnswersTheServiceCommands)
{
    ScopedServiceManager supervised(platform::GatewayServiceManagerKind::Supervised);
    FakeOpenClaw openclaw;
    openclaw.install(home);
    // Nothing installed yet: the supervisor answers as the tool does, through the same callbacks.
    EXPECT_EQ(run(QStringLiteral("openclaw gateway start 2>&1")),
              (QStringList{QStringLiteral("line:Gateway service disabled."),
                           QStringLiteral("line:Tip: openclaw gateway install"), QStringLiteral("exit:1")}));
    // The fake node records each call made to it, so an empty list shows that the three events
    // above came from the supervisor.
    EXPECT_TRUE(openclaw.node().calls().isEmpty()) << "the tool itself was not asked";
}

// The control centre's Start, Stop and Restart run here: once one has ended, no screen is told what
// the gateway was before it, whoever runs the service.
TEST_F(AsyncCommandRunnerTest, AServiceCommandLeavesTheScreensNoStatusFromBeforeItsEnd)
{
    FakeOpenClaw openclaw;
    openclaw.install(home);
    openclaw.node().reply({.exitCode = 0});
    // Puts a healthy answer in place for the command to invalidate. It is repeated before each
    // command, since the one before may have dropped it.
    SharedStatusProbe::answerHealthy();
    EXPECT_EQ(run(QStringLiteral("openclaw gateway stop --force")).constLast(), QStringLiteral("exit:0"));
    EXPECT_FALSE(SharedStatusProbe::earlierAnswerServes()) << "the tool's own service";
    EXPECT_EQ(openclaw.node().calls().size(), 1);

    ScopedServiceManager supervised(platform::GatewayServiceManagerKind::Supervised);
    SharedStatusProbe::answerHealthy();
    run(QStringLiteral("openclaw gateway start 2>&1"));
    EXPECT_FALSE(SharedStatusProbe::earlierAnswerServes()) << "the supervised gateway";

    // The counterpart to the two cases above: without it, a runner that dropped the answer after
    // every command would pass as well.
    SharedStatusProbe::answerHealthy();
    run(QStringLiteral("openclaw gateway status --json"));
    EXPECT_TRUE(SharedStatusProbe::earlierAnswerServes()) << "a status changes nothing";
}

TEST(AsyncCommandRunner, OnlyTheGatewayServiceCommandsGoToTheSupervisor)
{
    struct Case
    {
        const char *command;
        std::optional<QString> arguments;
    };
    // A match yields the command without its leading "openclaw ", redirection included; nullopt
    // means the command is not one for the supervisor. "starter" begins with "start", so the verb
    // must match as a whole word, and the "echo" case shows that the match is tied to the
    // beginning of the command.
    const Case cases[] = {
        {"openclaw gateway start 2>&1", QStringLiteral("gateway start 2>&1")},
        {"openclaw gateway stop --force", QStringLiteral("gateway stop --force")},
        {"openclaw gateway restart", QStringLiteral("gateway restart")},
        {"openclaw gateway install", QStringLiteral("gateway install")},
        {"openclaw gateway status --json", std::nullopt},
        {"openclaw gateway starter", std::nullopt},
        {"echo openclaw gateway start", std::nullopt},
        {"openclaw doctor", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AsyncCommandRunner::serviceCommandArguments(QString::fromUtf8(c.command)), c.arguments) << c.command;
}

} // namespace async_command_runner_test
