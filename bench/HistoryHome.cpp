// Lays a returning user's history into a home through the stores themselves, as the application
// keeps it: `history_home <discussions> <messages per discussion> <board cards> [earlier]`, run with
// HOME and XDG_CONFIG_HOME naming the home; with "earlier", the discussions as the build before the
// message rows kept them (a discussion a part); with "long", the second discussion has a 50 MB
// reply as its last message. `history_home move` reads such a home's discussions
// as a start does, which moves them into rows, and prints the milliseconds it took.
// bench/history-bench.sh uses it.
#include "HistoryDiscussions.h"

#include "board/KanbanBoardStore.h"
#include "chat/ChatStore.h"
#include "models/ModelUsageStore.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QUuid>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quillmere.app"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmere"));
    if (argc == 2 && QByteArray(argv[1]) == "move") {
        QElapsedTimer clock;
        clock.start();
        const ChatStore::RestoredSessions restored = ChatStore::restoreChatSessions(platform::Preferences::standard(), {});
        std::printf("%lld %lld\n", static_cast<long long>(clock.elapsed()), static_cast<long long>(restored.sessions.size()));
        return 0;
    }
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: history_home <discussions> <messages> <cards> [earlier|long] | history_home move\n");
        return 2;
    }
    const bool earlier = argc == 5 && QByteArray(argv[4]) == "earlier";
    const int discussions = QString::fromLocal8Bit(argv[1]).toInt();
    const int messages = QString::fromLocal8Bit(argv[2]).toInt();
    const int cards = QString::fromLocal8Bit(argv[3]).toInt();

    platform::Preferences &preferences = platform::Preferences::standard();
    preferences.setValue(QStringLiteral("quillmere.onboardingCompleted"), true);

    QList<ChatSession> sessions = historyDiscussions(discussions, messages);
    if (argc == 5 && QByteArray(argv[4]) == "long" && sessions.size() > 1) {
        const QString line = QStringLiteral("A line of a 50 MB reply, with **bold** words and `code` in it.\n");
        const QString reply = line.repeated(50 * 1024 * 1024 / line.size() + 1);
        QList<ChatMessage> &kept = sessions[1].messages;
        kept.append(ChatMessage::make(QStringLiteral("assistant"), reply));
    }
    if (earlier) {
        QList<platform::Preferences::RecordPart> parts;
        for (const ChatSession &session : sessions)
            parts.append({session.id, QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact), {}});
        preferences.setRecordParts(QString::fromLatin1(ChatStore::sessionsKey.name), parts);
    } else {
        ChatStore::persistChatSessions(preferences, sessions);
    }
    ChatStore::persistChatSavedNotes(preferences, {QStringLiteral("Restart the gateway after a model change.")});

    KanbanBoardStore::Restored board =
        KanbanBoardStore::restoreKanbanBoard(preferences, platform::Paths::home(), platform::currentEnvironment());
    for (int c = 0; c < cards; ++c) {
        KanbanCard card;
        card.id = QStringLiteral("kanban-card-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        card.title = QStringLiteral("Card %1").arg(c + 1);
        card.detail = QStringLiteral("What card %1 is about.").arg(c + 1);
        card.createdAt = card.updatedAt = platform::ReferenceDate::now();
        board.columns[c % board.columns.size()].cards.append(card);
    }
    KanbanBoardStore::persistKanbanBoard(preferences, board.identity, board.columns);

    QList<ModelUsageRecord> usage;
    for (int u = 0; u < discussions * 10; ++u)
        usage.append({QUuid::createUuid(), platform::ReferenceDate::now(), QStringLiteral("lmstudio/stub/qm-test"), 100 + u,
                      20, 120 + u, 0});
    ModelUsageStore::persistModelUsageRecords(preferences, usage);
    preferences.sync();
    return 0;
}
