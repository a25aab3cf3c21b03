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

#include <gtest/gtest.h>

#include <sys/stat.h>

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

// A discussion of `messages` numbered messages, the user's and the assistant's in turn.
inline ChatSession numberedDiscussion(const QString &title, int messages)
{
    ChatSession session = ChatSession::fresh(title);
    for (int m = 0; m < messages; ++m)
        session.messages.append(ChatMessage::make(m % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                                  QStringLiteral("%1, message %2").arg(title).arg(m)));
    return session;
}

// A file's inode: a file written again (atomically, through a rename) has a new one.
inline ino_t inodeOf(const QString &path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// The inodes of the files in a folder, by name.
inline QMap<QString, ino_t> inodesIn(const QString &folder)
{
    QMap<QString, ino_t> inodes;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        inodes.insert(name, inodeOf(folder + QLatin1Char('/') + name));
    return inodes;
}

// The files in `folder` written since their inodes were `before` (new ones included).
inline QStringList filesRewritten(const QMap<QString, ino_t> &before, const QString &folder)
{
    QStringList rewritten;
    const QMap<QString, ino_t> after = inodesIn(folder);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            rewritten.append(it.key());
    }
    return rewritten;
}
