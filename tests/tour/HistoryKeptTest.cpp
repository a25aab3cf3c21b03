// The records survive the built program killed (SIGKILL) at any instant of its first start after an
// upgrade, which moves a year of history into the records database and then rewrites every
// discussion a row each, and an earlier build's writes between two starts: every discussion and
// message is counted afterwards.
#include "tour/LaunchedApplication.h"

#include "chat/ChatStore.h"
#include "platform/Preferences.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using platform::Preferences;

const QString historySessionsKey = QString::fromLatin1(ChatStore::sessionsKey.name);

void copyFolder(const QString &from, const QString &to)
{
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(file, target)) << file.toStdString();
    }
}

qsizetype historyMessages(const QList<ChatSession> &sessions)
{
    qsizetype count = 0;
    for (const ChatSession &session : sessions)
        count += session.messages.size();
    return count;
}

class HistoryKept : public testing::Test
{
protected:
    void SetUp() override
    {
        LaunchedApplication::layReturningUser(home.path());
        // Oldest first, as no build stores them: reading them sorts them and writes every discussion.
        for (int d = 0; d < 60; ++d) {
            ChatSession session = ChatSession::fresh(QStringLiteral("Discussion %1").arg(d + 1));
            for (int m = 0; m < 400; ++m)
                session.messages.append(ChatMessage::make(m % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                                          QStringLiteral("Message %1 of discussion %2, long enough to "
                                                                         "stand for a real one in a transcript.")
                                                              .arg(m + 1)
                                                              .arg(d + 1)));
            session.updatedAt = platform::ReferenceDate{double(700000000 + d)};
            history.append(session);
        }
        auto memory = Preferences::makeInMemory();
        ChatStore::persistChatSessions(*memory, history);
        QSettings settings(preferencesFile(), QSettings::IniFormat);
        settings.setValue(historySessionsKey, memory->value(historySessionsKey));
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    QString preferencesFile() const { return home.filePath(QStringLiteral(".config/Quillmere/Quillmere.conf")); }
    QString dataFolder() const { return home.filePath(QStringLiteral(".local/share/Quillmere")); }
    platform::Environment environment() const
    {
        return LaunchedApplication::environment(home.path(), {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                                              {QStringLiteral("QUILLMERE_BENCH_MARKS"), QStringLiteral("1")}});
    }
    // A start that comes to Home and quits as asked.
    void startAndQuit()
    {
        LaunchedApplication app;
        ASSERT_TRUE(app.start(environment(), home.filePath(QStringLiteral("clean.out"))));
        ASSERT_TRUE(app.waitForLine(QStringLiteral("start-up-finished home"), 180s)) << app.output().toStdString();
        app.askToQuit();
        EXPECT_EQ(app.waitForEnd(120s), 0);
    }
    // What a later start reads, read from a copy: reading finishes a move, and the program's next
    // start is to find what the killed one left.
    QList<ChatSession> stored() const
    {
        QTemporaryDir copy;
        copyFolder(home.filePath(QStringLiteral(".config/Quillmere")), copy.filePath(QStringLiteral("config")));
        copyFolder(dataFolder(), copy.filePath(QStringLiteral("data")));
        auto preferences = Preferences::makeFileBacked(copy.filePath(QStringLiteral("config/Quillmere.conf")),
                                                       copy.filePath(QStringLiteral("data")));
        // Every discussion with its messages, read from their rows.
        QList<ChatSession> sessions = ChatStore::restoreChatSessions(*preferences, {}).sessions;
        for (ChatSession &session : sessions) {
            if (session.messagesHeld)
                continue;
            const std::optional<QList<ChatMessage>> messages = ChatStore::readChatSessionMessages(*preferences, session.id);
            EXPECT_TRUE(messages.has_value());
            EXPECT_EQ(messages ? messages->size() : -1, session.messageCount());
            session.messages = messages.value_or(QList<ChatMessage>{});
            session.messagesHeld = true;
        }
        return sessions;
    }

    TemporaryHome home;
    QList<ChatSession> history;
};

TEST_F(HistoryKept, AStartKilledAnywhereInTheMoveAndTheFirstRewriteLosesNothing)
{
    // Kills spread over the first seconds of a start: before the records are read, in the move, in
    // the rewrite of every discussion, after it. Each start takes up what the one before left.
    for (const auto after : {30ms, 80ms, 120ms, 160ms, 200ms, 250ms, 300ms, 400ms, 500ms, 600ms, 700ms, 800ms, 1000ms,
                             1500ms, 2500ms}) {
        SCOPED_TRACE(after.count());
        LaunchedApplication app;
        ASSERT_TRUE(app.start(environment(), home.filePath(QStringLiteral("killed.out"))));
        QThread::msleep(after.count());
        app.kill();
        const QList<ChatSession> read = stored();
        EXPECT_EQ(read.size(), history.size());
        EXPECT_EQ(historyMessages(read), historyMessages(history));
    }
    // The move begins once the window's first frame is out: kills counted from that frame land in it.
    for (const auto after : {0ms, 50ms, 150ms, 300ms, 600ms, 1000ms}) {
        SCOPED_TRACE(1000000 + after.count());
        LaunchedApplication app;
        ASSERT_TRUE(app.start(environment(), home.filePath(QStringLiteral("killed.out"))));
        ASSERT_TRUE(app.waitForLine(QStringLiteral("first-frame"), 180s)) << app.output().toStdString();
        QThread::msleep(after.count());
        app.kill();
        const QList<ChatSession> read = stored();
        EXPECT_EQ(read.size(), history.size());
        EXPECT_EQ(historyMessages(read), historyMessages(history));
    }
    startAndQuit();
    const QList<ChatSession> read = stored();
    EXPECT_EQ(read.size(), history.size());
    EXPECT_EQ(historyMessages(read), historyMessages(history));
    EXPECT_FALSE(QSettings(preferencesFile(), QSettings::IniFormat).contains(historySessionsKey));
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/Records")));
}

// An earlier build started between two starts finds no records where it keeps them and writes a
// fresh list there: the next start adds its discussion to the stored ones and loses none.
TEST_F(HistoryKept, AnEarlierBuildsWritesBetweenTwoStartsJoinTheHistory)
{
    startAndQuit();
    ASSERT_EQ(stored().size(), history.size());
    auto memory = Preferences::makeInMemory();
    ChatStore::persistChatSessions(*memory, {ChatSession::fresh(QStringLiteral("Main setup"))});
    {
        QSettings settings(preferencesFile(), QSettings::IniFormat);
        settings.setValue(historySessionsKey, memory->value(historySessionsKey));
    }
    startAndQuit();
    const QList<ChatSession> read = stored();
    EXPECT_EQ(read.size(), history.size() + 1);
    EXPECT_EQ(historyMessages(read), historyMessages(history) + 1); // the new one's greeting
}

} // namespace
