// The records database against a year of history (100 discussions of 1,000 messages): the move of
// what an earlier build kept into it at the first start, and the writer's time for one new message
// in a 1,000-message discussion, beside the files the earlier build wrote for the same message (the
// discussion's file and the order file, each written and synced). Prints medians.
// Goals: the move within 5 s, one message within 20 ms of writer time.
//   build/release/bench/record_database_bench [rounds]
#include "HistoryDiscussions.h"

#include "chat/ChatStore.h"
#include "platform/FileSystem.h"
#include "platform/Preferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>

using platform::Preferences;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const QString key = QString::fromLatin1(ChatStore::sessionsKey.name);
    const QList<ChatSession> history = historyDiscussions(100, 1000);
    auto memory = Preferences::makeInMemory();
    ChatStore::persistChatSessions(*memory, history);
    const QByteArray whole = memory->value(key).toByteArray();

    // The move: the history in the preferences file, as the build before record files kept it.
    QList<double> moves;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir folder;
        const QString settingsFile = folder.filePath(QStringLiteral("Quillmere.conf"));
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            settings.setValue(key, whole);
        }
        QElapsedTimer clock;
        clock.start();
        auto preferences = Preferences::makeFileBacked(settingsFile, folder.filePath(QStringLiteral("data")));
        // The first read waits for the move.
        if (preferences->record(key).toByteArray().size() != whole.size())
            std::fprintf(stderr, "the history did not move whole\n");
        moves.append(double(clock.nsecsElapsed()) / 1e6);
    }

    // One message more in a 1,000-message discussion, the list kept in parts.
    QList<double> database;
    QList<double> files;
    {
        QTemporaryDir folder;
        auto preferences = Preferences::makeFileBacked(folder.filePath(QStringLiteral("Quillmere.conf")),
                                                       folder.filePath(QStringLiteral("data")));
        QList<ChatSession> sessions = history;
        ChatStore::persistChatSessions(*preferences, sessions);
        preferences->sync();
        for (int round = 0; round < std::max(rounds, 10); ++round) {
            const QList<ChatSession> written = sessions;
            sessions[0].messages.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("One more, %1").arg(round)));
            // The caller codes the changed discussion; the writer writes it: both are the writer's
            // time in the application (it codes on the chat store's worker).
            QElapsedTimer clock;
            clock.start();
            ChatStore::persistChatSessions(*preferences, sessions, written);
            preferences->sync();
            database.append(double(clock.nsecsElapsed()) / 1e6);

            clock.restart();
            const QByteArray part = QJsonDocument(sessions[0].toJson()).toJson(QJsonDocument::Compact);
            QJsonArray order;
            for (int i = 0; i < sessions.size(); ++i)
                order.append(QStringLiteral("%1.json").arg(i));
            platform::FileSystem::writeFileAtomically(folder.filePath(QStringLiteral("files/0.json")), part, 0600);
            platform::FileSystem::writeFileAtomically(folder.filePath(QStringLiteral("files/order.json")),
                                                      QJsonDocument(order).toJson(QJsonDocument::Compact), 0600);
            files.append(double(clock.nsecsElapsed()) / 1e6);
        }
    }

    std::printf("median                                        database    earlier files    ratio\n");
    std::printf("move of 100 x 1,000 messages (%4.1f MB)       %8.0f ms               -        -   (goal 5000 ms)\n",
                whole.size() / 1e6, median(moves));
    std::printf("one new message in a 1,000-message discussion  %6.1f ms     %8.1f ms    %4.2fx   (goal 20 ms)\n",
                median(database), median(files), median(database) / std::max(median(files), 0.001));
    return 0;
}
