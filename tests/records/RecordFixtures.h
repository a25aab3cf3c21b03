#pragma once

#include "chat/ChatSession.h"
#include "platform/Preferences.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <gtest/gtest.h>


// A stored record value written as the application stores it, from tests/fixtures/records.
inline QByteArray recordFixture(const char *name)
{
    QFile file(QStringLiteral(QUILLMERE_TEST_FIXTURES_DIR "/records/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The ids of records, in list order.
template <typename Record>
QStringList idsOf(const QList<Record> &records)
{
    QStringList ids;
    for (const Record &record : records)
        ids.append(record.id);
    return ids;
}

// The stored bytes under a key, and the JSON they hold.
inline QByteArray storedBytes(const platform::Preferences &preferences, const char *key)
{
    return preferences.value(QString::fromLatin1(key)).toByteArray();
}

inline QJsonArray storedArray(const platform::Preferences &preferences, const char *key)
{
    return QJsonDocument::fromJson(storedBytes(preferences, key)).array();
}

inline QJsonObject storedObject(const platform::Preferences &preferences, const char *key)
{
    return QJsonDocument::fromJson(storedBytes(preferences, key)).object();
}

// The discussions' titles, in list order.
inline QStringList sessionTitles(const QList<ChatSession> &sessions)
{
    QStringList titles;
    for (const ChatSession &session : sessions)
        titles.append(session.title);
    return titles;
}

// A discussion of `messages` numbered messages, the user's and the assistant's in turn.
inline ChatSession numberedDiscussion(const QString &title, int messages)
{
    ChatSession session = ChatSession::fresh(title);
    for (int m = 0; m < messages; ++m)
        session.messages.append(ChatMessage::make(m % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                                  QStringLiteral("%1, message %2").arg(title).arg(m)));
    return session;
}

// The rows of a records database, by what they hold ("record <key>", "part <key> <id>", "order
// <key>"), each with its row id: a row written again has a new one. Read through a connection of
// the test's own, beside the application's.
inline QMap<QString, qint64> rowsIn(const QString &databasePath)
{
    QMap<QString, qint64> rows;
    const QString name = QStringLiteral("test-rows");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(databasePath);
        EXPECT_TRUE(database.open()) << databasePath.toStdString();
        QSqlQuery query(database);
        const auto collect = [&](const QString &statement, const QString &prefix) {
            EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
            while (query.next())
                rows.insert(prefix + query.value(1).toString(), query.value(0).toLongLong());
        };
        collect(QStringLiteral("SELECT rowid, key FROM records"), QStringLiteral("record "));
        collect(QStringLiteral("SELECT rowid, key || ' ' || id FROM record_parts"), QStringLiteral("part "));
        collect(QStringLiteral("SELECT rowid, key FROM record_orders"), QStringLiteral("order "));
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// The message rows, "entry <discussion> <position>", by their rowid: a row written again has a new one.
inline QMap<QString, qint64> entryRowsIn(const QString &databasePath)
{
    QMap<QString, qint64> rows;
    const QString name = QStringLiteral("test-entry-rows");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(databasePath);
        EXPECT_TRUE(database.open()) << databasePath.toStdString();
        QSqlQuery query(database);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT rowid, element || ' ' || position FROM record_entries")))
            << query.lastError().text().toStdString();
        while (query.next())
            rows.insert(QStringLiteral("entry ") + query.value(1).toString(), query.value(0).toLongLong());
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// The rows written since they were `before` (new ones included).
inline QStringList rowsRewritten(const QMap<QString, qint64> &before, const QString &databasePath)
{
    QStringList rewritten;
    const QMap<QString, qint64> after = rowsIn(databasePath);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key(), -1) != it.value())
            rewritten.append(it.key());
    }
    return rewritten;
}
