// Lays a returning user's history into a home through the stores themselves, as the application
// keeps it: `history_home <discussions> <messages per discussion> <board cards>`, run with HOME
// and XDG_CONFIG_HOME naming the home. bench/history-bench.sh uses it.
#include "HistoryDiscussions.h"

#include "board/KanbanBoardStore.h"
#include "chat/ChatStore.h"
#include "models/ModelUsageStore.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUuid>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quillmere.app"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmere"));
    if (argc != 4) {
        std::fprintf(stderr, "usage: history_home <discussions> <messages> <cards>\n");
        return 2;
    }
    const int discussions = QString::fromLocal8Bit(argv[1]).toInt();
    const int messages = QString::fromLocal8Bit(argv[2]).toInt();
    const int cards = QString::fromLocal8Bit(argv[3]).toInt();

    platform::Preferences &preferences = platform::Preferences::standard();
    preferences.setValue(QStringLiteral("quillmere.onboardingCompleted"), true);

    const QList<ChatSession> sessions = historyDiscussions(discussions, messages);
    ChatStore::persistChatSessions(preferences, sessions);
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
