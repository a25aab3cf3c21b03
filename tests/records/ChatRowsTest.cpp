// The conversations in the records database: a discussion a row read without its messages, a
// message a row, the move from the list kept a discussion a part, and an earlier build's list joined
// by message id.
#include "chat/ChatStore.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <gtest/gtest.h>

namespace {

using platform::Preferences;

const QString rowsKey = QString::fromLatin1(ChatStore::sessionsKey.name);

ChatSession rowsDiscussion(const QString &title, int messages, double updatedAt)
{
    ChatSession session = ChatSession::fresh(title);
    session.messages.clear();
    for (int m = 0; m < messages; ++m)
        session.messages.append(ChatMessage::make(m % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                                  QStringLiteral("Message %1 of %2, long enough to stand for a real one.")
                                                      .arg(m + 1)
                                                      .arg(title)));
    session.updatedAt = platform::ReferenceDate{updatedAt};
    return session;
}

// The list as the build before kept it in the database: a discussion a part.
void layRowsAsParts(Preferences &preferences, const QList<ChatSession> &sessions)
{
    QList<Preferences::RecordPart> parts;
    for (const ChatSession &session : sessions)
        parts.append({session.id, QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact), {}});
    preferences.setRecordParts(rowsKey, parts);
    preferences.sync();
}

class ChatRows : public testing::Test
{
protected:
    std::unique_ptr<Preferences> open() const
    {
        return Preferences::makeFileBacked(folder.filePath(QStringLiteral("config/Quillmere.conf")),
                                           folder.filePath(QStringLiteral("data")));
    }
    QString databaseFile() const { return folder.filePath(QStringLiteral("data/")) + Preferences::databaseName(); }
    // A count from the database file, through a connection of the test's own.
    qint64 count(const QString &statement) const
    {
        qint64 value = -1;
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows-test"));
            database.setDatabaseName(databaseFile());
            if (database.open()) {
                QSqlQuery query(database);
                if (query.exec(statement) && query.next())
                    value = query.value(0).toLongLong();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rows-test"));
        return value;
    }
    qint64 walSize() const { return QFileInfo(databaseFile() + QStringLiteral("-wal")).size(); }

    QTemporaryDir folder;
    ChatSession longOne = rowsDiscussion(QStringLiteral("Long"), 1000, 700000200);
    ChatSession shortOne = rowsDiscussion(QStringLiteral("Short"), 3, 700000100);
};

TEST_F(ChatRows, AStartReadsTheDiscussionsWithoutTheirMessagesButTheSelectedOne)
{
    {
        auto preferences = open();
        ASSERT_TRUE(ChatStore::persistChatSessions(*preferences, {longOne, shortOne}));
        ChatStore::persistSelectedChatSession(*preferences, shortOne.id);
        preferences->sync();
    }
    auto preferences = open();
    const ChatStore::RestoredSessions restored = ChatStore::restoreChatSessions(*preferences, {});
    ASSERT_EQ(restored.sessions.size(), 2);
    const ChatSession &first = restored.sessions.at(0);
    const ChatSession &second = restored.sessions.at(1);
    EXPECT_EQ(first.id, longOne.id);
    EXPECT_FALSE(first.messagesHeld);
    EXPECT_TRUE(first.messages.isEmpty());
    EXPECT_EQ(first.messageCount(), 1000);
    EXPECT_EQ(first.lastMessage(), longOne.messages.constLast());
    EXPECT_EQ(first.lastExchange(), longOne.messages.constLast());
    EXPECT_TRUE(second.messagesHeld);
    EXPECT_EQ(second.messages, shortOne.messages);
    EXPECT_EQ(ChatStore::readChatSessionMessages(*preferences, longOne.id), longOne.messages);
}

// The list written against what was last written (as the chat's writer does) and against nothing
// (after a write that failed): a discussion held without its messages keeps every one of them.
TEST_F(ChatRows, ADiscussionHeldWithoutItsMessagesIsNeverWrittenWithoutThem)
{
    {
        auto preferences = open();
        ASSERT_TRUE(ChatStore::persistChatSessions(*preferences, {longOne, shortOne}));
        ChatStore::persistSelectedChatSession(*preferences, shortOne.id);
        preferences->sync();
    }
    auto preferences = open();
    const QList<ChatSession> restored = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    ASSERT_FALSE(restored.at(0).messagesHeld);
    QList<ChatSession> changed = restored;
    changed[0].title = QStringLiteral("Renamed");
    changed[0].updatedAt = platform::ReferenceDate{700000300};
    changed[1].messages.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("One more.")));
    for (const QList<ChatSession> &written : {restored, QList<ChatSession>{}}) {
        ASSERT_TRUE(ChatStore::persistChatSessions(*preferences, changed, written));
        const QList<ChatSession> again = ChatStore::restoreChatSessions(*open(), {}).sessions;
        ASSERT_EQ(again.size(), 2);
        EXPECT_EQ(again.at(0).title, QStringLiteral("Renamed"));
        EXPECT_EQ(again.at(0).messageCount(), 1000);
        EXPECT_EQ(ChatStore::readChatSessionMessages(*preferences, longOne.id), longOne.messages);
        EXPECT_EQ(ChatStore::readChatSessionMessages(*preferences, shortOne.id)->size(), 4);
    }
}

// A new message in a 1,000-message discussion writes that message and the discussion's row: a few
// pages of the log, where the discussion whole is some 300 KB.
TEST_F(ChatRows, ANewMessageIsOneSmallWrite)
{
    auto preferences = open();
    ASSERT_TRUE(ChatStore::persistChatSessions(*preferences, {longOne}));
    ASSERT_EQ(count(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), 0);
    ASSERT_EQ(walSize(), 0);
    ChatSession longer = longOne;
    longer.messages.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("And one more thing.")));
    ASSERT_TRUE(ChatStore::persistChatSessions(*preferences, {longer}, {longOne}));
    EXPECT_GT(walSize(), 0);
    EXPECT_LT(walSize(), 40 * 1024);
    // Pinning one message writes that message.
    ChatSession pinned = longer;
    pinned.messages[10].pinned = true;
    ASSERT_EQ(count(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), 0);
    ASSERT_TRUE(ChatStore::persistChatSessions(*preferences, {pinned}, {longer}));
    EXPECT_LT(walSize(), 40 * 1024);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM record_entries")), 1001);
    const QList<ChatSession> again = ChatStore::restoreChatSessions(*open(), {}).sessions;
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.at(0).pinnedMessages(), QList<ChatMessage>{pinned.messages.at(10)});
}

// A long message costs its own row only: the discussion's row keeps the beginning of it, so that
// a start, which reads the discussions' rows, never reads it whole (moved in, or written).
TEST_F(ChatRows, ALongMessageCostsItsOwnRowOnly)
{
    ChatSession holding = rowsDiscussion(QStringLiteral("Holding"), 3, 700000300);
    holding.messages[1].text = QString(8 * 1024 * 1024, QLatin1Char('x'));
    holding.messages[1].pinned = true;
    holding.messages[2].text = QString(8 * 1024 * 1024, QLatin1Char('y'));
    const auto digestBytes = [this](const QString &id) {
        return count(QStringLiteral("SELECT length(digest) + length(head) FROM record_elements WHERE id = '%1'").arg(id));
    };
    {
        auto preferences = open();
        ChatStore::persistSelectedChatSession(*preferences, shortOne.id);
        layRowsAsParts(*preferences, {holding, shortOne});
    }
    auto preferences = open();
    QList<ChatSession> moved = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    ASSERT_EQ(moved.size(), 2);
    EXPECT_LT(digestBytes(holding.id), 4096);
    ASSERT_FALSE(moved.at(0).messagesHeld);
    EXPECT_EQ(moved.at(0).lastMessage()->id, holding.messages.at(2).id);
    EXPECT_LE(moved.at(0).lastMessage()->text.size(), ChatSessionDigest::summaryLength);
    EXPECT_EQ(ChatStore::readChatSessionMessages(*preferences, holding.id), holding.messages);

    ChatSession written = holding;
    written.messages.append(ChatMessage::make(QStringLiteral("assistant"), QString(8 * 1024 * 1024, QLatin1Char('z'))));
    ASSERT_TRUE(ChatStore::persistChatSessions(*preferences, {written, moved.at(1)}, {}));
    EXPECT_LT(digestBytes(holding.id), 4096);
}

// The list as the build before kept it leaves its pages free once moved, and so does a long
// discussion removed: the file gives them back rather than keep them.
TEST_F(ChatRows, FreedPagesAreGivenBackAfterTheMoveAndARemoval)
{
    // A database an earlier build made, which keeps its free pages.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("data"))));
    count(QStringLiteral("CREATE TABLE earlier (x)"));
    ASSERT_EQ(count(QStringLiteral("PRAGMA auto_vacuum")), 0);
    {
        auto preferences = open();
        layRowsAsParts(*preferences, {longOne, shortOne});
    }
    const auto freeShare = [this] {
        return double(count(QStringLiteral("PRAGMA freelist_count"))) / double(count(QStringLiteral("PRAGMA page_count")));
    };
    auto preferences = open();
    const QList<ChatSession> moved = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    ASSERT_EQ(moved.size(), 2);
    preferences->sync();
    EXPECT_LT(freeShare(), 0.25);
    // The rows took the pages the earlier form freed: no vacuum rewrote the whole file after the move.
    EXPECT_EQ(count(QStringLiteral("PRAGMA auto_vacuum")), 0);
    ASSERT_TRUE(ChatStore::persistChatSessions(*preferences, {moved.at(1)}, moved));
    preferences->sync();
    EXPECT_LT(freeShare(), 0.25);
    EXPECT_EQ(count(QStringLiteral("PRAGMA auto_vacuum")), 2); // and gives them back as it goes from now on
    EXPECT_EQ(ChatStore::readChatSessionMessages(*preferences, shortOne.id), shortOne.messages);
}

TEST_F(ChatRows, TheListKeptADiscussionAPartMovesInOneStepAndAnEarlierBuildsListIsJoinedByMessageID)
{
    {
        auto preferences = open();
        layRowsAsParts(*preferences, {longOne, shortOne});
    }
    {
        auto preferences = open();
        const QList<ChatSession> moved = ChatStore::restoreChatSessions(*preferences, {}).sessions;
        ASSERT_EQ(moved.size(), 2);
        EXPECT_EQ(ChatStore::readChatSessionMessages(*preferences, longOne.id), longOne.messages);
        EXPECT_EQ(ChatStore::readChatSessionMessages(*preferences, shortOne.id), shortOne.messages);
        preferences->sync();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM record_orders WHERE key = '%1'").arg(rowsKey)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM record_parts WHERE key = '%1'").arg(rowsKey)), 0);

    // An earlier build, started since, found no list where it keeps it and wrote one: the short
    // discussion with a message of its own and another changed, and a discussion of its own.
    ChatSession earlierShort = shortOne;
    earlierShort.messages[1].text = QStringLiteral("Changed by the earlier build.");
    earlierShort.messages.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("Written by the earlier build.")));
    earlierShort.updatedAt = platform::ReferenceDate{700000400};
    const ChatSession earlierOwn = rowsDiscussion(QStringLiteral("Earlier"), 2, 700000500);
    {
        auto preferences = open();
        layRowsAsParts(*preferences, {earlierShort, earlierOwn});
    }
    auto preferences = open();
    QMutex mutex;
    QList<Preferences::RecordEvent> events;
    preferences->setRecordObserver([&](const Preferences::RecordEvent &event) {
        QMutexLocker locker(&mutex);
        events.append(event);
    });
    const QList<ChatSession> joined = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    ASSERT_EQ(joined.size(), 3);
    QList<ChatMessage> expected = shortOne.messages;
    expected.append(earlierShort.messages.constLast());
    EXPECT_EQ(ChatStore::readChatSessionMessages(*preferences, shortOne.id), expected);
    EXPECT_EQ(ChatStore::readChatSessionMessages(*preferences, earlierOwn.id), earlierOwn.messages);
    EXPECT_EQ(ChatStore::readChatSessionMessages(*preferences, longOne.id), longOne.messages);
    // The changed message is not taken, and is kept aside whole with its discussion; the window is told where.
    const QVariant aside = preferences->record(rowsKey + QStringLiteral(".earlier-build"));
    ASSERT_TRUE(aside.isValid());
    EXPECT_TRUE(aside.toByteArray().contains("Changed by the earlier build."));
    preferences->sync();
    QMutexLocker locker(&mutex);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.at(0).kind, Preferences::RecordEvent::Kind::EarlierJoined);
    EXPECT_EQ(events.at(0).detail, preferences->databasePath());
    EXPECT_EQ(events.at(0).records, QStringList{rowsKey});
    EXPECT_EQ(events.at(0).keptAside, QStringList{rowsKey + QStringLiteral(".earlier-build")});
}

} // namespace
