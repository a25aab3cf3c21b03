// A discussion holding messages the application cannot read (kept so by the move from an earlier
// build): every write goes to its own message's row, the unreadable ones keep theirs, and the
// discussion's count and its rows agree after every change.
#include "chat/ChatStore.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <gtest/gtest.h>

namespace {

using platform::Preferences;

const QString unreadableKey = QString::fromLatin1(ChatStore::sessionsKey.name);

class ChatUnreadableRows : public testing::Test
{
protected:
    std::unique_ptr<Preferences> open() const
    {
        return Preferences::makeFileBacked(folder.filePath(QStringLiteral("config/Quillmere.conf")),
                                           folder.filePath(QStringLiteral("data")));
    }

    // The rows of the discussion's messages and the count its own row keeps, read through a
    // connection of the test's own: position to stored bytes.
    struct Rows
    {
        QMap<qint64, QByteArray> entries;
        qint64 counted = -1;
    };
    Rows rows(const QString &sessionID) const
    {
        Rows found;
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("unreadable-test"));
            database.setDatabaseName(folder.filePath(QStringLiteral("data/")) + Preferences::databaseName());
            if (database.open()) {
                QSqlQuery query(database);
                query.exec(QStringLiteral("SELECT position, value FROM record_entries WHERE element = '%1'").arg(sessionID));
                while (query.next())
                    found.entries.insert(query.value(0).toLongLong(), query.value(1).toByteArray());
                query.exec(QStringLiteral("SELECT entries FROM record_elements WHERE id = '%1'").arg(sessionID));
                if (query.next())
                    found.counted = query.value(0).toLongLong();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("unreadable-test"));
        return found;
    }

    QTemporaryDir folder;
};

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TEST_F(ChatUnreadableRows, EveryWriteGoesToItsOwnRowAndTheUnreadableOnesKeepTheirs)
{
    // Five readable messages with three that cannot be read between them: an id that is not a
    // UUID, no date, no role; the last stored message among them.
    ChatSession session = ChatSession::fresh(QStringLiteral("Kept"));
    session.messages.clear();
    for (int m = 0; m < 5; ++m)
        session.messages.append(ChatMessage::make(m % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                                  QStringLiteral("Message %1").arg(m + 1)));
    QJsonObject stored = session.toJson();
    QJsonArray messages = stored.value(QLatin1String("messages")).toArray();
    QJsonObject notUuid = session.messages.at(0).toJson();
    notUuid.insert(QLatin1String("id"), QStringLiteral("message-one"));
    notUuid.insert(QLatin1String("text"), QStringLiteral("Unreadable A"));
    QJsonObject noDate = session.messages.at(1).toJson();
    noDate.insert(QLatin1String("id"), QStringLiteral("4B1D0000-0000-4000-8000-000000000002"));
    noDate.remove(QLatin1String("createdAt"));
    noDate.insert(QLatin1String("text"), QStringLiteral("Unreadable B"));
    QJsonObject noRole = session.messages.at(2).toJson();
    noRole.insert(QLatin1String("id"), QStringLiteral("4B1D0000-0000-4000-8000-000000000003"));
    noRole.remove(QLatin1String("role"));
    noRole.insert(QLatin1String("text"), QStringLiteral("Unreadable C"));
    messages.insert(1, notUuid);
    messages.insert(4, noDate);
    messages.append(noRole);
    stored.insert(QLatin1String("messages"), messages);
    const QList<QByteArray> unreadable{compactJson(notUuid), compactJson(noDate), compactJson(noRole)};
    {
        auto preferences = open();
        preferences->setRecordParts(unreadableKey, {{session.id, compactJson(stored), {}}});
        preferences->sync();
    }

    const auto unreadableKept = [&](const Rows &now) {
        QList<QByteArray> found;
        for (const QByteArray &value : now.entries)
            if (unreadable.contains(value))
                found.append(value);
        return found == unreadable;
    };

    auto preferences = open();
    ChatStore::RestoredSessions restored = ChatStore::restoreChatSessions(*preferences, {});
    ASSERT_EQ(restored.sessions.size(), 1);
    EXPECT_EQ(restored.sessions.at(0).messageCount(), 8);
    Rows before = rows(session.id);
    ASSERT_EQ(before.entries.size(), 8);
    ASSERT_EQ(before.counted, 8);
    ASSERT_TRUE(unreadableKept(before));

    // Read as a shown discussion reads it: every row in its place, the unreadable ones as one line each.
    QList<ChatMessage> read = ChatStore::readChatSessionMessages(*preferences, session.id).value();
    ASSERT_EQ(read.size(), 8);
    for (qsizetype i : {1, 4, 7}) {
        EXPECT_TRUE(read.at(i).unreadable) << i;
        EXPECT_EQ(read.at(i).text, ChatMessage::unreadableText());
    }
    EXPECT_EQ(read.at(6).text, QStringLiteral("Message 5"));

    QList<ChatSession> written = restored.sessions;
    written[0].messages = read;
    written[0].messagesHeld = true;
    const auto change = [&](const std::function<void(QList<ChatMessage> &)> &edit, qsizetype expected) {
        QList<ChatSession> now = written;
        edit(now[0].messages);
        if (!ChatStore::persistChatSessions(*preferences, now, written))
            return testing::AssertionFailure() << "not written";
        written = now;
        const Rows after = rows(session.id);
        if (after.entries.size() != expected || after.counted != expected)
            return testing::AssertionFailure() << after.entries.size() << " rows, " << after.counted << " counted";
        if (!unreadableKept(after))
            return testing::AssertionFailure() << "an unreadable message's row changed";
        const QList<ChatMessage> again = ChatStore::readChatSessionMessages(*preferences, session.id).value();
        if (again.size() != expected || again != now.at(0).messages)
            return testing::AssertionFailure() << "read back differs";
        return testing::AssertionSuccess();
    };
    const ChatMessage added = ChatMessage::make(QStringLiteral("user"), QStringLiteral("Message 1000"));
    EXPECT_TRUE(change([&](QList<ChatMessage> &m) { m.append(added); }, 9));
    EXPECT_TRUE(change([](QList<ChatMessage> &m) { m[6].pinned = true; }, 9));
    EXPECT_TRUE(change([](QList<ChatMessage> &m) { m[8].pinned = true; }, 9));
    EXPECT_TRUE(change([](QList<ChatMessage> &m) { m[3].text = QStringLiteral("Edited"); }, 9));
    EXPECT_TRUE(change([](QList<ChatMessage> &m) { m.removeAt(2); }, 8));
    EXPECT_TRUE(change([](QList<ChatMessage> &m) { m.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("Last"))); }, 9));

    // Written against nothing (after a write that failed, or a restore that changed something):
    // every row stays its own.
    QList<ChatSession> now = written;
    now[0].messages.removeAt(0);
    ASSERT_TRUE(ChatStore::persistChatSessions(*preferences, now, {}));
    const Rows after = rows(session.id);
    EXPECT_EQ(after.entries.size(), 8);
    EXPECT_EQ(after.counted, 8);
    EXPECT_TRUE(unreadableKept(after));
    EXPECT_EQ(ChatStore::readChatSessionMessages(*preferences, session.id).value(), now.at(0).messages);

    // Held without its messages, as the list shows it after a start: the count is the rows'.
    preferences->sync();
    const ChatStore::RestoredSessions again = ChatStore::restoreChatSessions(*open(), {});
    ASSERT_EQ(again.sessions.size(), 1);
    EXPECT_EQ(again.sessions.at(0).messageCount(), 8);
    EXPECT_EQ(again.sessions.at(0).lastMessage()->text, QStringLiteral("Last"));
}

} // namespace
