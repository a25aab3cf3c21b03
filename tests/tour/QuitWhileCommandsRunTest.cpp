// The built program asked to quit (SIGTERM, as a session that ends asks) while the tool's commands
// it started still run: a stand-in OpenClaw whose every command takes ten minutes, ignores SIGTERM
// and leaves a job behind. The program once waited for them all before it ended, more than a
// minute on a busy machine. It must end soon, end the commands and their jobs, and keep the
// history it moved into its records database at this start.
#include "tour/LaunchedApplication.h"

#include "chat/ChatStore.h"
#include "platform/Preferences.h"
#include "support/FakeOpenClaw.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

using platform::Preferences;

// The program's own bound is a few seconds; this one holds on a loaded two-core machine and is
// still far below the ten minutes the commands would take.
constexpr auto quitWhileBusyLimit = 45s;

// True once the process is gone or a zombie nobody has reaped yet, within `patience`.
bool commandProcessEnds(qint64 pid, std::chrono::milliseconds patience)
{
    const QDeadlineTimer deadline(patience);
    for (;;) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return ::kill(pid_t(pid), 0) != 0;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close > 0 && line.mid(close + 2, 1) == "Z")
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

qsizetype storedMessageCount(const QList<ChatSession> &sessions)
{
    qsizetype count = 0;
    for (const ChatSession &session : sessions)
        count += session.messages.size();
    return count;
}

TEST(QuitWhileCommandsRun, SigtermEndsTheProgramAndTheToolsCommandsSoonAndKeepsTheRecords)
{
    TemporaryHome home;
    LaunchedApplication::layReturningUser(home.path());
    // A history in the form an earlier build kept it: this start moves it into the database.
    QList<ChatSession> history;
    for (int d = 0; d < 3; ++d) {
        ChatSession session = ChatSession::fresh(QStringLiteral("Discussion %1").arg(d + 1));
        for (int m = 0; m < 10; ++m)
            session.messages.append(ChatMessage::make(m % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                                      QStringLiteral("Message %1").arg(m + 1)));
        history.append(session);
    }
    const QString preferencesFile = home.filePath(QStringLiteral(".config/Quillmere/Quillmere.conf"));
    {
        auto memory = Preferences::makeInMemory();
        ChatStore::persistChatSessions(*memory, history);
        const QString key = QString::fromLatin1(ChatStore::sessionsKey.name);
        QSettings settings(preferencesFile, QSettings::IniFormat);
        settings.setValue(key, memory->value(key));
    }

    FakeOpenClaw openclaw;
    openclaw.install(home);
    openclaw.node().reply(FakeReply{.delay = 600s, .grandchildHolds = 600s, .ignoreTerm = true});

    LaunchedApplication app;
    const platform::Environment environment = LaunchedApplication::environment(
        home.path(), {{QStringLiteral("PATH"), openclaw.tools().path() + QStringLiteral(":/usr/bin:/bin")},
                      {QStringLiteral("QUILLMERE_BENCH_MARKS"), QStringLiteral("1")}});
    ASSERT_TRUE(app.start(environment, home.filePath(QStringLiteral("app.out"))));
    ASSERT_TRUE(app.waitForLine(QStringLiteral("first-frame"), 180s)) << app.output().toStdString();
    // Some of the tool's commands have started and are waited for.
    const QDeadlineTimer started(180s);
    while (openclaw.node().calls().size() < 2 && !started.hasExpired())
        QThread::msleep(100);
    ASSERT_GE(openclaw.node().calls().size(), 2) << app.output().toStdString();

    QElapsedTimer quitting;
    quitting.start();
    app.askToQuit();
    const std::optional<int> status = app.waitForEnd(quitWhileBusyLimit);
    const qint64 took = quitting.elapsed();
    EXPECT_EQ(status, 0) << "it took " << took << " ms:\n" << app.output().right(8000).toStdString();
    std::printf("quit after SIGTERM took %lld ms\n", static_cast<long long>(took));

    for (const FakeCall &call : openclaw.node().calls()) {
        SCOPED_TRACE(call.arguments.join(u' ').toStdString());
        EXPECT_TRUE(commandProcessEnds(call.pid, 10s)) << "a command outlived the program";
        if (call.grandchildPid > 0) {
            EXPECT_TRUE(commandProcessEnds(call.grandchildPid, 10s)) << "a command's job outlived the program";
        }
    }
    // What the next start reads.
    auto stored = Preferences::makeFileBacked(preferencesFile, home.filePath(QStringLiteral(".local/share/Quillmere")));
    QList<ChatSession> read = ChatStore::restoreChatSessions(*stored, {}).sessions;
    EXPECT_EQ(read.size(), history.size());
    // Every discussion's messages, read from their rows where the start did not hold them.
    for (ChatSession &session : read) {
        if (!session.messagesHeld)
            session.messages = ChatStore::readChatSessionMessages(*stored, session.id).value_or(QList<ChatMessage>{});
    }
    EXPECT_EQ(storedMessageCount(read), storedMessageCount(history));
}

} // namespace
